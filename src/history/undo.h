// Undo and redo on the main screen. The editor's state (what Save would
// write, the two text bytes beyond the file and the bar and toggle values)
// is taken after every handler and key of the main loop; a state that
// differs from the one before is one change.
#pragma once
#include <cstddef>
#include <string>

#include "history/edithistory.h"

// The state as bytes: the file's bytes with the record as Save would bring
// it up to date from the bars and toggles, then the two text bytes that the
// file lacks, then each bar's and toggle's value.
statebytes capture_state();
// Puts a captured state back into the buffers and the hot boxes (draws
// nothing).
void apply_state(const statebytes& s);
size_t state_size();

// A crop was read: the history starts anew from what it holds (the keeper
// hears of every read and calls it).
void undo_restart();
// Takes in what the last handler or key did; true when it was a change.
bool undo_take_changes();
// Ctrl+Z and Ctrl+Y: back to the state before the last change, or on to the
// one after the change undone last, and the main screen drawn anew. False
// (and nothing drawn) when there is none.
bool undo_step();
bool redo_step();
// The state as the last read left it (the crop as it came from its file).
const statebytes& state_as_read();
// The state after the last change taken in.
const statebytes& state_now();
// What b changes against a, in words for the user: "pictures, bars", or
// "nothing".
std::string state_differences(const statebytes& a, const statebytes& b);
