#include "machine/keyboard.h"
#include "machine.h"

namespace {

using KeyboardBios = Machine;
using KeyboardBiosDeathTest = Machine;

regs16 peek() { return call(0x16, 0x0100); }
uint16_t take() { return call(0x16, 0x0000).ax; }

TEST_F(KeyboardBios, FifteenKeysWaitAndTheSixteenthIsLost) {
    for (uint16_t i = 1; i <= 15; ++i)
        EXPECT_TRUE(kbd_push(uint16_t(0x1E00 + i))) << "key " << i;
    EXPECT_FALSE(kbd_push(0x2C7A));
    EXPECT_EQ(kbd_waiting(), 15);
    for (uint16_t i = 1; i <= 15; ++i)
        EXPECT_EQ(take(), 0x1E00 + i);
    EXPECT_EQ(kbd_waiting(), 0);
    EXPECT_TRUE(peek().zf);
}

TEST_F(KeyboardBios, RingKeepsOrderAcrossWrapAround) {
    uint16_t next_in = 0, next_out = 0;
    for (int round = 0; round < 10; ++round) {
        for (int i = 0; i < 7; ++i)
            ASSERT_TRUE(kbd_push(next_in++));
        for (int i = 0; i < 7; ++i)
            ASSERT_EQ(take(), next_out++);
    }
    kbd_push(1);
    kbd_clear();
    EXPECT_EQ(kbd_waiting(), 0);
}

TEST_F(KeyboardBios, PeekLeavesTheKeyAndTakeRemovesIt) {
    kbd_push(0x011B);
    kbd_push(0x1C0D);
    for (int i = 0; i < 2; ++i) {
        const regs16 r = peek();
        EXPECT_FALSE(r.zf);
        EXPECT_EQ(r.ax, 0x011B);
    }
    EXPECT_EQ(take(), 0x011B);
    EXPECT_EQ(peek().ax, 0x1C0D);
}

TEST_F(KeyboardBios, WaitingKeyWithCodeZeroPeeksAsZero) {
    kbd_push(0x0000);
    const regs16 r = call(0x16, 0x0100, 0, 0, 0);
    EXPECT_FALSE(r.zf);
    EXPECT_EQ(r.ax, 0);  // what the program's keyboard check returns for "none"
    EXPECT_EQ(take(), 0);
}

TEST_F(KeyboardBios, CallsOpenAWindowEvenWithInterruptsOffAndGiveTheFlagBack) {
    TestHost host;
    host_install(&host);
    for (uint16_t ax : {0x0100, 0x0000}) {
        kbd_push(0x3920);
        cli();
        bool flag_in_window = false;
        host.on_window = [&] { flag_in_window = irq_enabled(); };
        const int before = host.windows;
        call(0x16, ax);
        EXPECT_GT(host.windows, before) << std::hex << ax;
        EXPECT_TRUE(flag_in_window);
        EXPECT_FALSE(irq_enabled());
        sti();
        kbd_clear();
    }
}

TEST_F(KeyboardBios, TakeWaitsThroughWindowsUntilTheHostDeliversAKey) {
    TestHost host;
    host.on_window = [&] {
        if (host.windows == 3)
            kbd_push(0x4800);
    };
    host_install(&host);
    EXPECT_TRUE(peek().zf);
    EXPECT_EQ(take(), 0x4800);
    EXPECT_EQ(host.windows, 3);
}

TEST_F(KeyboardBiosDeathTest, TakeWithNothingToDeliverStopsInsteadOfHanging) {
    EXPECT_EXIT(take(), ::testing::ExitedWithCode(70), "waiting for a key");
}

}  // namespace
