// Drawing and setting the bar graphs, and flipping the toggles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crop/bargraph.h"
#include "crop/cropscreen.h"
#include "cropdata/hotboxvalues.h"
#include "mouse/sprite.h"
#include "state/globals.h"
#include "support/barpixels.h"
#include "support/planar.h"

namespace {

// Checks bars and toggles by reading the drawn screen back: the helpers take a control's place
// from hboxlist and turn its pixels into a column count, a digit mask or a tile face. The tests
// set bgvalue and refresh, or play the mouse through host.on_window while the handler runs, then
// compare bgvalue, tempbuffer and the pixels.
int filledcolumns(int16_t box) {
    const hotboxes& hb = hboxlist[box];
    return bar_filled_columns(rectpixels(hb.xloc, hb.yloc, 64, 8));
}

std::vector<bool> digitmask(int16_t box) {
    const hotboxes& hb = hboxlist[box];
    return bar_digit_mask(rectpixels(hb.xloc, hb.yloc, 64, 8));
}

// A toggle's face as the tile set holds it: tile 0 on, tile 1 off.
constexpr int TILE_ON = 0, TILE_OFF = 1;
// Reads one 16 x 16 tile row by row, the order the tests compare with rectpixels. A tile takes 128
// bytes, which is 256 pixels at four bits each.
std::vector<uint8_t> tileface(int tile) {
    std::vector<uint8_t> px;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            px.push_back(uint8_t(planar_pixel(tiles + 128 * tile, 16, 16, x, y)));
    return px;
}

class BarGraph : public CropScreen {
protected:
    // Holds the pointer at x for a while, then lets the button go.
    void pressat(int16_t box, int x, int y, int windows = 12) {
        mousex = uint16_t(x);
        mousey = uint16_t(y);
        mousebtnstate = 1;
        int seen = 0;
        // The hook must be in place before the handler is called, since it is what lets the button
        // go. The lambda counts in its own copy of seen; with 12 windows the button goes up on the
        // twelfth call.
        host.on_window = [this, windows, seen]() mutable {
            if (++seen >= windows)
                mousebtnstate = 0;
        };
        const hotboxes& hb = hboxlist[box];
        updateresbargraph(hb.xloc, hb.yloc, hb.xsize, hb.ysize, box);
        host.on_window = nullptr;
    }
    // Moves the held pointer through xs; each position is held until the
    // handler has taken it (the bar's value changed), so successive
    // positions must give different values.
    void dragthrough(int16_t box, std::vector<int> xs) {
        mousex = uint16_t(xs.front());
        mousey = uint16_t(hboxlist[box].yloc);
        mousebtnstate = 1;
        size_t at = 0;
        // The first position is judged against the value the bar already holds, so callers store
        // one that it cannot produce, such as 1.
        uint16_t valuebefore = hboxlist[box].bgvalue;
        int waited = 0;
        host.on_window = [&]() {
            bool taken = hboxlist[box].bgvalue != valuebefore;
            // After 100000 calls without a change the drag moves on anyway, so a position that
            // repeats the old value cannot hang the test.
            if (!taken && ++waited < 100000)
                return;
            waited = 0;
            valuebefore = hboxlist[box].bgvalue;
            // The button goes up only after the last position has been waited for in the same way,
            // so its value is in place before the release.
            if (++at < xs.size())
                mousex = uint16_t(xs[at]);
            else
                mousebtnstate = 0;
        };
        const hotboxes& hb = hboxlist[box];
        updateresbargraph(hb.xloc, hb.yloc, hb.xsize, hb.ysize, box);
        // The lambda holds references to this call's locals, so it must not outlive the call.
        host.on_window = nullptr;
    }
};

TEST_F(BarGraph, TheFillEndsOnTheNearestColumnBoundary) {
    const int16_t x = 16, y = 326;
    for (int a = -8; a <= 70; ++a) {
        // Repainted for each width, so a stray pixel from one pass cannot hide or spoil the next.
        // The block leaves four rows of colour 5 above the bar and four below.
        eclpclrblk(5, 0, int16_t(y - 4), 200, 16, SCREEN_SEG);  // a frame to see strays
        draw_pbargraph(x, y, 64, int16_t(a), BAR_EMPTY, BAR_FILLED, 8);
        // Adding half a column before dividing rounds to the nearest: 3 gives 7 / 8 = 0, 4 gives 8
        // / 8 = 1, and 60 already gives 8. The clamp keeps -8 at 0 and 70 at 8.
        int want = a + 4 < 0 ? 0 : (a + 4 > 64 ? 64 : a + 4) / 8;
        std::vector<uint8_t> px = rectpixels(x, y, 64, 8);
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 64; ++col)
                ASSERT_EQ(px[size_t(row) * 64 + col], col / 8 < want ? BAR_FILLED : BAR_EMPTY)
                    << "amtfilled " << a << " at " << col << "," << row;
        for (int col = 0; col < 200; ++col) {
            ASSERT_EQ(pixelat(col, y - 1), 5) << "amtfilled " << a;
            ASSERT_EQ(pixelat(col, y + 8), 5) << "amtfilled " << a;
        }
        ASSERT_EQ(pixelat(x + 64, y), 5) << "amtfilled " << a;
    }
}

