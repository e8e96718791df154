#include <cstdlib>
#include <cstring>
#include <string>

#include "machine.h"
#include "machine/vga.h"
#include "system/fatal.h"

namespace {

using VideoBios = Machine;
using VideoBiosDeathTest = Machine;

uint32_t scaled_dac(int i) {
    auto s = [](uint8_t v) { return uint32_t(v << 2 | v >> 4); };
    return s(vga.dac[i][0]) << 16 | s(vga.dac[i][1]) << 8 | s(vga.dac[i][2]);
}

TEST(VideoBiosStart, TheMachineStartsInTextMode3) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process
    EXPECT_EXIT(
        {
            const regs16 r = call(0x10, 0x0F00);
            std::exit(r.al() == 0x03 && r.ah() == 80 && r.bh() == 0 && vga_shown_rows() == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(VideoBios, QueryReportsTheModeSet) {
    const struct {
        uint16_t ax;
        uint8_t mode;
        int rows;
    } cases[] = {
        {0x0010, 0x10, 350}, {0x0012, 0x12, 480}, {0x0003, 0x03, 0}, {0x0007, 0x07, 0}, {0x0092, 0x12, 480},
    };
    for (const auto& c : cases) {
        call(0x10, c.ax);
        const regs16 r = call(0x10, 0x0F00, 0xFFFF);
        EXPECT_EQ(r.al(), c.mode) << std::hex << c.ax;
        EXPECT_EQ(r.ah(), 80);
        EXPECT_EQ(r.bh(), 0);
        EXPECT_EQ(vga_shown_rows(), c.rows);
    }
}

void scribble() {
    std::memset(vga.planes, 0x5A, sizeof vga.planes);
    vga.map_mask = 0x03;
    vga.set_reset = 7;
    vga.enable_set_reset = 0x0F;
    vga.data_rotate = 0x18;
    vga.read_map = 2;
    vga.mode = 0x80;
    vga.color_dont_care = 0;
    vga.bit_mask = 0x11;
    vga.attr_palette[6] = 0;
    vga.attr_mode = 0x81;
    vga.attr_color_select = 5;
    vga.dac[3][1] = 0;
}

void expect_mode_defaults() {
    EXPECT_EQ(vga.map_mask, 0x0F);
    EXPECT_EQ(vga.set_reset, 0);
    EXPECT_EQ(vga.enable_set_reset, 0);
    EXPECT_EQ(vga.data_rotate, 0);
    EXPECT_EQ(vga.read_map, 0);
    EXPECT_EQ(vga.mode, 0);
    EXPECT_EQ(vga.color_dont_care, 0x0F);
    EXPECT_EQ(vga.bit_mask, 0xFF);
    const uint8_t palette[16] = {0, 1, 2, 3, 4, 5, 0x14, 7, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    EXPECT_EQ(0, std::memcmp(vga.attr_palette, palette, 16));
    EXPECT_EQ(vga.attr_mode, 0x01);
    EXPECT_EQ(vga.attr_color_select, 0);
    // The EGA colours: blue, green, red at 42, their secondaries at 21.
    const struct {
        int i;
        uint8_t r, g, b;
    } dac[] = {
        {0x00, 0, 0, 0},    {0x01, 0, 0, 42},   {0x03, 0, 42, 42},  {0x14, 42, 21, 0},
        {0x07, 42, 42, 42}, {0x38, 21, 21, 21}, {0x3F, 63, 63, 63}, {0x20, 21, 0, 0},
    };
    for (const auto& d : dac) {
        EXPECT_EQ(vga.dac[d.i][0], d.r) << "DAC " << d.i;
        EXPECT_EQ(vga.dac[d.i][1], d.g) << "DAC " << d.i;
        EXPECT_EQ(vga.dac[d.i][2], d.b) << "DAC " << d.i;
    }
}

TEST_F(VideoBios, SetGraphicsModeLoadsTheDefaultsAndClearsMemory) {
    for (uint16_t ax : {0x0012, 0x0010}) {
        SCOPED_TRACE(ax);
        scribble();
        call(0x10, ax);
        expect_mode_defaults();
        for (int p = 0; p < 4; ++p)
            for (int off : {0, 0x9600, 0xFFFF})
                EXPECT_EQ(vga.planes[p][off], 0) << "plane " << p << " offset " << off;
    }
}

TEST_F(VideoBios, ModeBitSevenKeepsMemory) {
    scribble();
    call(0x10, 0x0092);
    expect_mode_defaults();
    EXPECT_EQ(vga.planes[1][0x4000], 0x5A);
}

TEST_F(VideoBios, TextModeIsRecordedAndTheHostTold) {
    TestHost host;
    host_install(&host);
    call(0x10, 0x0003);
    call(0x10, 0x0012);
    EXPECT_EQ(host.modes, (std::vector<uint8_t>{0x03, 0x12}));
}

TEST_F(VideoBios, PaletteRegisterAndDacBlockKeepSixBits) {
    call(0x10, 0x1000, 0x7F09);  // register 9 := 7Fh
    EXPECT_EQ(vga.attr_palette[9], 0x3F);
    const uint8_t table[6] = {0x40, 0xFF, 0x3F, 1, 2, 3};
    regs16 r;
    r.ax = 0x1012;
    r.bx = 254;
    r.cx = 2;
    r.esdx = table;
    int86(0x10, r);
    EXPECT_EQ(vga.dac[254][0], 0x00);
    EXPECT_EQ(vga.dac[254][1], 0x3F);
    EXPECT_EQ(vga.dac[254][2], 0x3F);
    EXPECT_EQ(vga.dac[255][2], 3);
    EXPECT_EQ(vga.dac[253][0], 0);  // nothing before the block
}

// The palette load of the video library, call for call.
TEST_F(VideoBios, PaletteLoadShowsEachIndexWithItsOwnDacEntry) {
    uint8_t table[48];
    for (int i = 0; i < 48; ++i)
        table[i] = uint8_t(i * 5 + 64);  // above 63: the DAC keeps six bits
    regs16 r;
    r.ax = 0x1012;
    r.bx = 0;
    r.cx = 16;
    r.esdx = table;
    int86(0x10, r);
    call(0x10, 0x1013, 0x0100);  // paging: sixteen blocks of 16
    call(0x10, 0x1013, 0x0001);  // block 0
    for (uint16_t n = 1; n <= 6; ++n)
        call(0x10, 0x1000, uint16_t(n << 8 | n));
    EXPECT_EQ(vga.attr_mode, 0x81);
    for (int i = 0; i < 16; ++i) {
        const uint8_t* c = &table[i * 3];
        auto s = [](uint8_t v) {
            v &= 0x3F;
            return uint32_t(v << 2 | v >> 4);
        };
        EXPECT_EQ(vga_index_rgb(i), s(c[0]) << 16 | s(c[1]) << 8 | s(c[2])) << "colour " << i;
    }
}

TEST_F(VideoBios, PaletteRegisterFiveAt20hShowsDacEntry20h) {
    call(0x10, 0x1000, 0x2005);
    EXPECT_EQ(vga_index_rgb(5), scaled_dac(0x20));
    EXPECT_EQ(vga_index_rgb(5), 0x550000u);  // EGA colour 20h: secondary red
}

TEST_F(VideoBios, ColourPagingSelectsTheBlock) {
    const struct {
        uint8_t paging, block;
        int colour1_dac;
    } cases[] = {
        {1, 0, 0x01}, {1, 3, 0x31}, {1, 15, 0xF1}, {0, 0, 0x01}, {0, 2, 0x81}, {0, 3, 0xC1},
    };
    for (int i = 0; i < 256; ++i)
        vga.dac[i][0] = vga.dac[i][1] = vga.dac[i][2] = 0;
    for (const auto& c : cases) {
        vga.dac[c.colour1_dac][2] = 0x3F;
        call(0x10, 0x1013, uint16_t(c.paging << 8 | 0x00));
        call(0x10, 0x1013, uint16_t(c.block << 8 | 0x01));
        EXPECT_EQ(vga_index_rgb(1), 0x0000FFu) << "paging " << int(c.paging) << " block " << int(c.block);
        vga.dac[c.colour1_dac][2] = 0;
    }
}

// In four blocks of 64 the block lands in bits 2-3 and bits 0-1 are cleared,
// whatever a sixteen-block selection left there.
TEST_F(VideoBios, SixtyFourColourPagingClearsTheLowSelectBits) {
    const struct {
        uint8_t before, block, want;
    } cases[] = {{0x07, 1, 0x04}, {0x0F, 0, 0x00}, {0x03, 3, 0x0C}, {0x00, 2, 0x08}, {0x0D, 6, 0x08}};
    for (const auto& c : cases) {
        call(0x10, 0x1013, 0x0100);
        call(0x10, 0x1013, uint16_t(c.before << 8 | 0x01));
        call(0x10, 0x1013, 0x0000);
        call(0x10, 0x1013, uint16_t(c.block << 8 | 0x01));
        EXPECT_EQ(vga.attr_color_select, c.want) << "before " << int(c.before) << " block " << int(c.block);
    }
}

TEST_F(VideoBios, TheShownHashAndRowsChangeOnlyWhenAColourChanges) {
    vga_take_changed_rows();
    uint64_t h = vga_shown_hash();
    call(0x10, 0x1000, 0x0303);  // already 3
    call(0x10, 0x1013, 0x0000);  // already four blocks
    call(0x10, 0x0012);          // memory already clear, defaults already loaded
    EXPECT_EQ(vga_shown_hash(), h);
    call(0x10, 0x1000, 0x0403);
    EXPECT_NE(vga_shown_hash(), h);
    const vga_row_set all = vga_take_changed_rows();  // every pixel may show another colour
    EXPECT_EQ(all.count(), 480);
    h = vga_shown_hash();
    const uint8_t same[3] = {0, 0, 42};  // DAC 1 as it is
    regs16 r;
    r.ax = 0x1012;
    r.bx = 1;
    r.cx = 1;
    r.esdx = same;
    int86(0x10, r);
    EXPECT_EQ(vga_shown_hash(), h);
    call(0x10, 0x1013, 0x0100);
    EXPECT_NE(vga_shown_hash(), h);
    call(0x10, 0x1013, 0x0000);  // back to four blocks: the picture as before
    EXPECT_EQ(vga_shown_hash(), h);
}

TEST_F(VideoBiosDeathTest, ServicesNotProvidedStop) {
    const struct {
        uint8_t intno;
        uint16_t ax, bx, cx;
        const char* message;
    } cases[] = {
        {0x21, 0x4C00, 0, 0, "interrupt 21h"},
        {0x10, 0x0B00, 0, 0, "function 0Bh"},
        {0x10, 0x0013, 0, 0, "video mode 13h"},
        {0x10, 0x0006, 0, 0, "video mode 06h"},
        {0x10, 0x1010, 0, 0, "function 10h/10h"},
        {0x10, 0x1000, 0x0110, 0, "palette register 10h"},
        {0x10, 0x1013, 0x0002, 0, "colour paging"},
        {0x10, 0x1012, 200, 57, "past register 255"},
        {0x16, 0x1000, 0, 0, "keyboard BIOS: function 10h"},
        {0x33, 0x0001, 0, 0, "mouse driver: function 0001h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EXIT(call(c.intno, c.ax, c.bx, c.cx), ::testing::ExitedWithCode(70), c.message);
    }
}

TEST(MachineFatal, PrintsTheMessageAndExits70) {
    EXPECT_EXIT(machine_fatal("no %s here", "plane 7"), ::testing::ExitedWithCode(70), "^vornel: no plane 7 here\n$");
}

}  // namespace
