// Kept changes for the crop being edited (history/keptfiles.h): written
// while the crop differs from its file, offered back when it is opened
// again. The keeper hears of the crop file's events (crop/fileevents.h).
#pragma once

// Starts (or stops) hearing of the crop file's events: before the first read.
void keeper_watch(bool on = true);
// The crop just read at start-up and shown: says when another vornel has it
// open, and offers what is kept of it (restore, discard, keep for later).
// With `restore` the newest kept changes are restored without asking and
// the others offered. A Load's crop arrives through the events.
void keeper_arrive(const char* cropname, bool restore = false);
// After every handler or key of the main loop: writes the changes when due,
// removes them once the crop equals its file again.
void keeper_after_change();
void keeper_tick();
// The crop is left (exit, any ending, a Load of another): what differs from
// the file is written now; nothing kept when nothing differs. True when
// changes of the crop are kept on file.
bool keeper_leave();
// Don't save: the changes are dropped, nothing is kept.
void keeper_discard();
// Whether the crop holds changes that would be lost without a save.
bool keeper_unsaved();
