// Pixels, runs and blocks, each with its own window rule.
#include "video_fixture.h"

using namespace vt;

namespace {

struct Window {
    int16_t l, t, r, b;
};
constexpr Window START{0, 0, 640, 480};  // as start-up leaves it
constexpr Window LAST{0, 0, 639, 479};   // as the bar graphs and painting leave it

// Pixels x0 <= x < x1, y0 <= y < y1 in `color`; an empty rectangle means
// nothing may change.
struct Rect {
    int x0, y0, x1, y1;
};
constexpr Rect NONE{0, 0, 0, 0};

std::function<int(int, int)> rect_in(Rect r, int color) {
    return [r, color](int x, int y) { return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1 ? color : -1; };
}

class Draw : public Video {
protected:
    void SetUp() override {
        Video::SetUp();
        pattern_memory(7);
    }
};

}  // namespace

TEST_F(Draw, SetpointWindowIsInclusiveOnAllFourSides) {
    struct Case {
        Window w;
        int16_t x, y;
        bool drawn;
    } cases[] = {
        // clang-format off
        {{10, 20, 100, 200}, 100, 200, true},  {{10, 20, 100, 200}, 10, 20, true},
        {{10, 20, 100, 200}, 101, 50, false},  {{10, 20, 100, 200}, 50, 201, false},
        {{10, 20, 100, 200}, 9, 50, false},    {{10, 20, 100, 200}, 50, 19, false},
        {LAST, 639, 479, true},                {START, 640, 10, false},  // no column 640
        {{-8, 0, 640, 480}, -1, 10, false},    // nor column -1
        {START, 5, 480, false},                // past the last row: ignored
        {{0, -5, 640, 480}, 5, -1, false},     // above the first row
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        set_window(c.w.l, c.w.t, c.w.r, c.w.b);
        const Memory before;
        setpoint(c.x, c.y, 6);
        if (!c.drawn) {
            EXPECT_TRUE(memory_unchanged(before));
            continue;
        }
        EXPECT_TRUE(screen_is(before, [&](int x, int y) { return x == c.x && y == c.y ? 6 : -1; }));
    }
}

TEST_F(Draw, ReadpointReturnsWhatSetpointWrote) {
    for (int c = 0; c < 16; ++c)
        for (int x : {c, 100 + 3 * c, 639 - c}) {
            const int y = 30 + 7 * c;
            setpoint(int16_t(x), int16_t(y), uint8_t(c | 0xF0));  // only the low four bits count
            ASSERT_EQ(readpoint(int16_t(x), int16_t(y)), c) << x << "," << y;
            ASSERT_EQ(pixelat(x, y), c);
        }
    EXPECT_EQ(readpoint(5, 480), 0) << "no row 480";
}

TEST_F(Draw, EnewhlineFillsUpToButNotIncludingX2) {
    const Window inner{16, 20, 100, 60};
    struct Case {
        Window w;
        int16_t x1, x2, y;
        Rect filled;
    } cases[] = {
        {START, 10, 10, 5, NONE},
        {START, 0, 8, 5, {0, 5, 8, 6}},
        {START, 3, 5, 5, {3, 5, 5, 6}},
        {START, 20, 10, 5, {10, 5, 20, 6}},  // ends swapped
        {START, 5, 630, 5, {5, 5, 630, 6}},
        {START, 0, 640, 479, {0, 479, 640, 480}},
        {START, 9, 17, 5, {9, 5, 17, 6}},  // two partial bytes, none between
        {inner, 30, 40, 60, NONE},         // y = wbottom
        {inner, 30, 40, 20, {30, 20, 40, 21}},
        {inner, 30, 19, 19, NONE},                // y < wtop
        {inner, 30, 200, 30, {30, 30, 100, 31}},  // last pixel wright - 1
        {inner, 0, 40, 30, {16, 30, 40, 31}},     // starts at wleft
        {inner, 0, 15, 30, NONE},                 // x2 < wleft
        {inner, 101, 120, 30, NONE},              // x1 > wright
        {inner, 150, 10, 30, NONE},               // x1 > wright, before the swap
        {inner, 50, 10, 30, {16, 30, 50, 31}},    // clipped, then swapped
        {START, 0, 10, 480, NONE},                // no row 480
        {{-16, 0, 700, 480}, -8, 650, 5, NONE},   // a window wider than the masks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << ".." << c.x2 << " row " << c.y);
        set_window(c.w.l, c.w.t, c.w.r, c.w.b);
        const Memory before;
        enewhline(c.x1, c.x2, c.y, 11);
        EXPECT_TRUE(screen_is(before, rect_in(c.filled, 11)));
    }
}

