// Video mode, palette, keyboard and the screen tables.
#include "machine/keyboard.h"
#include "video_fixture.h"

using namespace vt;

namespace {

void clear_tables() {
    std::memset(ytable, 0, sizeof ytable);
    std::memset(bytenum, 0, sizeof bytenum);
    std::memset(lmask, 0, sizeof lmask);
    std::memset(rmask, 0, sizeof rmask);
    std::memset(maska, 0, sizeof maska);
    scrxres = scryres = bytesperline = 0;
}

class Tables : public Video {
protected:
    void TearDown() override {
        display = 3;
        clear_tables();
        initvideovars();
        Video::TearDown();
    }
};

}  // namespace

TEST_F(Tables, MasksAndByteColumnsCoverTheRightEdge) {
    for (int x = 0; x < 640; ++x) {
        const int j = x % 8;
        ASSERT_EQ(bytenum[x], x / 8) << x;
        ASSERT_EQ(lmask[x], 0xFF >> j) << x;
        ASSERT_EQ(maska[x], 0x80 >> j) << x;
        // rmask is the pixels left of x in its byte: lmask's complement.
        ASSERT_EQ(rmask[x], uint8_t(~lmask[x])) << x;
    }
    EXPECT_EQ(bytenum[640], 80);
    EXPECT_EQ(lmask[640], 0);
    EXPECT_EQ(rmask[640], 0);
    EXPECT_EQ(maska[640], 0);
    for (int x = 0; x <= 640; x += 8)
        EXPECT_EQ(rmask[x], 0) << x;
    EXPECT_EQ(rmask[7], 0xFE);
}

TEST_F(Tables, EachDisplaySettingBuildsItsRows) {
    struct Case {
        int8_t display;
        int16_t rows;
    } cases[] = {{3, 480}, {5, 480}, {1, 350}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.display));
        clear_tables();
        vga.attr_palette[5] = 0;
        display = c.display;
        initvideovars();
        EXPECT_EQ(scrxres, 640);
        EXPECT_EQ(scryres, c.rows);
        EXPECT_EQ(bytesperline, 80);
        // Offsets past 32767 wrap in the signed table; they are used as unsigned.
        for (int y = 0; y < 480; ++y)
            ASSERT_EQ(uint16_t(ytable[y]), y < c.rows ? y * 80 : 0) << y;
        EXPECT_EQ(vga.attr_palette[5], 0x20);
    }
}

TEST_F(Tables, AnUnknownDisplaySaysSoAndTouchesNothing) {
    clear_tables();
    vga.attr_palette[5] = 0x05;
    for (int8_t d : {int8_t(0), int8_t(2), int8_t(4), int8_t(-3)}) {
        display = d;
        testing::internal::CaptureStdout();
        initvideovars();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error unrecognized video mode in initvideovars\n");
    }
    EXPECT_EQ(scryres, 0);
    EXPECT_EQ(scrxres, 0);
    EXPECT_EQ(ytable[1], 0);
    EXPECT_EQ(bytenum[640], 0);
    EXPECT_EQ(lmask[0], 0);
    EXPECT_EQ(vga.attr_palette[5], 0x05);
}

TEST_F(Tables, ConstantTables) {
    for (int n = 0; n < 16; ++n) {
        int doubled = 0;
        for (int b = 0; b < 4; ++b)
            if (n >> b & 1)
                doubled |= 3 << 2 * b;
        EXPECT_EQ(nibblescaletbl[n], doubled) << n;
    }
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(vertmask[j], 0x80 >> j);
        EXPECT_EQ(leftmask[j], 0xFF >> j);
        EXPECT_EQ(rightmask[j], uint8_t(0xFF80 >> j));
    }
}

TEST_F(Tables, SetvidmodeSetsTheModeAndReturnsIt) {
    for (uint16_t m : {uint16_t(0x0003), uint16_t(0x0010), uint16_t(0x0012)}) {
        EXPECT_EQ(setvidmode(m), m);
        EXPECT_EQ(vga.video_mode, m);
    }
    setpixelat(3, 3, 9);
    setvidmode(0x12);
    EXPECT_EQ(pixelat(3, 3), 0) << "setting the mode clears the screen";
}

TEST_F(Tables, SetpaletteShowsEachIndexWithItsOwnColourRegister) {
    uint8_t pal[48];
    for (int i = 0; i < 48; ++i)
        pal[i] = uint8_t(i * 5 + 1);  // up to 236: bytes above 63 keep their low six bits
    pal[47] = 0xFF;
    const uint8_t reads = vga.retrace_reads;
    setpalette(pal);
    EXPECT_GE(uint8_t(vga.retrace_reads - reads), 3) << "waits for a retrace";
    for (int i = 0; i < 16; ++i) {
        auto six_to_eight = [](uint8_t v) {
            v &= 0x3F;
            return uint32_t(v << 2 | v >> 4);
        };
        const uint32_t want =
            six_to_eight(pal[3 * i]) << 16 | six_to_eight(pal[3 * i + 1]) << 8 | six_to_eight(pal[3 * i + 2]);
        EXPECT_EQ(vga_index_rgb(i), want) << "index " << i;
    }
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(vga.attr_palette[n], n);
    EXPECT_EQ(vga.attr_palette[5], 5) << "register 5 from initvideovars is replaced";
}

TEST_F(Tables, KeyboardPeekAndTake) {
    EXPECT_EQ(chk_keyboard(), 0) << "empty buffer";
    ASSERT_TRUE(kbd_push(0x1C0D));
    ASSERT_TRUE(kbd_push(0x4800));
    EXPECT_EQ(chk_keyboard(), 0x1C0D);
    EXPECT_EQ(kbd_waiting(), 2) << "a peek leaves the key waiting";
    EXPECT_EQ(get_keyboard(), 0x1C0D);
    EXPECT_EQ(chk_keyboard(), 0x4800);
    EXPECT_EQ(get_keyboard(), 0x4800);
    EXPECT_EQ(kbd_waiting(), 0);

    ASSERT_TRUE(kbd_push(0x0000));
    EXPECT_EQ(chk_keyboard(), 0) << "a key coded 0000h looks like none";
    EXPECT_EQ(get_keyboard(), 0);
}

TEST_F(Tables, KeyboardRoutinesReturnWithInterruptsEnabled) {
    ASSERT_TRUE(kbd_push(0x011B));
    cli();
    chk_keyboard();
    EXPECT_TRUE(irq_enabled());
    cli();
    EXPECT_EQ(get_keyboard(), 0x011B);
    EXPECT_TRUE(irq_enabled());
}