// The pointer's offset from the bar's left edge gives 1024 a pixel; the fill
// rounds to the nearest column.
TEST_F(BarGraph, PressingAtAnOffsetSetsTheValueAndTheFill) {
    struct offsetcase {
        int offset;
        uint16_t bgvalue;
        const char* shown;  // on a divisor-256 bar
        int columns;
    };
    // Offset 11 stores 11 * 1024 = 11264, shows 11264 / 256 = 44 and fills (11 + 4) / 8 = 1
    // column. Offset 64 would make 65536, one more than 16 bits hold, so it stops at 65535.
    const offsetcase cases[] = {
        {0, 0, "0", 0},        {3, 3072, "12", 0},     {4, 4096, "16", 1},    {11, 11264, "44", 1},
        {12, 12288, "48", 2},  {19, 19456, "76", 2},   {60, 61440, "240", 8}, {63, 64512, "252", 8},
        {64, 65535, "255", 8}, {500, 65535, "255", 8}, {-1, 0, "0", 0},       {-16, 0, "0", 0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.offset);
        // No case expects 777, so a handler that left the value alone would fail even where 0 is
        // wanted.
        hboxlist[15].bgvalue = 777;
        pressat(15, hboxlist[15].xloc + tc.offset, 350 + 3);
        EXPECT_EQ(hboxlist[15].bgvalue, tc.bgvalue);
        EXPECT_STREQ(tempbuffer, tc.shown);
        EXPECT_EQ(filledcolumns(15), tc.columns);
    }
}

// Dragged past either end, each bar shows its own top or 0.
TEST_F(BarGraph, PastTheEndsEveryBarShowsItsTopOrZero) {
    struct endcase {
        int16_t box;
        const char* top;
    };
    // Each top is 65535 over the bar's divisor, rounded down: 65535 / 256 = 255, while a divisor
    // of 1366 gives 47.
    const endcase cases[] = {{14, "255"}, {15, "255"}, {16, "255"}, {17, "255"}, {18, "65535"}, {19, "255"},
                             {20, "255"}, {21, "31"},  {22, "7"},   {23, "47"},  {24, "255"},   {25, "47"}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.box);
        const hotboxes& hb = hboxlist[tc.box];
        hboxlist[tc.box].bgvalue = 1;
        // Offset 30 stores 30720 first, so the jump past the end is seen as a change of its own.
        dragthrough(tc.box, {hb.xloc + 30, 639});
        EXPECT_EQ(hb.bgvalue, 65535);
        EXPECT_STREQ(tempbuffer, tc.top);
        EXPECT_EQ(filledcolumns(tc.box), 8);
        dragthrough(tc.box, {hb.xloc + 30, 0});
        EXPECT_EQ(hb.bgvalue, 0);
        EXPECT_STREQ(tempbuffer, "0");
        EXPECT_EQ(filledcolumns(tc.box), 0);
    }
}

TEST_F(BarGraph, OnlyTheHorizontalPositionCounts) {
    for (int y : {0, 100, 479}) {
        pressat(14, 16 + 40, y);
        EXPECT_EQ(hboxlist[14].bgvalue, 40 * 1024) << y;
    }
}

TEST_F(BarGraph, TheDragEndsOnTheLastPositionAndSetsTheArrow) {
    // Starts from another cursor, so the last check shows that the handler itself set the arrow.
    cursorptr = &pointcursor;
    hboxlist[19].bgvalue = 1;
    // The drag turns back to the left, so keeping the furthest point would fail: offset 6 stores
    // 6144, which shows as 6144 / 256 = 24.
    dragthrough(19, {112 + 10, 112 + 50, 112 + 20, 112 + 6});
    EXPECT_EQ(hboxlist[19].bgvalue, 6 * 1024);
    EXPECT_STREQ(tempbuffer, "24");
    EXPECT_EQ(cursorptr, &cursor);
}

// A press whose button is up again when the handler runs changes nothing.
TEST_F(BarGraph, APressAlreadyReleasedChangesNothing) {
    hboxlist[20].bgvalue = 30 * 1024;
    refreshabargraph(20);
    std::vector<uint8_t> before = screenpixels();
    // Offset 50 would store 51200, not the 30720 already there, so reading the pointer by mistake
    // would show.
    mousex = 112 + 50;
    mousey = 376;
    mousebtnstate = 0;
    updateresbargraph(112, 376, 64, 8, 20);
    EXPECT_EQ(hboxlist[20].bgvalue, 30 * 1024);
    EXPECT_EQ(screenpixels(), before);
}

