// The signals that ask a program to end (SIGINT, SIGTERM, SIGHUP). Caught,
// they end the editor at its next interrupt window, as a closed window does,
// so that it leaves through its own way out and keeps the changes not saved.
#pragma once

// Installs the handlers (once).
void catch_end_signals();
// The signal caught and not yet taken, or 0; taking it clears it.
int take_end_signal();
// A descriptor that gets a byte each time one of the signals is caught, for
// a host that sleeps where no interrupt window comes (on a desktop's
// events) and must wake to let the signal be taken; -1 when there is none.
int end_signal_wake_fd();
