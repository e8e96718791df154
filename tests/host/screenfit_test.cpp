/*
 * Checks the arithmetic that fits a 640 by 480 screen into a given area, with tables of sizes and
 * expected results. The point mapping is tested on the rectangle that present_rect returns, so a
 * placement error shows up there too.
 */
#include <gtest/gtest.h>

#include "host/common/screenfit.h"

namespace {

TEST(ScreenFit, WholeScaleThatFitsTheDesktop) {
    // The tighter side decides, rounded down: 1919 by 1440 has room for three heights but not
    // three widths, so it gives 2, and one more pixel of width gives 3.
    const struct {
        int aw, ah, scale;
    } cases[] = {
        {1280, 1024, 2}, {1920, 1040, 2}, {1919, 1440, 2}, {1920, 1440, 3},
        {2560, 1400, 2}, {3840, 2100, 4}, {800, 600, 1},   {320, 200, 1},  // never below 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(whole_scale_to_fit(640, 480, c.aw, c.ah), c.scale) << c.aw << "x" << c.ah;
}

TEST(ScreenFit, PictureCentredWithBlackBars) {
    const struct {
        int dw, dh;
        fit_rect r;
    } cases[] = {
        {640, 480, {0, 0, 640, 480}},        // exact
        {1280, 960, {0, 0, 1280, 960}},      // exact at 2
        {1920, 1080, {320, 60, 1280, 960}},  // whole scale 2, bars all round
        {1000, 480, {180, 0, 640, 480}},     // bars left and right
        {640, 700, {0, 110, 640, 480}},      // bars above and below
        {320, 480, {0, 120, 320, 240}},      // too small: shrunk, shape kept
        {640, 240, {160, 0, 320, 240}},
    };
    for (const auto& c : cases) {
        const fit_rect r = present_rect(640, 480, c.dw, c.dh);
        EXPECT_EQ(r.x, c.r.x) << c.dw << "x" << c.dh;
        EXPECT_EQ(r.y, c.r.y) << c.dw << "x" << c.dh;
        EXPECT_EQ(r.w, c.r.w) << c.dw << "x" << c.dh;
        EXPECT_EQ(r.h, c.r.h) << c.dw << "x" << c.dh;
    }
}

TEST(ScreenFit, PointsMapToTheScreenPixelUnderThem) {
    const fit_rect r = present_rect(640, 480, 1920, 1080);  // 320,60 at scale 2
    // The offset is taken off before dividing by the scale, and the fraction is dropped: 721 - 320
    // = 401, and 401 / 2 gives column 200.
    const struct {
        double px, py;
        int sx, sy;
    } cases[] = {
        // clang-format off
        {320, 60, 0, 0},        {321.9, 61.9, 0, 0},    {322, 62, 1, 1},
        {320 + 2 * 200 + 1, 60 + 2 * 56, 200, 56},
        {1599.5, 1019.5, 639, 479},                      // last pixel
        {0, 0, 0, 0},           {1919, 1079, 639, 479},  // bars clamp to the edge
        // clang-format on
    };
    for (const auto& c : cases) {
        // No case expects -1, so an output left unwritten fails.
        int sx = -1, sy = -1;
        drawable_to_screen(r, 640, 480, c.px, c.py, &sx, &sy);
        EXPECT_EQ(sx, c.sx) << c.px << "," << c.py;
        EXPECT_EQ(sy, c.sy) << c.px << "," << c.py;
    }
}

}  // namespace