// The whole bar is repainted before the number, so no old digit survives.
TEST_F(BarGraph, AShrinkingNumberLeavesNoOldDigits) {
    hboxlist[18].bgvalue = 0;
    refreshabargraph(18);
    std::vector<bool> zero = digitmask(18);
    std::vector<uint8_t> zerobar = rectpixels(112, 312, 64, 8);
    hboxlist[18].bgvalue = 65535;
    refreshabargraph(18);
    EXPECT_STREQ(tempbuffer, "65535");
    // Makes sure the mask does tell the two numbers apart.
    EXPECT_NE(digitmask(18), zero);
    hboxlist[18].bgvalue = 0;
    refreshabargraph(18);
    EXPECT_EQ(rectpixels(112, 312, 64, 8), zerobar);
}

TEST_F(BarGraph, TheNumberIsTheValueOverTheDivisor) {
    struct showcase {
        int16_t box;
        uint16_t bgvalue;
        const char* shown;
    };
    // The pair 1365 and 1366 on box 23 pins its divisor: one below it still shows 0, the divisor
    // itself shows 1. Box 18 shows its value undivided.
    const showcase cases[] = {
        {14, 201 * 256, "201"}, {18, 480, "480"}, {19, 44 * 256, "44"}, {21, 8192, "4"}, {22, 57344, "7"},
        {23, 1365, "0"},        {23, 1366, "1"},  {25, 4095, "2"},      {18, 0, "0"},
    };
    for (const auto& tc : cases) {
        hboxlist[tc.box].bgvalue = tc.bgvalue;
        refreshabargraph(tc.box);
        EXPECT_STREQ(tempbuffer, tc.shown) << tc.box << " " << tc.bgvalue;
    }
    // A value read from a file between the steps: 4095 fills none, 4096 one.
    hboxlist[16].bgvalue = 4095;
    refreshabargraph(16);
    EXPECT_EQ(filledcolumns(16), 0);
    // At 1024 a pixel, 4096 is four pixels, half a column, which is where the rounding turns up.
    hboxlist[16].bgvalue = 4096;
    refreshabargraph(16);
    EXPECT_EQ(filledcolumns(16), 1);
}

TEST_F(BarGraph, RefreshingSkipsOtherControls) {
    std::vector<uint8_t> before = screenpixels();
    for (int16_t box : {0, 1, 2, 26, 28, 33, 39, 41})
        refreshabargraph(box);
    EXPECT_EQ(screenpixels(), before);
}

TEST_F(BarGraph, RefreshingAllDrawsEveryBarAndToggle) {
    for (int16_t box : BAR_BOXES)
        hboxlist[box].bgvalue = 65535;
    for (int16_t box : TOGGLE_BOXES)
        hboxlist[box].bgvalue = 1;
    refreshbargraphs();
    for (int16_t box : BAR_BOXES)
        EXPECT_EQ(filledcolumns(box), 8) << box;
    // The block at (8, 208) is the pattern the toggles must match, which shows only that they look
    // alike; the two-click test ties the on face to its tile.
    std::vector<uint8_t> on = rectpixels(8, 208, 16, 16);
    for (int16_t box : TOGGLE_BOXES)
        EXPECT_EQ(rectpixels(8, hboxlist[box].yloc, 16, 16), on) << box;
}

// The five toggles behave alike: each press flips, two restore.
TEST_F(BarGraph, TwoClicksOnAToggleRestoreItsStateAndTile) {
    // Paired with TOGGLE_BOXES by position through i, so both lists must keep the same order and
    // length.
    const hboxhandler handlers[] = {replantbutton, treebutton, manharvbutton, cropcirbutton, illegalbutton};
    int i = 0;
    for (int16_t box : TOGGLE_BOXES) {
        SCOPED_TRACE(box);
        const hotboxes& hb = hboxlist[box];
        hboxlist[box].bgvalue = 0;
        refreshabargraph(box);
        std::vector<uint8_t> off = rectpixels(hb.xloc, hb.yloc, 16, 16);
        EXPECT_EQ(off, tileface(TILE_OFF));
        cursorptr = &fillcursor;
        handlers[i](hb.xloc, hb.yloc, hb.xsize, hb.ysize, box);
        EXPECT_EQ(cursorptr, &cursor);
        EXPECT_EQ(hb.bgvalue, 1);
        std::vector<uint8_t> on = rectpixels(hb.xloc, hb.yloc, 16, 16);
        EXPECT_EQ(on, tileface(TILE_ON));
        // Guards the comparisons around it: if both tiles looked the same, they could not tell a
        // flip from no redraw.
        EXPECT_NE(on, off);
        handlers[i](hb.xloc, hb.yloc, hb.xsize, hb.ysize, box);
        EXPECT_EQ(hb.bgvalue, 0);
        EXPECT_EQ(rectpixels(hb.xloc, hb.yloc, 16, 16), off);
        ++i;
    }
}

}  // namespace
