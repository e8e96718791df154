#include "shell/keeper.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "crop/ondisk.h"
#include "machine/host.h"
#include "screen/repaint.h"
#include "screen/screentext.h"
#include "shell/undo.h"
#include "state/recovery.h"

namespace {

std::string key;  // the crop held; empty before the first read
recoverypacer pacer;
bool told = false;    // a failed write was said once; not again at every change
bool onfile = false;  // this editor has kept changes of the crop on file
statebytes written;   // what they hold, when onfile

int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string shortname(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Changes that Save would write and that are not the crop as it came in: a
// new crop nobody touched holds nothing to keep.
bool unsaved(const statebytes& s) { return crop_differs_from_disk() && s != state_as_read(); }

// `inview`: the main screen is up, so a failure may be said in a box.
// True when they are kept.
bool write(const statebytes& s, bool inview) {
    std::string why;
    if (recovery_write(key, s, std::time(nullptr), &why)) {
        told = false;
        onfile = true;
        written = s;
        host_kept_changed();
        return true;
    }
    // Editing goes on; the user must know, once, that the changes are not kept.
    if (told)
        return false;
    const std::string text = "Unsaved changes cannot be kept: " + why;
    std::fprintf(stderr, "vornel: %s\n", text.c_str());
    if (inview)
        messagebox((text + "\nSave to keep them.").c_str());
    told = true;
    return false;
}

void drop() {
    if (onfile) {
        recovery_remove(key);
        host_kept_changed();
    }
    onfile = false;
}

void offer(const keptchanges& k, bool restore) {
    int choice = 0;
    if (!restore) {
        const std::string text = "Unsaved changes to " + shortname(k.path) + " from " + recovery_date(k.when) +
                                 " were kept.\n\nR  restore them\nD  discard them\nK  keep them for later\n\n"
                                 "A click or Escape keeps them for later.";
        choice = choicebox(text.c_str(), "rdk");
    }
    if (choice == 0) {
        apply_state(k.state);
        repaintmainscreen();
        undo_take_changes();  // the restore is one change: Ctrl+Z takes it back
        // Kept again as this editor's own first (over the file it came from,
        // unless that was set aside); the copy it came from goes only once
        // they are kept anew, or equal the crop's file.
        keeper_after_change();
        if (!unsaved(state_now()) || (onfile && k.aside))
            recovery_forget(k);
    } else if (choice == 1) {
        recovery_forget(k);
    } else {
        recovery_set_aside(k);  // this editor's own changes must not replace them
    }
}

}  // namespace

// changed[kept-changes]: kept while the crop differs from its file, offered when it is opened again
void keeper_arrive(const char* cropname, bool restore) {
    key = recovery_key(cropname);
    pacer.settled();
    onfile = false;
    // changed[open-elsewhere]: said in a box at start-up and Load
    if (const long pid = recovery_other_holder(key)) {
        messagebox((shortname(key) + " is open in another vornel, process " + std::to_string(pid)).c_str());
    } else {
        recovery_hold(key);
    }
    keptchanges k;
    if (!recovery_read(key, k) || k.state.size() != state_size())
        return;
    if (k.state == state_as_read())
        recovery_forget(k);  // the file holds them by now (saved elsewhere): nothing to offer
    else
        offer(k, restore);
}

void keeper_after_change() {
    if (key.empty())
        return;
    if (!unsaved(state_now())) {
        pacer.settled();
        drop();
    } else if (onfile && state_now() == written) {
        pacer.settled();  // kept as it is: a click that changed nothing writes nothing
    } else {
        pacer.changed();
        keeper_tick();
    }
}

void keeper_tick() {
    if (!pacer.pending())
        return;  // nothing changed: no clock, no file
    const int64_t now = now_ms();
    if (!pacer.due(now)) {
        host_wake_within(int(pacer.ms_until_due(now)));  // a waiting editor still writes in time
        return;
    }
    write(state_now(), true);
    pacer.written(now);
}

bool keeper_leave() {
    if (key.empty())
        return false;
    // Taken afresh: the editor may end inside a handler (a text editor) with
    // changes the main loop has not seen yet.
    const statebytes s = capture_state();
    bool kept = false;
    if (unsaved(s))
        kept = write(s, false);
    else
        drop();
    pacer.settled();
    recovery_release(key);
    key.clear();
    return kept;
}

void keeper_discard() {
    if (key.empty())
        return;
    onfile = true;  // whatever was written before goes too
    drop();
    pacer.settled();
    recovery_release(key);
    key.clear();
}

bool keeper_unsaved() { return !key.empty() && unsaved(capture_state()); }
