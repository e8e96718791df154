// The picture the editor follows: the one it imported last, or the one it
// was started with (--follow). When that file changes on disk and has then
// been still for a moment, the main loop imports it again; a picture that
// will not do changes nothing and is said in the title and on stderr.
#pragma once
#include <string>

// How long the file must stay as it is before it is read: a paint program
// writes a picture in many pieces, and a half-written one must never be
// taken for the new picture.
constexpr int FOLLOW_STILL_MS = 200;

// Follows the picture from now on, in place of any other.
void follow_start(const char* picture);
// Follows nothing (another crop was loaded).
void follow_stop();
// What the title says of it: "following NAME", or why its last change was
// not taken; empty when nothing is followed.
std::string follow_note();
// At a wait of the main loop: when the picture changed and has been still
// for FOLLOW_STILL_MS, imports it again. True when it read the file (the
// crop or the note may have changed).
bool follow_tick();
// F5: imports the followed picture again now. False when none is followed.
bool follow_reimport();
