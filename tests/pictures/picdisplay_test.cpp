// The fifteen pictures on the screen: where they are drawn, how they are read
// back from their sample pixels, and the crop name above them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pictures/picdisplay.h"
#include "screen.h"
#include "state/globals.h"

namespace {

struct placement {
    const char* name;
    uint8_t* buffer;
    int number;  // picture number in the buffer
    int x, y;    // top-left corner on the screen
    int w, h;    // the picture's own size; it shows at twice that
    // Four planes at one bit per cell make w * h / 2 bytes a picture. The seed, number 1 in its
    // buffer, therefore starts 16 * 16 / 2 = 128 bytes in.
    uint8_t* pic() const { return buffer + size_t(w) * h / 2 * number; }
};

// Where each picture belongs, as the editor's screen lays them out.
const std::vector<placement>& placements() {
    // The coordinates are written out here and not taken from croppicplaces, so a wrong entry
    // there cannot also shift what the tests expect. EveryPictureShowsInItsOwnPlace uses each
    // index plus one as a colour, and fifteen entries just fit the colours 1 to 15.
    static const std::vector<placement> all = {
        // clang-format off
        {"big picture", bigpicture, 0, 200, 56, 112, 64},
        {"harvest", harvestandseed, 0, 512, 56, 16, 16},
        {"seed", harvestandseed, 1, 512, 144, 16, 16},
        {"field 0", fieldpicture, 0, 72, 88, 16, 16},
        {"field 1", fieldpicture, 1, 104, 88, 16, 16},
        {"field 2", fieldpicture, 2, 72, 120, 16, 16},
        {"field 3", fieldpicture, 3, 104, 120, 16, 16},
        {"growth 0", growphasespics, 0, 160, 224, 16, 16},
        {"growth 1", growphasespics, 1, 200, 224, 16, 16},
        {"growth 2", growphasespics, 2, 240, 224, 16, 16},
        {"growth 3", growphasespics, 3, 280, 224, 16, 16},
        {"growth 4", growphasespics, 4, 320, 224, 16, 16},
        {"growth 5", growphasespics, 5, 360, 224, 16, 16},
        {"growth 6", growphasespics, 6, 400, 224, 16, 16},
        {"growth 7", growphasespics, 7, 440, 224, 16, 16},
        // clang-format on
    };
    return all;
}

// Plane k holds bit k of each cell's colour. Colour 5 is binary 0101, so planes 0 and 2 become all
// ones and planes 1 and 3 all zeros; for a 16 by 16 picture each plane is 32 bytes.
void fillpicture(const placement& p, uint8_t color) {
    size_t plane = size_t(p.w) * p.h / 8;
    for (int k = 0; k < 4; ++k)
        std::memset(p.pic() + k * plane, (color >> k) & 1 ? 0xFF : 0x00, plane);
}

bool inanypicture(int x, int y) {
    // Sizes are doubled because the table gives them in picture cells. The right and bottom limits
    // are exclusive: growth 0 covers x 160 to 191.
    for (const placement& p : placements())
        if (x >= p.x && x < p.x + 2 * p.w && y >= p.y && y < p.y + 2 * p.h)
            return true;
    return false;
}

// The strips a name is drawn on: cleared first, 16 cells wide.
bool intitlestrip(int x, int y) { return x >= 248 && x < 376 && y >= 45 && y < 53; }
bool innamebox(int x, int y) { return x >= 248 && x < 376 && y >= 280 && y < 288; }

using PictureDisplay = PictureScreen;

TEST_F(PictureDisplay, ZeroBuffersShowFifteenRectanglesOfColourZero) {
    paintrect(0, 0, 640, 480, 7);
    refreshcroppics();
    const std::vector<uint8_t> px = screenpixels();
    // The pictures and the two strips do not overlap, so the order of the choices below does not
    // matter. With no name to show, both strips must still be painted in their own colours.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(screenat(px, x, y), inanypicture(x, y)   ? 0
                                          : intitlestrip(x, y) ? TITLE_PLATE_COLOR
                                          : innamebox(x, y)    ? NAME_BOX_COLOR
                                                               : 7)
                << x << "," << y;
}

