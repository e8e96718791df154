#include "history/keeper.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "crop/cropfile.h"
#include "crop/fileevents.h"
#include "crop/ondisk.h"
#include "crop/savecheck.h"
#include "history/keptfiles.h"
#include "history/keptwriter.h"
#include "history/undo.h"
#include "machine/host.h"
#include "screen/repaint.h"
#include "screen/screentext.h"
#include "system/spelt.h"

namespace {

std::string name;   // the crop held, as the editor names it
std::string key;    // and as kept changes know it; empty before the first read
cropidentity base;  // its file as read or last saved
recoverypacer pacer;
std::string failed;   // why the last write failed; said once until it changes
bool onfile = false;  // this editor has kept changes of the crop on file
statebytes written;   // what they hold, when onfile

int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string shortname(const std::string& path) {
    const size_t slash = path.rfind('/');
    return spelt(slash == std::string::npos ? path : path.substr(slash + 1));
}

// Changes that Save would write and that are not the crop as it came in: a
// new crop nobody touched holds nothing to keep.
bool unsaved(const statebytes& s) { return crop_differs_from_disk() && s != state_as_read(); }

// What a write of s says: its header.
keptheader header_of(const statebytes& s) {
    keptheader head;
    head.base = base;
    head.what = state_differences(state_as_read(), s);
    return head;
}

uint64_t removed_at = 0;  // the number of the last removal posted
bool posted = false;      // a write posted since: it may be on file by now

// The outcome of a write, taken in on the editor's thread: true when kept.
bool heard(bool ok, const std::string& why, statebytes s) {
    if (ok) {
        onfile = true;
        written = std::move(s);
        host_kept_changed();
        failed.clear();
        cropfile_tell_kept(name.c_str(), failed);
        return true;
    }
    // changed[kept-failure-unboxed]: said on stderr and in the title, once until the reason changes; no box takes a click
    // Editing goes on; the user must know that the changes are not kept.
    if (why == failed)
        return false;
    failed = why;
    std::fprintf(stderr, "vornel: unsaved changes to %s cannot be kept: %s\n", shortname(key).c_str(),
                 spelt(why).c_str());
    cropfile_tell_kept(name.c_str(), failed);
    return false;
}

// What the writer has done since the last look. A write that a removal
// posted after it undoes leaves nothing on file.
void take_done() {
    for (keptdone& d : keptwriter_take()) {
        if (d.key != key)
            continue;  // of a crop left since, which waited for it
        if (d.what == keptjob::REMOVE)
            host_kept_changed();
        else if (d.seq > removed_at)
            heard(d.ok, d.why, std::move(d.state));
    }
}

// Every job done and taken in: the files are as the keeper believes.
void settle() {
    keptwriter_finish();
    take_done();
}

// Kept changes are written on a thread of their own: input never waits for
// the disk.
// Posted to the writer; its outcome is taken in at a later pass.
void write_later(const statebytes& s) {
    // A folder that cannot hold them is known at once, without the disk's
    // wait: said before the next input, as a failed write always was.
    std::string why;
    if (recovery_usable_dir(true, &why).empty()) {
        heard(false, why, s);
        return;
    }
    keptjob job;
    job.key = key;
    job.state = s;
    job.when = std::time(nullptr);
    job.head = header_of(s);
    keptwriter_post(std::move(job));
    posted = true;
    if (keptwriter_busy())
        host_wake_within(10);  // a waiting editor takes the outcome in soon
    else
        take_done();
}

// Written at once, on this thread (the editor ends or leaves the crop): true
// when they are kept.
bool write_now(const statebytes& s) {
    settle();
    std::string why;
    const bool ok = recovery_write(key, s, std::time(nullptr), &why, header_of(s));
    return heard(ok, why, s);
}

void drop() {
    if (onfile || posted) {
        keptjob job;
        job.what = keptjob::REMOVE;
        job.key = key;
        removed_at = keptwriter_post(std::move(job));
        take_done();
    }
    onfile = false;
    posted = false;
}

// Kept sets of one state: shown as one line, restored or discarded together.
struct keptgroup {
    std::vector<keptchanges> sets;  // newest first
    const keptchanges& newest() const { return sets.front(); }
};

// Whether the file changed since the editor that kept them read or saved it.
bool changed_since(const keptchanges& k) { return k.version >= 2 && !k.base.same_content(base); }

// The files a restored group came from go once the state is kept as this
// editor's own (a file of the first version is so migrated); while it is
// not, they stay.
void forget_origin(const keptgroup& g) {
    if (!onfile && unsaved(state_now()))
        return;
    for (const keptchanges& s : g.sets)
        if (s.editor != recovery_editor_id())
            recovery_forget(s);
}

// Restored: the state is this editor's own, kept anew at once.
void restore(const keptgroup& g) {
    const keptchanges& k = g.newest();
    apply_state(k.state);
    repaintmainscreen();
    undo_take_changes();  // the restore is one change: Ctrl+Z takes it back
    // changed[kept-over-changed-file]: Save asks before writing restored changes over a file changed since they were kept
    if (changed_since(k))
        savecheck_baseline(name.c_str(), k.base);
    if (unsaved(state_now())) {
        write_now(state_now());  // before the files it came from go
        pacer.written(now_ms());
    } else {
        pacer.settled();
    }
}

void discard(const std::vector<keptgroup>& groups) {
    for (const keptgroup& g : groups)
        for (const keptchanges& s : g.sets)
            recovery_forget(s);
}

std::string line_of(const keptgroup& g) {
    const keptchanges& k = g.newest();
    std::string line = recovery_date(k.when) + "  " + state_differences(state_as_read(), k.state);
    // Which editor kept it, as vornel --recover says: two sets kept in one
    // second with changes of one kind still read apart.
    const std::string by = k.editor.substr(0, k.editor.find('-'));
    if (g.sets.size() > 1)
        line += " (" + std::to_string(g.sets.size()) + " editors)";
    else if (!by.empty())
        line += " by vornel " + by;
    if (changed_since(k))
        line += " (file changed since)";
    return line;
}

constexpr size_t MOST_SHOWN = 9;  // one digit each

// True when one was restored.
bool offer(std::vector<keptgroup> groups) {
    if (groups.size() > MOST_SHOWN)
        groups.resize(MOST_SHOWN);  // the rest stay kept, for a later start
    const std::string crop = shortname(key);
    std::string text, keys;
    if (groups.size() == 1) {
        const keptchanges& k = groups[0].newest();
        const bool changed = changed_since(k);
        text = "Unsaved changes to " + crop + " from " + recovery_date(k.when) + " were kept (" +
               state_differences(state_as_read(), k.state) + ").\n";
        if (changed)
            text += crop + " was changed by another program after these changes were kept, on " +
                    recovery_date(std::time_t(base.sec)) + ".\n";
        text += std::string("\nR  restore them") + (changed ? " over the file as it is now" : "") +
                "\nD  discard them\nK  keep them for later" + (changed ? " and open the file as it is now" : "");
        keys = "rdk";
    } else {
        text = "Unsaved changes to " + crop + " were kept " + std::to_string(groups.size()) + " times:\n";
        for (size_t i = 0; i < groups.size(); ++i) {
            text += std::to_string(i + 1) + "  " + line_of(groups[i]) + "\n";
            keys += char('1' + i);
        }
        text +=
            "\n1-" + std::to_string(groups.size()) + "  restore that one\nD  discard them all\nK  keep them for later";
        keys += "dk";
    }
    text += "\n\nA click or Escape keeps them for later.";
    const int choice = choicebox(text.c_str(), keys.c_str());
    const int restoring = groups.size() == 1 ? (choice == 0 ? 0 : -1) : (choice < int(groups.size()) ? choice : -1);
    if (restoring >= 0) {
        restore(groups[size_t(restoring)]);
        forget_origin(groups[size_t(restoring)]);
    } else if (keys[size_t(choice)] == 'd') {
        discard(groups);
    }
    return restoring >= 0;
}

// What is kept of the crop, read whole, in groups of one state: the sets of
// editors that still run are theirs, and sets the file holds by now are
// nothing to offer.
std::vector<keptgroup> kept_groups() {
    std::vector<std::string> refused;
    std::vector<keptgroup> groups;
    for (keptchanges& k : recovery_sets(key, &refused)) {
        std::string why;
        if (k.live)
            continue;
        if (!recovery_load(k, &why)) {
            refused.push_back(why);
            continue;
        }
        if (k.state.size() != state_size())
            continue;  // of another build of the editor's state
        if (k.state == state_as_read()) {
            recovery_forget(k);  // the file holds them by now (saved elsewhere)
            continue;
        }
        bool joined = false;
        for (keptgroup& g : groups)
            if (g.newest().state == k.state) {
                g.sets.push_back(std::move(k));
                joined = true;
                break;
            }
        if (!joined)
            groups.push_back({{std::move(k)}});
    }
    // changed[kept-files-checked]: a damaged file of kept changes is refused by name, never loaded
    if (!refused.empty()) {
        std::string text = "Kept changes of " + shortname(key) + " that cannot be read are left as they are:";
        for (const std::string& r : refused) {
            std::fprintf(stderr, "vornel: kept changes refused: %s\n", spelt(r).c_str());
            text += "\n" + r;
        }
        messagebox(text.c_str());
    }
    return groups;
}

class keeperwatch : public cropfile_observer {
public:
    void crop_leaving() override { (void)keeper_leave(); }
    void crop_read(const char* filename, const cropidentity& file) override {
        undo_restart();
        name = filename;
        key = recovery_key(filename);
        base = file;
        pacer.settled();
        onfile = false;
        posted = false;
        failed.clear();  // said again for this crop, should it fail too
    }
    void crop_opened(const char* filename) override { keeper_arrive(filename, false); }
    void crop_saved(const char* filename, const cropidentity& file) override {
        if (key.empty() || name != filename)
            return;
        base = file;
        if (!unsaved(state_now())) {  // equal to the file now: nothing to keep
            pacer.settled();
            drop();
        }
    }
};

keeperwatch watcher;

}  // namespace

