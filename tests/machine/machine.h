// A clean machine for every test: graphics mode 12h with the BIOS defaults,
// an empty key buffer, a freshly reset mouse driver, interrupts enabled and
// no host.
#pragma once
#include <gtest/gtest.h>

#include "machine/keyboard.h"
#include "support/machine.h"

class Machine : public ::testing::Test {
protected:
    void SetUp() override {
        machine_mode12h();
        kbd_clear();
        mousecall(0x0000);
    }
    void TearDown() override { host_install(nullptr); }
};