TEST_F(PictureDisplay, OneBitShowsAsOneCell) {
    paintrect(0, 0, 640, 480, 7);
    // The top bit of the first byte is the leftmost cell of the top row in plane 0, so this cell
    // alone takes colour 1 and shows at x 160 to 161, y 224 to 225.
    growphasespics[0] = 0x80;
    refreshcroppics();
    const std::vector<uint8_t> px = screenpixels();
    for (int y = 224; y < 256; ++y)
        for (int x = 160; x < 192; ++x)
            ASSERT_EQ(screenat(px, x, y), x < 162 && y < 226 ? 1 : 0) << x << "," << y;
}

TEST_F(PictureDisplay, EveryPictureShowsInItsOwnPlace) {
    paintrect(0, 0, 640, 480, 0);
    // Each picture gets a colour of its own, so two pictures drawn in each other's place would be
    // caught, and none uses the ground colour 0.
    for (size_t n = 0; n < placements().size(); ++n)
        fillpicture(placements()[n], uint8_t(n + 1));
    refreshcroppics();
    const std::vector<uint8_t> px = screenpixels();
    for (size_t n = 0; n < placements().size(); ++n) {
        const placement& p = placements()[n];
        for (int y = p.y; y < p.y + 2 * p.h; ++y)
            for (int x = p.x; x < p.x + 2 * p.w; ++x)
                ASSERT_EQ(screenat(px, x, y), n + 1) << p.name << " at " << x << "," << y;
    }
}

TEST_F(PictureDisplay, ReadBackFillsEveryBufferFromItsPlace) {
    random_pictures(1);
    const std::vector<uint8_t> drawn = picture_bytes();
    refreshcroppics();
    // Without this the buffers would still hold the expected bytes, and a read-back that did
    // nothing would pass.
    clear_crop_buffers();
    get_crop_pics();
    EXPECT_EQ(picture_bytes(), drawn);
}

TEST_F(PictureDisplay, ReadBackAndRedrawOfAnUnchangedScreenChangeNothing) {
    random_pictures(2);
    std::memcpy(workcropdata.cropname, "RANDOM CROP", 12);
    refreshcroppics();
    const std::vector<uint8_t> buffers = picture_bytes();
    const std::vector<uint8_t> screen = screenpixels();
    // The buffers already match the screen here, so any difference afterwards comes from sampling
    // the wrong pixels or from redrawing them differently.
    get_crop_pics();
    refreshcroppics();
    EXPECT_EQ(picture_bytes(), buffers);
    EXPECT_EQ(screenpixels(), screen);
}

// One screen pixel changed, then the release: read-back and redraw.
TEST_F(PictureDisplay, OnlyTheSamplePixelOfACellReachesThePicture) {
    struct pixelcase {
        const char* name;
        int dx, dy;  // from the cell's top-left pixel
        bool taken;
    };
    // Of the four pixels of a cell only the upper right one is sampled. For cell 3,1 of growth 0
    // that is 167,226; a change at 166,226 or 167,227 is ignored and the redraw wipes it.
    const pixelcase pixels[] = {
        {"right column, top row", 1, 0, true},
        {"left column, top row", 0, 0, false},
        {"right column, bottom row", 1, 1, false},
    };
    for (const placement& p : placements()) {
        // The first and last cells test the edges. Cell 3,1 has unequal coordinates, so mixing up
        // column and row shows.
        const std::pair<int, int> cells[] = {{0, 0}, {p.w - 1, p.h - 1}, {3, 1}};
        for (const pixelcase& c : pixels)
            for (auto [i, j] : cells) {
                SCOPED_TRACE(std::string(p.name) + ", " + c.name + ", cell " + std::to_string(i) + "," +
                             std::to_string(j));
                // Each round starts from zero buffers and a screen drawn from them, so the one
                // pixel set below is the only difference.
                clear_crop_buffers();
                refreshcroppics();
                setpoint(int16_t(p.x + 2 * i + c.dx), int16_t(p.y + 2 * j + c.dy), 11);
                get_crop_pics();
                refreshcroppics();

                const uint8_t want = c.taken ? 11 : 0;
                EXPECT_EQ(planar_pixel(p.pic(), p.w, p.h, i, j), want);
                // With that one pixel set back, every buffer is zero again.
                set_planar_pixel(p.pic(), p.w, p.h, i, j, 0);
                EXPECT_EQ(picture_bytes(), std::vector<uint8_t>(picture_bytes().size(), 0))
                    << "other picture pixels changed";
                // The cell was set back in the buffer only, so the screen still shows the last
                // redraw: all four pixels in colour 11 if the sample was taken, or all 0 if it was
                // not.
                const std::vector<uint8_t> px = screenpixels();
                for (int b = 0; b < 2; ++b)
                    for (int a = 0; a < 2; ++a)
                        EXPECT_EQ(screenat(px, p.x + 2 * i + a, p.y + 2 * j + b), want);
            }
    }
}

