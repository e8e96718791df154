// Following one file on disk for changes. The folder it lies in is watched,
// so that a save that writes a temporary file and renames it over the name
// is seen, and only what happens to the file's own name counts. The
// descriptor is something a waiting host can sleep on: it turns readable
// only when the folder changes, so an idle program wakes for nothing else.
#pragma once
#include <string>

// Follows `path` from now on, in place of any other. False, and why, when
// its folder cannot be watched.
bool filewatch_follow(const std::string& path, std::string* why = nullptr);
void filewatch_stop();
// The descriptor to sleep on; made when first asked, so that it stays the
// same whatever is followed later. -1 where there is none (the page).
int filewatch_fd();
// Reads what waits on the descriptor, without blocking; true when it named
// the followed file. Safe to call from another thread than the program's.
bool filewatch_drain();
// Notes that the file of that name (in any folder) changed, for a host that
// learns it another way (the page, which read it again): the followed file
// counts as changed when it has that name.
void filewatch_changed(const std::string& name);
// Whether the followed file changed since this was last asked (drains
// first); asking clears it.
bool filewatch_take();
// How many changes of the followed file were noted so far, taken or not: a
// host that sleeps on other events compares it before it sleeps, since the
// wake-up a change sent may have been taken with those events.
unsigned long filewatch_changes();
