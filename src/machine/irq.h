// The interrupt flag and interrupt windows.
//
// The mouse driver runs the program's handler only in an interrupt window: a
// moment where a DOS program could have been interrupted. There are two
// kinds, and the host is told which (machine/host.h):
//  - a poll: the program asks for input. Every read of a variable the
//    handler writes (the shared<T> wrapper below) and the keyboard BIOS
//    calls are polls. The program waits only at a poll, when it gets nothing
//    new there (host/common/idle.h).
//  - a plain window: sti() at the end of a library routine. Pending input
//    may reach the handler there, as on the real machine, but it is never a
//    wait, so a long computation never sleeps and never takes a script step.
// No window opens while the flag is clear or while the handler itself runs.
#pragma once
#include <cstdint>

void cli();
void sti();  // sets the flag and opens a plain window
bool irq_enabled();

// Opens a plain window when the flag is set and no handler or window runs.
void irq_window();
// Opens a poll window, under the same conditions.
void irq_poll();
// Whether a window would reach the host now (a wait on input needs it).
bool irq_window_can_open();
// Windows of both kinds opened so far. Written by the editor's thread only;
// another thread may read it (a watchdog).
uint64_t irq_windows_opened();

// True while the mouse driver is inside the program's handler.
bool irq_in_handler();
void irq_enter_handler();
void irq_leave_handler();

// A variable that the interrupt handler writes. Reading it from the main
// program is a poll, so every polling loop sees input arrive.
template <class T>
class shared {
public:
    constexpr shared(T v = T()) : value_(v) {}
    operator T() const {
        irq_poll();
        return value_;
    }
    shared& operator=(T v) {
        value_ = v;
        return *this;
    }
    T peek() const { return value_; }  // no window: for the handler and for tests
private:
    volatile T value_;
};
