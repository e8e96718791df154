// The fixed data files: their sizes, and the font, palette and tiles that
// the editor's screens depend on.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>

#include "built.h"

TEST(FixedFiles, EachHasTheSizeTheEditorReads) {
    const struct {
        const char* name;
        size_t size;
    } cases[] = {
        {"gralden.pal", 48},         {"tiles.til", 1280},          {"egafont.fnt", 3008},
        {"title.int", 153600},       {"mainscrn.int", 153600},     {"samples/wheat.crp", 5890},
        {"samples/maize.crp", 5890}, {"samples/tomato.crp", 5890},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_file(built(c.name)).size(), c.size) << c.name;
}

TEST(Font, DrawsEveryGlyphInOneColourAndTellsThemApart) {
    std::vector<uint8_t> font = read_file(built("egafont.fnt"));
    ASSERT_EQ(font.size(), 3008u);
    std::set<std::vector<uint8_t>> shapes;
    for (int g = 0; g < 94; ++g) {
        const uint8_t* glyph = &font[32 * g];
        // ceclrmtile8x8 sets plane p where plane p's byte has a bit: equal
        // bytes in all four planes draw the character in the chosen colour.
        for (int p = 1; p < 4; ++p)
            for (int r = 0; r < 8; ++r)
                ASSERT_EQ(glyph[8 * p + r], glyph[r]) << "glyph " << g << " plane " << p;
        std::vector<uint8_t> shape(glyph, glyph + 8);
        int set = 0;
        for (uint8_t b : shape)
            set += __builtin_popcount(b);
        if (g == 0) {
            EXPECT_EQ(set, 0) << "the space must be blank";
        } else {
            EXPECT_GE(set, 2) << "character " << char(g + 32) << " draws (almost) nothing";
            EXPECT_TRUE(shapes.insert(shape).second) << "character " << char(g + 32) << " looks like another";
        }
    }
}

TEST(Font, KeepsAClearColumnBetweenLettersAndDigits) {
    // Text is written cell against cell; letters and digits that filled the
    // rightmost column would run together.
    std::vector<uint8_t> font = read_file(built("egafont.fnt"));
    for (int code = '0'; code <= 'z'; ++code) {
        if (!std::isalnum(code))
            continue;
        for (int r = 0; r < 8; ++r)
            EXPECT_EQ(font[32 * (code - 32) + r] & 1, 0) << char(code) << " row " << r;
    }
}

class PaletteTest : public ::testing::Test {
protected:
    std::vector<uint8_t> pal = read_file(built("gralden.pal"));
    Rgb c(int i) const { return palette_colour(pal, i); }
};

TEST_F(PaletteTest, LevelsAreSixBit) {
    ASSERT_EQ(pal.size(), 48u);
    for (size_t i = 0; i < pal.size(); ++i)
        EXPECT_LE(pal[i], 63) << "byte " << i;
}

TEST_F(PaletteTest, TheEditingScreenReads) {
    const struct {
        int fg, bg;
        double min_ratio;
        const char* what;
    } cases[] = {
        {0, 12, 7.0, "text on panels and empty bar parts"},
        {0, 3, 4.5, "bar digits on the filled part"},
        {15, 0, 7.0, "cursor image against its outline"},
    };
    for (const auto& k : cases)
        EXPECT_GE(contrast(c(k.fg), c(k.bg)), k.min_ratio) << k.what;
    EXPECT_GE(distance(c(3), c(12)), 0.45) << "a filled bar part must stand out from the empty part";
}

TEST_F(PaletteTest, TheSixteenSquaresAreClearlyDifferent) {
    for (int a = 0; a < 16; ++a)
        for (int b = a + 1; b < 16; ++b)
            EXPECT_GE(distance(c(a), c(b)), 0.18) << "colours " << a << " and " << b;
}

TEST(Tiles, OnAndOffTogglesDifferAtAGlance) {
    std::vector<uint8_t> tiles = read_file(built("tiles.til"));
    ASSERT_EQ(tiles.size(), 1280u);
    int differ = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            differ += planar_pixel(&tiles[0], 16, 16, x, y) != planar_pixel(&tiles[128], 16, 16, x, y);
    EXPECT_GE(differ, 16) << "tile 0 (on) and tile 1 (off) must not look alike";
    // The same outline, so that a toggle does not seem to move when flipped.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(planar_pixel(&tiles[0], 16, 16, i, 0), planar_pixel(&tiles[128], 16, 16, i, 0));
        EXPECT_EQ(planar_pixel(&tiles[0], 16, 16, 0, i), planar_pixel(&tiles[128], 16, 16, 0, i));
    }
}

// The README's table of the sixteen colours is what the palette file holds,
// with the RGB that the window shows (each 6-bit level v as v << 2 | v >> 4).
TEST_F(PaletteTest, TheReadmeListsTheSixteenColours) {
    const std::vector<uint8_t> readme = read_file(std::string(VORNEL_SOURCE_DIR) + "/README.md");
    std::istringstream lines(std::string(readme.begin(), readme.end()));
    std::string line;
    int rows = 0;
    while (std::getline(lines, line)) {
        int i, r, g, b;
        unsigned rgb;
        char name[64];
        if (std::sscanf(line.c_str(), "| %d | %63[^|]| %d, %d, %d | #%x |", &i, name, &r, &g, &b, &rgb) != 6)
            continue;
        SCOPED_TRACE(line);
        ASSERT_EQ(i, rows) << "in index order";
        const int want[3] = {pal[3 * i], pal[3 * i + 1], pal[3 * i + 2]};
        EXPECT_EQ(r, want[0]);
        EXPECT_EQ(g, want[1]);
        EXPECT_EQ(b, want[2]);
        unsigned shown = 0;
        for (int v : want)
            shown = shown << 8 | unsigned(v << 2 | v >> 4);
        EXPECT_EQ(rgb, shown);
        ++rows;
    }
    EXPECT_EQ(rows, 16);
}