// The crop name, drawn in a font of solid glyphs so every cell shows.
class CropName : public PictureScreen {
protected:
    void SetUp() override {
        PictureScreen::SetUp();
        // With each bit set, a character fills its whole cell, so the extent of a name can be
        // checked by column alone.
        std::memset(fontbase, 0xFF, 94 * 32);
    }
    void TearDown() override {
        // The font is shared with whatever runs next, so the solid glyphs must not stay behind.
        std::memset(fontbase, 0, sizeof fontbase);
        PictureScreen::TearDown();
    }
};

TEST_F(CropName, IsCentredOnTheTitleLineAndLeftInTheNameBox) {
    struct namecase {
        const char* name;
        std::string field;  // the 16 bytes of the name field, zero-padded
        int titlex;         // where the title line starts it
        int length;
    };
    // The title starts at 312 - 8 * (length / 2) with the half rounded down. CORN gives 312 - 16 =
    // 296, and WHEAT gives 296 as well, so an odd name sits half a cell to the right of centre.
    const namecase cases[] = {
        {"sixteen characters, no NUL", "ABCDEFGHIJKLMNOP", 248, 16},
        {"four", "CORN", 296, 4},
        {"five", "WHEAT", 296, 5},
        {"one", "X", 312, 1},
        {"ended early by a NUL", std::string("AB\0CDEFGH", 9), 304, 2},
        {"empty", "", 312, 0},
    };
    for (const namecase& c : cases) {
        SCOPED_TRACE(c.name);
        paintrect(0, 0, 640, 480, 7);
        // A longer name shown before must leave nothing behind.
        std::memcpy(workcropdata.cropname, "WWWWWWWWWWWWWWWW", 16);
        refreshcroppics();
        // The field is zeroed first because c.field.size() leaves out the closing NUL; otherwise
        // the tail of the W name would follow a short one.
        std::memset(workcropdata.cropname, 0, sizeof workcropdata.cropname);
        std::memcpy(workcropdata.cropname, c.field.data(), c.field.size());
        // These are two bytes of the letter A. The sixteen-character case has no NUL to stop at,
        // so only a limit of 16 keeps them off the screen.
        workcropdata.type = 0x4141;  // what follows the field must not show
        refreshcroppics();
        const std::vector<uint8_t> px = screenpixels();
        for (int y = 45; y < 53; ++y)
            for (int x = 200; x < 440; ++x) {
                bool inname = x >= c.titlex && x < c.titlex + 8 * c.length;
                ASSERT_EQ(screenat(px, x, y), inname               ? 15
                                              : intitlestrip(x, y) ? TITLE_PLATE_COLOR
                                                                   : 7)
                    << "title line at " << x << "," << y;
            }
        for (int y = 280; y < 288; ++y)
            for (int x = 232; x < 400; ++x) {
                // Here the name is not centred: WHEAT covers x 248 to 287, and the rest of the box
                // keeps its own colour.
                bool inname = x >= 248 && x < 248 + 8 * c.length;
                ASSERT_EQ(screenat(px, x, y), inname            ? 0
                                              : innamebox(x, y) ? NAME_BOX_COLOR
                                                                : 7)
                    << "name box at " << x << "," << y;
            }
    }
}

}  // namespace
