// The interrupt flag and interrupt windows.
//
// The mouse driver runs the program's handler only in an interrupt window: a
// moment where a DOS program could have been interrupted while it waits.
// Windows open at sti(), at every read of a variable the handler writes
// (the shared<T> wrapper below), and inside the keyboard BIOS calls. No
// window opens while the flag is clear or while the handler itself runs.
#pragma once
#include <cstdint>

void cli();
void sti();            // sets the flag and opens a window
bool irq_enabled();

// Opens a window when the flag is set and no handler runs: the host may
// deliver its pending input through the mouse driver and the key buffer.
void irq_window();
// Whether irq_window() would reach the host now (a wait on input needs it).
bool irq_window_can_open();

// True while the mouse driver is inside the program's handler.
bool irq_in_handler();
void irq_enter_handler();
void irq_leave_handler();

// A variable that the interrupt handler writes. Reading it from the main
// program opens a window first, so every polling loop sees input arrive.
template <class T>
class shared {
public:
    constexpr shared(T v = T()) : value_(v) {}
    operator T() const { irq_window(); return value_; }
    shared& operator=(T v) { value_ = v; return *this; }
    T peek() const { return value_; }  // no window: for the handler and for tests
private:
    volatile T value_;
};
