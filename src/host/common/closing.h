// What every host does when its window is to close: the program ends at once
// when nothing would be lost; else the user is asked, and the answer posted
// for the editor (machine/host.h). Save is the editor's to do, with its
// messages, so the program goes on; Don't save ends it here.
#pragma once
#include "machine/host.h"

template <class Ask>
void close_window_asking(Ask ask) {
    if (!host_unsaved())
        throw host_quit{0};
    const close_answer a = ask();
    host_post_close(a);
    if (a == close_answer::discard || a == close_answer::none)
        throw host_quit{0};  // none: nobody could be asked; the changes are kept
}
