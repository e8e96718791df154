// The signals that ask a program to end (SIGINT, SIGTERM, SIGHUP). Caught,
// they end the editor at its next interrupt window, as a closed window does,
// so that it leaves through its own way out and keeps the changes not saved.
#pragma once

// Installs the handlers (once).
void catch_end_signals();
// The signal caught and not yet taken, or 0; taking it clears it.
int take_end_signal();
// Becomes readable (a byte each) when one is caught: for a host that sleeps
// on its own events, where no interrupt window comes until something
// wakes it. Non-blocking; -1 before catch_end_signals.
int end_signal_fd();
