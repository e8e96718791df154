// Glyphs, tiles, double-size pictures, half-size read-back, screen chunks
// and plain copies into display memory.
#include "video_fixture.h"

using namespace vt;

namespace {

class Tiles : public Video {
protected:
    void SetUp() override {
        Video::SetUp();
        pattern_memory(11);
    }
};

// A glyph table whose glyph 1 draws `rows` in all four planes.
std::vector<uint8_t> font_with(const uint8_t (&rows)[8]) {
    std::vector<uint8_t> font(64, 0);
    for (int p = 0; p < 4; ++p)
        std::memcpy(&font[32 + 8 * p], rows, 8);
    return font;
}

constexpr uint8_t GLYPH_ROWS[8] = {0x18, 0x3C, 0x66, 0x7E, 0x66, 0x66, 0x00, 0x81};

bool glyph_bit(const uint8_t (&rows)[8], int x, int y) { return rows[y] >> (7 - x) & 1; }

}  // namespace

TEST_F(Tiles, Tile8x8CopiesTheReadMapPlaneUnderTheGlyphIntoEveryPlane) {
    const auto font = font_with(GLYPH_ROWS);
    for (int rm = 0; rm < 4; ++rm) {
        SCOPED_TRACE(rm);
        vga.read_map = uint8_t(rm);
        const Memory before;
        tile8x8(5, 100, 1, font.data(), SCREEN_SEG);  // byte column 5: pixels 40..47
        EXPECT_TRUE(screen_is(before, [&](int x, int y) {
            if (x < 40 || x >= 48 || y < 100 || y >= 108 || !glyph_bit(GLYPH_ROWS, x - 40, y - 100))
                return -1;
            return (before.pixel(x, y) >> rm & 1) ? 15 : 0;
        }));
    }
}

TEST_F(Tiles, Tile8x8AfterReadpointTakesPlaneThree) {
    const auto font = font_with(GLYPH_ROWS);
    // Plane 3 set, the others clear: colour 8 becomes 15 under the glyph.
    for (int y = 200; y < 208; ++y)
        for (int x = 80; x < 88; ++x)
            setpixelat(x, y, 8);
    readpoint(0, 0);
    tile8x8(10, 200, 1, font.data(), SCREEN_SEG);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(pixelat(80 + x, 200 + y), glyph_bit(GLYPH_ROWS, x, y) ? 15 : 8) << x << "," << y;
}

TEST_F(Tiles, Tile8x8WithABlankGlyphChangesNothing) {
    const std::vector<uint8_t> font(96, 0);
    const Memory before;
    tile8x8(3, 20, 2, font.data(), SCREEN_SEG);
    EXPECT_TRUE(memory_unchanged(before));
}

TEST_F(Tiles, Ceclrmtile8x8DrawsTheGlyphInOneColourOverTheBackground) {
    const auto font = font_with(GLYPH_ROWS);
    const Memory before;
    ceclrmtile8x8(203, 40, 1, font.data(), SCREEN_SEG, 13);  // truncated to pixel 200
    EXPECT_TRUE(screen_is(before, [&](int x, int y) {
        return x >= 200 && x < 208 && y >= 40 && y < 48 && glyph_bit(GLYPH_ROWS, x - 200, y - 40) ? 13 : -1;
    }));
}

TEST_F(Tiles, Ceclrmtile8x8IsSkippedWholeUnlessItFitsTheWindow) {
    const auto font = font_with(GLYPH_ROWS);
    struct Case {
        int16_t l, t, r, b;
        uint16_t x, y;
        bool drawn;
    } cases[] = {
        // clang-format off
        {0, 0, 400, 300, 392, 100, true},  {0, 0, 400, 300, 393, 100, false},  // wright - 8, - 7
        {0, 0, 400, 300, 100, 292, true},  {0, 0, 400, 300, 100, 293, false},  // wbottom - 8, - 7
        {0, 0, 639, 479, 632, 100, false}, {0, 0, 639, 479, 624, 471, true},
        {16, 16, 400, 300, 15, 100, false}, {16, 16, 400, 300, 100, 15, false},
        {16, 16, 400, 300, 16, 16, true},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        set_window(c.l, c.t, c.r, c.b);
        const Memory before;
        ceclrmtile8x8(c.x, c.y, 1, font.data(), SCREEN_SEG, 2);
        if (c.drawn)
            EXPECT_EQ(pixelat(c.x / 8 * 8 + 3, c.y), 2);
        else
            EXPECT_TRUE(memory_unchanged(before));
    }
}

