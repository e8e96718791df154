// The paint tools, the colour palette box, Clear and Undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "crop/hotboxes.h"
#include "mouse/sprite.h"
#include "pictures/painttools.h"
#include "pictures/picdisplay.h"
#include "screen.h"
#include "shell/vornel.h"
#include "state/globals.h"

namespace {

struct mousestate {
    uint16_t x, y, buttons;
};

// Plays mouse states through the interrupt windows, each for many windows,
// as a hand on the mouse would. Consecutive states should differ in one
// coordinate only: a pass that reads x and y across a change then still sees
// one of the two positions.
class MouseHand {
public:
    // The list needs at least one state, because front() and size() - 1 both rely on it. The first
    // state is set before the host is installed, so the code under test meets it from its first
    // read.
    explicit MouseHand(std::vector<mousestate> states) : states_(std::move(states)) {
        // The callback holds a pointer to this object, so a hand must stay where it was built and
        // live until the code it drives has returned.
        host_.on_window = [this] { step(); };
        apply(states_.front());
        host_install(&host_);
    }
    // Uninstalling the host here keeps later windows from calling into a destroyed hand, and lets
    // a loop build a new hand for each case.
    ~MouseHand() { host_install(nullptr); }

private:
    static constexpr int HOLD = 200;  // windows per state
    void step() {
        ++windows_;
        // Windows 1 to 199 keep state 0 and window 200 moves on to state 1. Once the list runs out
        // the last state stays, and the scripts below all end with the button up.
        size_t i = std::min(states_.size() - 1, size_t(windows_ / HOLD));
        apply(states_[i]);
    }
    static void apply(const mousestate& s) {
        mousex = s.x;
        mousey = s.y;
        mousebtnstate = s.buttons;
    }
    std::vector<mousestate> states_;
    TestHost host_;
    int windows_ = 0;
};

struct areabox {
    int16_t x, y, w, h;
};
// These are screen rectangles at twice the picture size: 224 by 128 pixels show 112 by 64 cells,
// and 32 by 32 pixels show 16 by 16.
constexpr areabox BIGAREA{200, 56, 224, 128};
constexpr areabox HARVESTAREA{512, 56, 32, 32};
constexpr areabox GROWTH3{280, 224, 32, 32};

class PaintTools : public PictureScreen {
protected:
    void SetUp() override {
        PictureScreen::SetUp();
        paint_tool = 0;
        currentcolor = 15;
        cursorptr = &cursor;
        // Drawn last, so that the screen agrees with the picture buffers before a test makes its
        // first stroke.
        refreshcroppics();
    }
    void TearDown() override {
        paint_tool = 0;
        cursorptr = &cursor;
        PictureScreen::TearDown();
    }
    // The bounds are inclusive, so 639 and 479 are the last column and row. Whatever a tool does
    // to the window while it paints, the whole screen has to be open again afterwards.
    static void expectfullwindow() {
        EXPECT_EQ(wleft, 0);
        EXPECT_EQ(wtop, 0);
        EXPECT_EQ(wright, 639);
        EXPECT_EQ(wbottom, 479);
    }
};

TEST_F(PaintTools, ThePointToolPaintsTheCellUnderThePointerOnlyInsideItsArea) {
    currentcolor = 9;
    // In the big picture, out to its left, back in, on its last cell, just
    // past its right edge, and on into the harvest picture with the button
    // still held.
    MouseHand hand({{210, 60, 1}, {180, 60, 1}, {214, 60, 1}, {422, 60, 1}, {424, 60, 1}, {520, 60, 1}, {520, 60, 0}});
    const std::vector<uint8_t> before = screenpixels();
    drawinarea(BIGAREA.x, BIGAREA.y, BIGAREA.w, BIGAREA.h, 3);

    const std::vector<uint8_t> after = screenpixels();
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // A picture cell is two by two pixels: x 210 lies in cell (210 - 200) / 2 = 5 and
            // covers columns 210 and 211. At 424, which is 200 + 224, the pointer is already
            // outside, and 520 lies in a picture that this call was not given.
            bool painted =
                (x == 210 || x == 211 || x == 214 || x == 215 || x == 422 || x == 423) && (y == 60 || y == 61);
            ASSERT_EQ(screenat(after, x, y), painted ? 9 : screenat(before, x, y)) << x << "," << y;
        }
    expectfullwindow();
}

TEST_F(PaintTools, TheLastCellOfAnAreaStaysInside) {
    currentcolor = 4;
    MouseHand hand({{GROWTH3.x + 30, GROWTH3.y + 30, 1}, {GROWTH3.x + 30, GROWTH3.y + 30, 0}});
    drawinarea(GROWTH3.x, GROWTH3.y, GROWTH3.w, GROWTH3.h, 9);
    // A 16 by 16 picture takes 16 * 16 / 2 = 128 bytes, so growth picture 3 starts at 3 * 128.
    // Offset 30 on the screen is cell 15, the last in each direction.
    EXPECT_EQ(planar_pixel(growphasespics + 3 * 128, 16, 16, 15, 15), 4);
    // The far corner of the doubled cell is painted too, while the first pixel beyond the right
    // edge and the first below the bottom edge are not.
    EXPECT_EQ(readpoint(GROWTH3.x + 31, GROWTH3.y + 31), 4);
    EXPECT_EQ(readpoint(GROWTH3.x + 32, GROWTH3.y + 30), 0);
    EXPECT_EQ(readpoint(GROWTH3.x + 30, GROWTH3.y + 32), 0);
}

