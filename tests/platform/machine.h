// A clean machine for every test: graphics mode 12h with the BIOS defaults,
// an empty key buffer, a freshly reset mouse driver, interrupts enabled and
// no host.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/host.h"
#include "platform/irq.h"
#include "platform/keyboard.h"
#include "platform/regs.h"
#include "platform/vga.h"

// A host that runs a test's callback at every interrupt window.
class FakeHost : public Host {
public:
    std::function<void()> on_window;
    int windows = 0;
    std::vector<uint8_t> modes;
    void window() override {
        ++windows;
        if (on_window)
            on_window();
    }
    void mode_set(uint8_t mode) override { modes.push_back(mode); }
};

inline regs16 call(uint8_t intno, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    regs16 r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    int86(intno, r);
    return r;
}

class Machine : public ::testing::Test {
protected:
    void SetUp() override {
        host_install(nullptr);
        sti();
        call(0x10, 0x0012);
        kbd_clear();
        call(0x33, 0x0000);
    }
    void TearDown() override { host_install(nullptr); }
};