TEST_F(Tiles, Tile16x16ReplacesTheSquare) {
    const auto tiles = random_bytes(3 * 128, 5);
    set_window(0, 0, 0, 0);  // not applied
    const Memory before;
    tile16x16(325, 300, 2, tiles.data(), SCREEN_SEG);
    EXPECT_TRUE(screen_is(before, [&](int x, int y) {
        if (x < 320 || x >= 336 || y < 300 || y >= 316)
            return -1;
        return planar_pixel(tiles.data() + 256, 16, 16, x - 320, y - 300);
    }));
}

TEST_F(Tiles, Exptile16X16DrawsEachPixelAsATwoByTwoSquare) {
    const auto pics = random_bytes(2 * 128, 9);
    const Memory before;
    exptile16X16(512, 144, 1, pics.data(), SCREEN_SEG);
    EXPECT_TRUE(screen_is(before, [&](int x, int y) {
        if (x < 512 || x >= 544 || y < 144 || y >= 176)
            return -1;
        return planar_pixel(pics.data() + 128, 16, 16, (x - 512) / 2, (y - 144) / 2);
    }));
}

TEST_F(Tiles, A5AhSourceByteBecomes33hCChInTwoRows) {
    std::vector<uint8_t> pic(128, 0);
    pic[0] = 0x5A;       // plane 0, row 0, left byte
    pic[32 + 3] = 0x5A;  // plane 1, row 1, right byte
    exptile16X16(72, 88, 0, pic.data(), SCREEN_SEG);
    const int at = 88 * 80 + 9;
    for (int row : {0, 1}) {
        EXPECT_EQ(vga.planes[0][at + 80 * row], 0x33);
        EXPECT_EQ(vga.planes[0][at + 80 * row + 1], 0xCC);
        EXPECT_EQ(vga.planes[1][at + 80 * (2 + row) + 2], 0x33);
        EXPECT_EQ(vga.planes[1][at + 80 * (2 + row) + 3], 0xCC);
    }
    EXPECT_EQ(vga.planes[0][at + 160], 0x00);
    EXPECT_EQ(vga.planes[1][at + 2], 0x00);
}

TEST_F(Tiles, DoubledPicturesTestOnlyTheirTopLeftCorner) {
    const auto pics = random_bytes(3584, 3);
    struct Case {
        bool big;
        uint16_t x, y;
        bool drawn;
    } cases[] = {
        {false, 96, 40, true},   // the corner inside, the body across wright and wbottom
        {false, 100, 40, true},  // x = wright
        {false, 104, 40, false}, {false, 96, 51, false}, {false, 40, 40, false}, {false, 96, 9, false},
        {true, 96, 50, true},    {true, 104, 40, false}, {true, 8, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.big ? "big " : "small ") << c.x << "," << c.y);
        set_window(48, 10, 100, 50);
        const Memory before;
        (c.big ? cetile112X64 : exptile16X16)(c.x, c.y, 0, pics.data(), SCREEN_SEG);
        if (!c.drawn) {
            EXPECT_TRUE(memory_unchanged(before));
            continue;
        }
        const int x0 = c.x / 8 * 8, w = c.big ? 224 : 32, h = c.big ? 128 : 32;
        EXPECT_TRUE(screen_is(before, [&](int x, int y) {
            if (x < x0 || x >= x0 + w || y < c.y || y >= c.y + h)
                return -1;
            return planar_pixel(pics.data(), w / 2, h / 2, (x - x0) / 2, (y - c.y) / 2);
        }));
    }
}

TEST_F(Tiles, ReadshrinkblockKeepsTheTopRightPixelOfEachSquare) {
    std::vector<uint8_t> out(4 * 16 * 4, 0xEE);
    const uint8_t below = 0xEE;
    out.push_back(below);
    readshrinkblock(203, 101, 64, 32, out.data());  // truncated to x 200
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ(planar_pixel(out.data(), 32, 16, i, j), pixelat(200 + 2 * i + 1, 101 + 2 * j)) << i << "," << j;
    EXPECT_EQ(out.back(), below) << "writes xsize / 2 x ysize / 2 pixels";
}