// The release of a long stroke may be dropped from the full event queue;
// the stroke must reach the buffers all the same, before anything redraws
// the pictures from them.
TEST_F(PaintTools, AStrokeReachesTheBuffersWhenTheAreaIsLeft) {
    currentcolor = 12;
    std::vector<mousestate> stroke;
    // Fourteen positions, x 200 to 408, each fall on the left pixel of a cell: 200 is cell 0, 216
    // is cell 8 and 408 is cell 104. Row 100 is cell row (100 - 56) / 2 = 22.
    for (uint16_t x = 200; x < 424; x += 16)
        stroke.push_back({x, 100, 1});
    stroke.push_back({422, 100, 0});
    MouseHand hand(stroke);
    drawinarea(BIGAREA.x, BIGAREA.y, BIGAREA.w, BIGAREA.h, 3);
    refreshcroppics();  // as Save, Load and the dialogs do
    for (int i = 0; i < 112; i += 8)
        EXPECT_EQ(planar_pixel(bigpicture, 112, 64, i, 22), 12) << i;
    // The redraw above took its pixels from the buffers, so a stroke that had reached only the
    // screen would be gone by now.
    for (int x = 200; x < 424; x += 16)
        EXPECT_EQ(readpoint(int16_t(x), 100), 12) << x;
}

TEST_F(PaintTools, TheFillToolFillsTheRegionUnderThePointer) {
    currentcolor = 5;
    // Four pixels in from the corner is cell 2,2. The fill has to spread from there in every
    // direction to reach all 256 cells.
    MouseHand hand({{HARVESTAREA.x + 4, HARVESTAREA.y + 4, 1}, {HARVESTAREA.x + 4, HARVESTAREA.y + 4, 0}});
    paint_tool = 1;
    drawinarea(HARVESTAREA.x, HARVESTAREA.y, HARVESTAREA.w, HARVESTAREA.h, 4);
    expectfullwindow();
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(planar_pixel(harvestandseed, 16, 16, i, j), 5) << i << "," << j;
    EXPECT_EQ(planar_pixel(harvestandseed + 128, 16, 16, 0, 0), 0) << "the seed picture is another area";
}

TEST_F(PaintTools, NothingIsPaintedByAnotherToolOrAReleasedButton) {
    struct toolcase {
        const char* name;
        uint8_t tool;
        uint16_t buttons;
    };
    const toolcase cases[] = {{"unknown tool", 2, 1}, {"point tool, released", 0, 0}, {"fill tool, released", 1, 0}};
    for (const toolcase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> before = screenpixels();
        paint_tool = c.tool;
        // The window starts out narrowed on purpose. Had it been full already, the check below
        // would pass even if drawinarea left it alone on the paths that paint nothing.
        wleft = 5, wright = 6, wtop = 7, wbottom = 8;
        // The point lies inside the big picture, so only the tool number or the released button
        // can be what prevents painting.
        MouseHand hand({{300, 100, c.buttons}, {300, 100, 0}});
        drawinarea(BIGAREA.x, BIGAREA.y, BIGAREA.w, BIGAREA.h, 3);
        EXPECT_EQ(screenpixels(), before);
        expectfullwindow();
    }
}

TEST_F(PaintTools, ToolButtonsSwitchToolAndCursorAndKeepTheColour) {
    currentcolor = 6;
    // The fill tool is chosen first because the fixture starts with tool 0; going back to 0
    // afterwards is then a real change.
    copybutton(448, 320, 16, 16, 29);
    EXPECT_EQ(paint_tool, 1);
    EXPECT_EQ(cursorptr, &fillcursor);
    pointbutton(432, 320, 16, 16, 40);
    EXPECT_EQ(paint_tool, 0);
    EXPECT_EQ(cursorptr, &pointcursor);
    EXPECT_EQ(currentcolor, 6);
}

