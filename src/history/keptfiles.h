// Kept changes: the state of a crop that differs from its file, kept in a
// file of our own so that no ending of the editor loses it, and the note
// that says which vornel has a crop open.
//
// Both live in $XDG_STATE_HOME/vornel (~/.local/state/vornel without it),
// never beside the crop: the crop's folder may be shared, read-only or a
// removable disk. A crop is known there by its absolute path. Each editor
// keeps its changes under a name of its own (its id), so two editors on one
// crop never replace each other's.
//
// A file holds a header (a magic line with the format's version; when it was
// written, the lengths, the id of the editor that wrote it, the crop file as
// that editor read or last saved it, what the changes touch), the crop's
// path, the state, and a check of all that. Files of the first version (no
// id, no identity, no check) are still read.
#pragma once
#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "crop/fileevents.h"
#include "history/edithistory.h"

// The folder of kept changes; empty when neither XDG_STATE_HOME nor HOME
// names one.
std::string recovery_dir();
// The folder made (0700) when `make` and it is not there, and checked: a real
// folder (no link), this user's, writable by nobody else. Empty with the
// reason in `why` ("FOLDER is writable by others (mode 0777)") otherwise.
std::string recovery_usable_dir(bool make, std::string* why);
// The crop's name as an absolute path, the way kept changes know it.
std::string recovery_key(const char* cropname);
// This editor's id: its process number and a random part.
const std::string& recovery_editor_id();

struct keptchanges {
    std::string file;      // where they are kept
    std::string path;      // the crop's absolute path
    std::time_t when = 0;  // when they were written
    int version = 2;
    std::string editor;  // the id of the editor that wrote them (empty in version 1)
    cropidentity base;   // the crop's file as that editor read or last saved it (version 2)
    std::string what;    // what they change against that file, in words (version 2)
    statebytes state;    // read by recovery_load
    bool live = false;   // their editor still runs (another vornel, not this one)
};

// What is written with the state.
struct keptheader {
    cropidentity base;
    std::string what;
    std::string editor = recovery_editor_id();
};

// Writes this editor's state of the crop atomically (written whole or not at
// all), readable only by its owner; false with the reason in `why` when it
// could not be.
bool recovery_write(const std::string& key, const statebytes& state, std::time_t when, std::string* why,
                    const keptheader& head = keptheader());
// Every set kept of the crop, newest first, from their headers only (no
// state); the files of other crops are known by their names and never
// opened. Files that are no kept changes are told in `refused` ("FILE:
// why"), when given.
std::vector<keptchanges> recovery_sets(const std::string& key, std::vector<std::string>* refused = nullptr);
// Reads the state of a set found by its header and checks the whole; false
// with "FILE: why" in `why` when the file is damaged or cut short.
bool recovery_load(keptchanges& k, std::string* why = nullptr);
// The newest set of the crop that reads whole, state and all.
bool recovery_read(const std::string& key, keptchanges& out);
// Removes what this editor (or the editor of that id) wrote for the crop.
void recovery_remove(const std::string& key, const std::string& editor = recovery_editor_id());
// Removes these kept changes (restored, discarded, or equal to the file).
void recovery_forget(const keptchanges& k);
// Everything kept, oldest first, from the headers.
std::vector<keptchanges> recovery_list(std::vector<std::string>* refused = nullptr);
// "2026-12-19 01:23:45" in local time.
std::string recovery_date(std::time_t when);

// The note that this process has the crop open. Another vornel that holds
// it still, alive, is named by its process number; 0 when none.
long recovery_other_holder(const std::string& key);
void recovery_hold(const std::string& key);
// Removes the note, if it is still ours.
void recovery_release(const std::string& key);
// The number of a live vornel other than this one in `text` (a note, an id's
// first part), else 0. Only a number in the range of process ids counts.
long recovery_live_vornel(const std::string& text);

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