TEST_F(Tiles, DoubledPicturesReadBackAsTheSameBytes) {
    struct Place {
        uint16_t x, y;
    };
    const Place small[] = {{512, 56}, {512, 144}, {72, 88}, {104, 88}, {72, 120}, {104, 120}, {160, 224}, {440, 224}};
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        const auto big = random_bytes(3584, seed);
        cetile112X64(200, 56, 0, big.data(), SCREEN_SEG);
        std::vector<uint8_t> back(3584);
        readshrinkblock(200, 56, 224, 128, back.data());
        EXPECT_EQ(back, big);
        for (const Place& p : small) {
            const auto pic = random_bytes(128, seed * 100 + p.x + p.y);
            exptile16X16(p.x, p.y, 0, pic.data(), SCREEN_SEG);
            std::vector<uint8_t> got(128);
            readshrinkblock(p.x, p.y, 32, 32, got.data());
            EXPECT_EQ(got, pic) << p.x << "," << p.y;
        }
    }
}

TEST_F(Tiles, ReadBackIgnoresAllButTheTopRightPixel) {
    std::vector<uint8_t> pic(128, 0);  // all colour 0
    exptile16X16(104, 120, 0, pic.data(), SCREEN_SEG);
    struct Case {
        int dx, dy;
        bool taken;
    } cases[] = {{0, 0, false}, {0, 1, false}, {1, 1, false}, {1, 0, true}};
    for (const Case& c : cases) {
        exptile16X16(104, 120, 0, pic.data(), SCREEN_SEG);
        setpixelat(104 + 6 + c.dx, 120 + 4 + c.dy, 7);  // the square of source pixel (3, 2)
        std::vector<uint8_t> got(128);
        readshrinkblock(104, 120, 32, 32, got.data());
        EXPECT_EQ(planar_pixel(got.data(), 16, 16, 3, 2), c.taken ? 7 : 0) << c.dx << "," << c.dy;
    }
}

TEST_F(Tiles, Blit10linesFillsTenRowsFromALineInterleavedChunk) {
    const auto chunk = random_bytes(3200, 21);
    const Memory before;
    blit10lines(chunk.data(), 470);
    EXPECT_TRUE(screen_is(before, [&](int x, int y) {
        if (y < 470)
            return -1;
        const int k = y - 470;
        int c = 0;
        for (int p = 0; p < 4; ++p)
            c |= (chunk[320 * k + 80 * p + x / 8] >> (7 - x % 8) & 1) << p;
        return c;
    }));
}

TEST_F(Tiles, CpyblkramtoegaUsesOnlyTheOffsetOfItsTarget) {
    const auto src = random_bytes(4 * 32, 8);
    for (uint32_t seg : {0xA000u, 0x1234u, 0x0000u}) {
        SCOPED_TRACE(seg);
        pattern_memory(seg);
        const Memory before;
        cpyblkramtoega(src.data(), seg << 16 | 0x9620, 32);
        for (int p = 0; p < 4; ++p)
            for (int off = 0; off < 65536; ++off) {
                const bool inside = off >= 0x9620 && off < 0x9640;
                ASSERT_EQ(vga.planes[p][off], inside ? src[32 * p + off - 0x9620] : before.byte(p, off))
                    << "plane " << p << " offset " << off;
            }
    }
}

TEST_F(Tiles, BlocksStartingPastTheLastRowDrawNothing) {
    const auto data = random_bytes(3584, 2);
    std::vector<uint8_t> out(3584, 0x5A);
    const Memory before;
    tile8x8(0, 480, 0, data.data(), SCREEN_SEG);
    tile16x16(0, 480, 0, data.data(), SCREEN_SEG);
    exptile16X16(0, 480, 0, data.data(), SCREEN_SEG);  // the start-up window lets row 480 in
    cetile112X64(0, 480, 0, data.data(), SCREEN_SEG);
    ceclrmtile8x8(0, 0xFFF8, 0, data.data(), SCREEN_SEG, 1);
    blit10lines(data.data(), 480);
    readshrinkblock(0, 480, 32, 32, out.data());
    EXPECT_TRUE(memory_unchanged(before));
    EXPECT_EQ(out, std::vector<uint8_t>(3584, 0x5A));
}