TEST_F(Draw, EclpclrblkFillsWholeBytesInsideTheWindow) {
    struct Case {
        Window w;
        int16_t stx, sty, lenx, height;
        Rect filled;
    } cases[] = {
        {START, 5, 0, 10, 1, {0, 0, 8, 1}},           // right end 15 cut back to 8
        {LAST, 600, 10, 100, 4, {600, 10, 632, 14}},  // reaching 639 leaves 632-639
        {START, 600, 10, 100, 4, {600, 10, 640, 14}},
        {LAST, 639, 10, 8, 4, NONE},                             // stx >= wright
        {{100, 0, 640, 480}, 50, 10, 50, 4, NONE},               // ends at wleft
        {{100, 0, 640, 480}, 50, 10, 51, 4, NONE},               // 100..101: no whole byte
        {{100, 0, 640, 480}, 50, 10, 58, 4, {96, 10, 104, 14}},  // left edge back to its byte
        {{0, 30, 640, 60}, 0, 20, 16, 20, {0, 30, 16, 40}},      // top clipped
        {{0, 30, 640, 60}, 0, 50, 16, 20, {0, 50, 16, 60}},      // bottom exclusive
        {{0, 30, 640, 60}, 0, 60, 16, 20, NONE},                 // sty >= wbottom
        {{0, 30, 640, 60}, 0, 10, 16, 20, NONE},                 // ends at wtop
        {START, 0, 10, 16, 0, NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stx << "," << c.sty << " " << c.lenx << "x" << c.height);
        set_window(c.w.l, c.w.t, c.w.r, c.w.b);
        const Memory before;
        eclpclrblk(9, c.stx, c.sty, c.lenx, c.height, SCREEN_SEG);
        EXPECT_TRUE(screen_is(before, rect_in(c.filled, 9)));
    }
}

TEST_F(Draw, EclearblkTakesWholeBytesAndNoWindow) {
    set_window(0, 0, 10, 10);  // not applied
    struct Case {
        int16_t startx, starty, lengtx, height;
        Rect filled;
    } cases[] = {
        {13, 5, 24, 3, {8, 5, 32, 8}},
        {0, 0, 7, 8, NONE},
        {0, 0, 0, 8, NONE},
        {0, 0, -16, 8, NONE},
        {-1, 0, 16, 8, NONE},
        {0, 0, 16, 0, NONE},
        {0, 0, 16, -2, NONE},
        {200, 56, 224, 128, {200, 56, 424, 184}},  // the big picture's area
        {400, 372, 24, 24, {400, 372, 424, 396}},  // the colour swatch
        {0, 480, 16, 8, NONE},                     // no row 480
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.startx << "," << c.starty << " " << c.lengtx << "x" << c.height);
        const Memory before;
        eclearblk(4, c.startx, c.starty, c.lengtx, c.height, SCREEN_SEG);
        EXPECT_TRUE(screen_is(before, rect_in(c.filled, 4)));
    }
}

TEST_F(Draw, EhrinvertMapsEachColourToFifteenMinusIt) {
    for (int c = 0; c < 16; ++c)
        for (int x = 0; x < 8; ++x)
            setpixelat(16 + x, 40 + c, c);
    const Memory before;
    ehrinvert(13, 40, 16, 8, SCREEN_SEG);  // x 13 lies in byte 1: pixels 8 to 15
    EXPECT_TRUE(screen_is(
        before, [&](int x, int y) { return x >= 8 && x < 16 && y >= 40 && y < 56 ? 15 - before.pixel(x, y) : -1; }));
    ehrinvert(16, 40, 16, 8, SCREEN_SEG);
    EXPECT_EQ(pixelat(16, 40), 15);
    EXPECT_EQ(pixelat(16, 45), 10);
    EXPECT_EQ(pixelat(23, 55), 0);
    ehrinvert(16, 40, 16, 8, SCREEN_SEG);
    ehrinvert(13, 40, 16, 8, SCREEN_SEG);
    EXPECT_TRUE(memory_unchanged(before)) << "twice restores";
}

TEST_F(Draw, EhrinvertDoesNothingWithoutAWholeByteOrARow) {
    struct Case {
        int16_t height, lengtx;
    } cases[] = {{8, 7}, {8, 0}, {8, -8}, {0, 8}, {-1, 8}};
    for (const Case& c : cases) {
        const Memory before;
        ehrinvert(0, 0, c.height, c.lengtx, SCREEN_SEG);
        EXPECT_TRUE(memory_unchanged(before)) << c.height << " x " << c.lengtx;
    }
    const Memory before;
    ehrinvert(0, 480, 8, 8, SCREEN_SEG);
    EXPECT_TRUE(memory_unchanged(before)) << "no row 480";
}