void keeper_watch(bool on) { on ? cropfile_watch(&watcher) : cropfile_unwatch(&watcher); }

// changed[kept-changes]: kept while the crop differs from its file, offered when it is opened again
void keeper_arrive(const char* cropname, bool restoring) {
    if (key.empty() || name != cropname)
        return;  // heard of no read of it
    // changed[open-elsewhere]: said in a box at start-up and Load
    if (const long pid = recovery_other_holder(key)) {
        const std::string crop = shortname(key), proc = std::to_string(pid);
        const std::string text = crop + " is open in another vornel, process " + proc +
                                 ".\n\nO  open it read-only: Save writes nothing\nE  edit it anyway\n\n"
                                 "A click or Escape edits it anyway.";
        // changed[read-only-second-editor]: the second editor may open the crop read-only
        if (choicebox(text.c_str(), "oe") == 0)
            crop_open_read_only(crop + " was opened read-only, since another vornel (process " + proc +
                                ") has it open: Save wrote nothing. Load it again to edit it.");
    } else {
        recovery_hold(key);
    }
    std::vector<keptgroup> groups = kept_groups();
    if (groups.empty())
        return;
    if (restoring) {
        const keptgroup newest = groups.front();
        restore(newest);
        groups.erase(groups.begin());
        // The others, to restore instead or keep; the newest stays kept
        // where it was when another is restored in its place.
        if (groups.empty() || !offer(groups))
            forget_origin(newest);
    } else {
        offer(groups);
    }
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
        if (keptwriter_threaded())
            keeper_tick();
        else
            host_wake_within(0);  // written at the next idle pass, once the change is shown
    }
}

void keeper_tick() {
    take_done();
    if (keptwriter_busy())
        host_wake_within(10);  // its outcome taken in soon
    if (!pacer.pending())
        return;  // nothing changed: no clock, no file
    const int64_t now = now_ms();
    if (!pacer.due(now)) {
        host_wake_within(int(pacer.ms_until_due(now)));  // a waiting editor still writes in time
        return;
    }
    write_later(state_now());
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
        kept = write_now(s);
    else
        drop();
    settle();  // nothing of this crop left to do when the next comes, or the editor ends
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
    settle();
    pacer.settled();
    recovery_release(key);
    key.clear();
}

bool keeper_unsaved() { return !key.empty() && unsaved(capture_state()); }
