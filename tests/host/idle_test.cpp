#include <gtest/gtest.h>

#include "host/common/idle.h"
#include "platform/vga.h"

namespace {

// A blank mode 12h screen whose bytes the test writes straight through the
// adapter (all planes, no mask: a byte FFh is eight pixels of colour 15).
class IdleTest : public ::testing::Test {
protected:
    void SetUp() override { vga_set_mode_defaults(0x12, true); }
    static void put(uint16_t offset, uint8_t value) { vga_write(offset, value); }
    IdleDetector idle;
};

TEST_F(IdleTest, CountsWindowsInWhichNothingHappens)
{
    idle.observe();  // the first look sees a picture it never saw
    for (uint32_t i = 1; i <= 300; ++i)
        EXPECT_EQ(idle.observe(), i);
}

TEST_F(IdleTest, ANewPictureOrDeliveredInputStartsTheCountAgain)
{
    for (int i = 0; i < 50; ++i)
        idle.observe();
    put(80 * 100 + 10, 0xFF);
    EXPECT_EQ(idle.observe(), 0u);
    EXPECT_EQ(idle.observe(), 1u);
    idle.input_delivered();
    EXPECT_EQ(idle.quiet(), 0u);
    EXPECT_EQ(idle.observe(), 1u);
    put(80 * 479 + 79, 0x01);  // the last shown pixel counts
    EXPECT_EQ(idle.observe(), 0u);
}

TEST_F(IdleTest, FlippingBetweenKnownPicturesIsStillWaiting)
{
    // As a loop that hides the cursor, plots the pixel it plotted before and
    // shows the cursor again: the screen changes at every pass, yet nothing
    // new appears after the first pass.
    idle.observe();
    uint32_t last = 0;
    for (int pass = 0; pass < 100; ++pass) {
        put(800, 0x00);  // cursor off
        idle.observe();
        put(800, 0xF0);  // cursor on
        last = idle.observe();
    }
    EXPECT_GE(last, 190u);
}

TEST_F(IdleTest, WritesThatChangeNothingShownAreNotNew)
{
    idle.observe();
    put(0x9600, 0xAA);  // off-screen storage, behind the last shown row
    put(0x9600, 0x55);
    idle.observe();
    put(0x9601, 0x11);
    EXPECT_GE(idle.observe(), 2u);
}

TEST_F(IdleTest, AChangedPaletteIsANewPicture)
{
    idle.observe();
    idle.observe();
    vga.dac[3][0] ^= 0x3F;  // as the BIOS sets it, with the generation moved
    put(0, 0xFF);
    put(0, 0x00);
    EXPECT_EQ(idle.observe(), 0u);
}

}  // namespace
