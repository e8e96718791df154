// The answer to the question a host asks before its window closes.
#include "platform/host.h"

namespace {

bool (*unsaved_check)() = nullptr;
close_answer posted = close_answer::none;

}  // namespace

void host_set_unsaved_check(bool (*unsaved)()) { unsaved_check = unsaved; }

bool host_unsaved() { return unsaved_check && unsaved_check(); }

void host_post_close(close_answer a) { posted = a; }

close_answer host_take_close()
{
    const close_answer a = posted;
    posted = close_answer::none;
    return a;
}
