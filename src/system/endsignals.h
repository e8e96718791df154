// The signals that ask a program to end (SIGINT, SIGTERM, SIGHUP). Caught,
// they end the editor at its next interrupt window, as a closed window does,
// so that it leaves through its own way out and keeps the changes not saved.
#pragma once

// Installs the handlers (once).
void catch_end_signals();
// The signal caught and not yet taken, or 0; taking it clears it.
int take_end_signal();
// Whether one is caught and not yet taken: a host about to sleep looks, so
// that it never sleeps on a wake-up it has already taken in with other events.
bool end_signal_pending();
// A descriptor that turns readable whenever one of these signals is caught,
// for a host that sleeps on something else until input comes (a window's
// events): watching it, the host wakes the program to take the signal. -1
// where it could not be made.
int end_signal_fd();
