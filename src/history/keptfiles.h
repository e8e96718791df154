// Kept changes: the state of a crop that differs from its file, kept in a
// file of our own so that no ending of the editor loses it, and the note
// that says which vornel has a crop open.
//
// Both live in $XDG_STATE_HOME/vornel (~/.local/state/vornel without it),
// never beside the crop: the crop's folder may be shared, read-only or a
// removable disk. A crop is known there by its absolute path.
#pragma once
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "history/edithistory.h"

// The folder of kept changes; empty when neither XDG_STATE_HOME nor HOME
// names one.
std::string recovery_dir();
// The crop's name as an absolute path, the way kept changes know it.
std::string recovery_key(const char* cropname);

struct keptchanges {
    std::string file;      // where they are kept
    std::string path;      // the crop's absolute path
    std::time_t when = 0;  // when they were written
    bool aside = false;    // kept for later, under a name of their own
    statebytes state;
};

// Writes the state kept for the crop atomically (written whole or not at
// all); false with the reason in `why` when it could not be.
bool recovery_write(const std::string& key, const statebytes& state, std::time_t when, std::string* why);
// The newest changes kept for the crop (by this editor's writes or set
// aside); false when nothing whole is kept.
bool recovery_read(const std::string& key, keptchanges& out);
// Removes what the editor writes for the crop (not what was set aside).
void recovery_remove(const std::string& key);
// Removes these kept changes (restored or discarded).
void recovery_forget(const keptchanges& k);
// Keeps these changes for later under a name of their own, so that the
// editor's own changes to the crop do not replace them.
void recovery_set_aside(const keptchanges& k);
// Everything kept, oldest first.
std::vector<keptchanges> recovery_list();
// "2026-12-19 01:23" in local time.
std::string recovery_date(std::time_t when);

// The note that this process has the crop open. Another vornel that holds
// it still, alive, is named by its process number; 0 when none.
long recovery_other_holder(const std::string& key);
void recovery_hold(const std::string& key);
// Removes the note, if it is still ours.
void recovery_release(const std::string& key);

// When to write: at once after a change when the last write is a second
// old, else a second after it. The editor asks at every pass of its main
// loop, and a waiting editor asks its host to wake it when a write falls
// due; so kept changes are never more than a second or so behind, and
// nothing is written, nor any clock read, while nothing changes.
class recoverypacer {
public:
    static constexpr int64_t GAP_MS = 1000;
    void changed() { pending_ = true; }
    // The state equals the file again: nothing to write.
    void settled() { pending_ = false; }
    bool pending() const { return pending_; }
    bool due(int64_t now_ms) const { return pending_ && (!written_ || now_ms - last_ms_ >= GAP_MS); }
    // How long until a pending write is due (0: now).
    int64_t ms_until_due(int64_t now_ms) const {
        return !pending_ || !written_ ? 0 : std::max<int64_t>(0, GAP_MS - (now_ms - last_ms_));
    }
    void written(int64_t now_ms) {
        pending_ = false;
        written_ = true;
        last_ms_ = now_ms;
    }

private:
    bool pending_ = false;
    bool written_ = false;
    int64_t last_ms_ = 0;
};