TEST_F(PaintTools, ThePaletteBoxPicksTheColourUnderThePointerAndPaintsTheSwatch) {
    struct palettecase {
        uint16_t x, y;
        uint8_t color;
    };
    // The box is eight squares across and two down, each 24 pixels wide and high. Point 456,384 is
    // column 24 / 24 = 1, row 24 / 24 = 1, so colour 8 + 1 = 9. For 432,420 the row comes to 2 and
    // is held at 1, giving colour 8.
    const palettecase cases[] = {
        // clang-format off
        {600, 400, 15}, {432, 360, 0}, {456, 384, 9}, {622, 406, 15}, {454, 382, 0}, {528, 360, 4},
        // Where the pointer may be once it has left the box again: the
        // nearest square, never a colour beyond the sixteen.
        {432, 420, 8}, {640, 360, 7}, {700, 470, 15},
        // clang-format on
    };
    // No case picks colour 14, so the edge of the swatch shows against this ground whichever
    // colour is chosen.
    paintrect(380, 350, 60, 60, 14);
    for (const palettecase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        mousex = c.x;
        mousey = c.y;
        colorchange(432, 360, 192, 48, 0);
        EXPECT_EQ(currentcolor, c.color);
        const std::vector<uint8_t> px = screenpixels();
        // The scan goes two pixels beyond the 24 by 24 swatch on each side, so a swatch drawn too
        // large or out of place is caught.
        for (int y = 370; y < 398; ++y)
            for (int x = 398; x < 426; ++x) {
                bool swatch = x >= 400 && x < 424 && y >= 372 && y < 396;
                ASSERT_EQ(screenat(px, x, y), swatch ? c.color : 14) << x << "," << y;
            }
    }
}

class ClearAndUndo : public PaintTools {
protected:
    void SetUp() override {
        PaintTools::SetUp();
        random_pictures(3);
        // Neighbouring bytes get different values, so a stray write into the record is likely to
        // show. The count wraps, and byte 255 becomes 0.
        uint8_t* record = reinterpret_cast<uint8_t*>(&workcropdata);
        for (size_t i = 0; i < sizeof workcropdata; ++i)
            record[i] = uint8_t(i + 1);
        std::memcpy(workcropdata.cropname, "WHEAT\0\0\0\0\0\0\0\0\0\0\0", 16);
        std::memset(worktextdata, 'x', sizeof worktextdata);
        hboxlist[14].bgvalue = 77;
        hboxlist[34].bgvalue = 1;
        // The ground differs from colour 0, so cleared picture areas stand out from it. The redraw
        // follows the filling of the buffers and the name, because it draws from them.
        paintrect(0, 0, 640, 480, 7);
        refreshcroppics();
    }
    void TearDown() override {
        hboxlist[14].bgvalue = 0;
        hboxlist[34].bgvalue = 0;
        PaintTools::TearDown();
    }
};

TEST_F(ClearAndUndo, ClearBlanksPicturesTextsAndNameAndKeepsTheRest) {
    crop record;
    std::memcpy(&record, &workcropdata, sizeof record);
    const std::vector<uint8_t> before = screenpixels();
    // Both start away from the fixture's values: Clear must keep the tool at 1 but put the cursor
    // back to the plain one.
    paint_tool = 1;
    cursorptr = &fillcursor;
    clearbutton(504, 320, 48, 24, 30);

    for (uint8_t b : growphasespics)
        ASSERT_EQ(b, 0);
    for (uint8_t b : bigpicture)
        ASSERT_EQ(b, 0);
    for (uint8_t b : fieldpicture)
        ASSERT_EQ(b, 0);
    for (uint8_t b : harvestandseed)
        ASSERT_EQ(b, 0);
    for (uint8_t b : worktextdata)
        ASSERT_EQ(b, ' ');
    EXPECT_EQ(std::string(workcropdata.cropname, 16), std::string(16, ' '));
    // The name takes the first 16 bytes and is now spaces, so the comparison begins just behind
    // it.
    EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t*>(&workcropdata) + 16, reinterpret_cast<uint8_t*>(&record) + 16,
                          sizeof record - 16),
              0);
    EXPECT_EQ(hboxlist[14].bgvalue, 77);
    EXPECT_EQ(hboxlist[34].bgvalue, 1);
    EXPECT_EQ(paint_tool, 1);
    EXPECT_EQ(cursorptr, &cursor);

    // The picture areas turn to colour 0; nothing else is drawn, not even
    // the name.
    const std::vector<uint8_t> px = screenpixels();
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            bool inpicture = false;
            for (const croppicplace& p : croppicplaces)
                inpicture |= x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height;
            ASSERT_EQ(screenat(px, x, y), inpicture ? 0 : screenat(before, x, y)) << x << "," << y;
        }
}

TEST_F(ClearAndUndo, UndoChangesNothing) {
    crop record;
    std::memcpy(&record, &workcropdata, sizeof record);
    std::vector<uint8_t> pics(bigpicture, bigpicture + sizeof bigpicture);
    const std::vector<uint8_t> before = screenpixels();
    // Differs from the 15 set by the fixture, so a reset of the colour to its starting value would
    // be noticed.
    currentcolor = 3;
    undobutton(560, 320, 48, 24, 31);
    EXPECT_EQ(screenpixels(), before);
    EXPECT_EQ(std::memcmp(&record, &workcropdata, sizeof record), 0);
    EXPECT_EQ(std::vector<uint8_t>(bigpicture, bigpicture + sizeof bigpicture), pics);
    EXPECT_EQ(currentcolor, 3);
    EXPECT_EQ(paint_tool, 0);
}

}  // namespace
