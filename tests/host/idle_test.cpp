#include <gtest/gtest.h>

#include <vector>

#include "host/common/idle.h"
#include "machine/regs.h"
#include "machine/vga.h"

namespace {

// A blank mode 12h screen whose bytes the test writes straight through the
// adapter (all planes, no mask: a byte FFh is eight pixels of colour 15).
class IdleTest : public ::testing::Test {
protected:
    void SetUp() override { vga_set_mode_defaults(0x12, true); }
    static void put(uint16_t offset, uint8_t value) { vga_write(offset, value); }
    wait_rule rule;
};

TEST_F(IdleTest, PollsWithNothingNewBecomeAWaitAfterAFew) {
    EXPECT_FALSE(rule.poll());  // the first look sees a picture it never saw
    for (uint32_t i = 1; i <= 300; ++i) {
        EXPECT_EQ(rule.poll(), i >= wait_rule::WAIT_POLLS) << i;
        EXPECT_EQ(rule.quiet(), i);
    }
}

TEST_F(IdleTest, ANewPictureOrDeliveredInputStartsTheCountAgain) {
    for (int i = 0; i < 50; ++i)
        rule.poll();
    put(80 * 100 + 10, 0xFF);
    EXPECT_FALSE(rule.poll());
    EXPECT_EQ(rule.quiet(), 0u);
    rule.poll();
    EXPECT_EQ(rule.quiet(), 1u);
    rule.input_delivered();
    EXPECT_FALSE(rule.poll());  // the program has the input to look at
    EXPECT_EQ(rule.quiet(), 0u);
    rule.poll();
    EXPECT_EQ(rule.quiet(), 1u);
    put(80 * 479 + 79, 0x01);  // the last shown pixel counts
    EXPECT_FALSE(rule.poll());
    EXPECT_EQ(rule.quiet(), 0u);
}

TEST_F(IdleTest, FlippingBetweenKnownPicturesIsStillWaiting) {
    // As a loop that hides the cursor, plots the pixel it plotted before and
    // shows the cursor again, polling now and then: the screen changes all
    // the time, yet nothing new appears after the first pass.
    rule.poll();
    bool waits = false;
    for (int pass = 0; pass < 100; ++pass) {
        put(800, 0x00);  // cursor off
        rule.poll();
        put(800, 0xF0);  // cursor on
        waits = rule.poll();
    }
    EXPECT_TRUE(waits);
    EXPECT_GE(rule.quiet(), 190u);
}

TEST_F(IdleTest, WritesThatChangeNothingShownAreNotNew) {
    rule.poll();
    put(0x9600, 0xAA);  // off-screen storage, behind the last shown row
    put(0x9600, 0x55);
    rule.poll();
    put(0x9601, 0x11);
    rule.poll();
    EXPECT_EQ(rule.quiet(), 2u);
}

TEST_F(IdleTest, AChangedPaletteIsANewPicture) {
    rule.poll();
    rule.poll();
    regs16 r;
    r.ax = 0x1000;  // palette register 3 := 3Fh, through the video BIOS
    r.bx = 0x3F03;
    int86(0x10, r);
    EXPECT_FALSE(rule.poll());
    EXPECT_EQ(rule.quiet(), 0u);
}

TEST_F(IdleTest, TheFrameConvertsOnlyTheRowsThatChanged) {
    shown_frame frame;
    EXPECT_TRUE(frame.is_new());
    EXPECT_EQ(frame.update().count(), 480);  // the first update converts everything
    EXPECT_FALSE(frame.is_new());

    put(80 * 200 + 3, 0x18);
    EXPECT_TRUE(frame.is_new());
    put(80 * 460 + 79, 0x01);
    const vga_row_set two = frame.update();
    EXPECT_EQ(two.count(), 2);  // two rows far apart, not all between
    EXPECT_TRUE(two.has(200));
    EXPECT_TRUE(two.has(460));
    std::vector<uint32_t> whole(640 * 480);
    vga_render_rgb(whole.data(), 480);
    EXPECT_EQ(std::vector<uint32_t>(frame.pixels(), frame.pixels() + 640 * 480), whole);

    // Hidden and shown again: the same picture, nothing to present.
    put(80 * 300, 0xFF);
    put(80 * 300, 0x00);
    EXPECT_FALSE(frame.is_new());
    // Put back as it was beside a real change: only the changed row goes.
    put(80 * 310, 0xFF);
    put(80 * 320 + 5, 0x81);
    put(80 * 310, 0x00);
    const vga_row_set real = frame.update();
    EXPECT_EQ(real.count(), 1);
    EXPECT_TRUE(real.has(320));
    EXPECT_TRUE(frame.marked().has(310)) << "the adapter marked it";
    vga_render_rgb(whole.data(), 480);
    EXPECT_EQ(std::vector<uint32_t>(frame.pixels(), frame.pixels() + 640 * 480), whole);
    // A colour change: every row shows it, though no byte changed.
    regs16 r;
    r.ax = 0x1000;
    r.bx = 0x0507;  // palette register 7 := 5
    int86(0x10, r);
    EXPECT_EQ(frame.update().count(), 480);
    vga_render_rgb(whole.data(), 480);
    EXPECT_EQ(std::vector<uint32_t>(frame.pixels(), frame.pixels() + 640 * 480), whole);

    vga_set_mode_defaults(0x10, true);  // another mode: every row again
    EXPECT_TRUE(frame.is_new());
    const vga_row_set all = frame.update();
    EXPECT_EQ(all.count(), 350);
    EXPECT_TRUE(all.has(0) && all.has(349));
    EXPECT_EQ(frame.rows(), 350);
}

}  // namespace
