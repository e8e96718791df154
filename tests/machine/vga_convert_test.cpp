// The frame conversion: the wide path gives the plain loop's pixels, in
// both pixel orders; only the rows asked for are written; the kept colour
// tables follow every colour change.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "machine.h"
#include "machine/vga.h"
#include "machine/vga_convert.h"

namespace {

using VgaConvert = Machine;

void random_planes(unsigned seed) {
    std::mt19937 rng(seed);
    for (auto& plane : vga.planes)
        for (int i = 0; i < 480 * 80; ++i)
            plane[i] = uint8_t(rng());
}

TEST_F(VgaConvert, WidePathGivesThePlainLoopsPixels) {
    vga_colour_tables t;
    if (!vga_convert_rows_wide(t, std::vector<uint32_t>(640).data(), 0, 0))
        GTEST_SKIP() << "no AVX2 on this processor: only the plain loop runs";
    std::mt19937 rng(7);
    for (unsigned seed = 1; seed <= 4; ++seed) {
        random_planes(seed);
        uint32_t colour[16];
        for (auto& c : colour)
            c = uint32_t(rng());  // every byte of a colour differs: any mix-up shows
        vga_colour_tables_build(t, colour);
        std::vector<uint32_t> plain(640 * 480, 0xDEADBEEF), wide(640 * 480, 0xDEADBEEF);
        vga_convert_rows_plain(t, plain.data(), 0, 480);
        ASSERT_TRUE(vga_convert_rows_wide(t, wide.data(), 0, 480));
        ASSERT_EQ(wide, plain) << "seed " << seed;
        // A few rows in the middle, the rest left as they were.
        std::vector<uint32_t> part(640 * 480, 0xDEADBEEF);
        ASSERT_TRUE(vga_convert_rows_wide(t, part.data(), 101, 104));
        for (size_t i = 0; i < part.size(); ++i)
            ASSERT_EQ(part[i], i / 640 >= 101 && i / 640 < 104 ? plain[i] : 0xDEADBEEF) << "pixel " << i;
    }
}

TEST_F(VgaConvert, EachPixelOrderShowsTheIndexColour) {
    random_planes(9);
    std::vector<uint8_t> index(640 * 480);
    vga_render_indices(index.data(), 480);
    vga_row_set all;
    all.add_range(0, 480);
    std::vector<uint32_t> xrgb(640 * 480), rgba(640 * 480);
    vga_render_rows(xrgb.data(), all, vga_pixel_order::xrgb);
    vga_render_rows(rgba.data(), all, vga_pixel_order::rgba_bytes);
    for (size_t i = 0; i < index.size(); ++i) {
        const uint32_t c = vga_index_rgb(index[i]);
        ASSERT_EQ(xrgb[i], c) << "pixel " << i;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&rgba[i]);
        ASSERT_EQ(bytes[0], uint8_t(c >> 16)) << "red of pixel " << i;
        ASSERT_EQ(bytes[1], uint8_t(c >> 8)) << "green of pixel " << i;
        ASSERT_EQ(bytes[2], uint8_t(c)) << "blue of pixel " << i;
        ASSERT_EQ(bytes[3], 255) << "alpha of pixel " << i;
    }
}

TEST_F(VgaConvert, OnlyTheRowsOfTheSetAreWritten) {
    random_planes(3);
    vga_row_set rows;
    rows.add(0);
    rows.add_range(200, 203);
    rows.add(479);
    std::vector<uint32_t> whole(640 * 480), part(640 * 480, 0xDEADBEEF);
    vga_render_rgb(whole.data(), 480);
    vga_render_rows(part.data(), rows, vga_pixel_order::xrgb);
    for (size_t i = 0; i < part.size(); ++i)
        ASSERT_EQ(part[i], rows.has(int(i / 640)) ? whole[i] : 0xDEADBEEF) << "pixel " << i;
}

TEST_F(VgaConvert, KeptTablesFollowEachKindOfColourChange) {
    vga.planes[0][0] = 0x80;  // pixel 0 shows index 1, the rest index 0
    std::vector<uint32_t> out(640);
    const struct {
        const char* what;
        void (*change)();
    } cases[] = {
        {"a DAC entry", [] { vga.dac[vga.attr_palette[1]][2] ^= 0x3F; }},
        {"a palette register", [] { vga.attr_palette[1] = uint8_t(vga.attr_palette[1] ^ 0x07); }},
        {"the colour select",
         [] {
             vga.attr_mode |= 0x80;
             vga.attr_color_select = 0x05;
         }},
    };
    for (const auto& c : cases) {
        vga_render_rgb(out.data(), 1);  // tables for the colours before
        c.change();
        vga_render_rgb(out.data(), 1);
        EXPECT_EQ(out[0], vga_index_rgb(1)) << c.what;
        EXPECT_EQ(out[1], vga_index_rgb(0)) << c.what;
    }
}

}  // namespace
