// Drawing the screen into a window's own pixels: every drawable pixel shows
// the screen pixel the pointer there is mapped to, and a change of some
// screen rows redraws exactly the drawable rows that show them.
#include <gtest/gtest.h>

#include <vector>

#include "host/common/rowscaler.h"
#include "host/common/screenfit.h"

namespace {

constexpr int SW = 640;

struct Fit {
    int dw, dh, sh;
};
const Fit fits[] = {
    {640, 480, 480},    // 1x
    {1920, 1080, 480},  // 2x, bars all round
    {2560, 1920, 480},  // 4x
    {1000, 700, 350},   // 1x of the 350-row mode with bars
    {320, 240, 480},    // shrunk
    {500, 300, 350},    // shrunk by an uneven ratio
};

std::vector<uint32_t> numbered_frame(int sh) {
    std::vector<uint32_t> f(size_t(SW) * size_t(sh));
    for (size_t i = 0; i < f.size(); ++i)
        f[i] = uint32_t(i);  // each pixel its own value
    return f;
}

// The scaler of the screen placed as the window places it.
row_scaler fitted(const Fit& c, fit_rect* r) {
    *r = present_rect(SW, c.sh, c.dw, c.dh);
    row_scaler s;
    s.fit(*r, SW, c.sh);
    return s;
}

TEST(row_scaler, EachDrawablePixelShowsTheScreenPixelThePointerThereMeets) {
    for (const Fit& c : fits) {
        SCOPED_TRACE(std::to_string(c.dw) + "x" + std::to_string(c.dh));
        fit_rect r;
        const row_scaler s = fitted(c, &r);
        const std::vector<uint32_t> frame = numbered_frame(c.sh);
        std::vector<uint32_t> out(size_t(r.w) * size_t(r.h), 0xFFFFFFFF);
        int d0 = 0, d1 = 0;
        s.drawable_rows(0, c.sh, &d0, &d1);
        ASSERT_EQ(d0, 0);
        ASSERT_EQ(d1, r.h);
        s.draw(frame.data(), d0, d1, out.data(), r.w);
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x) {
                int sx = 0, sy = 0;
                drawable_to_screen(r, SW, c.sh, r.x + x + 0.5, r.y + y + 0.5, &sx, &sy);
                ASSERT_EQ(out[size_t(y) * size_t(r.w) + size_t(x)], frame[size_t(sy) * SW + size_t(sx)])
                    << "drawable pixel " << x << "," << y;
            }
    }
}

TEST(row_scaler, AChangeRedrawsExactlyTheDrawableRowsShowingIt) {
    for (const Fit& c : fits) {
        SCOPED_TRACE(std::to_string(c.dw) + "x" + std::to_string(c.dh));
        fit_rect r;
        const row_scaler s = fitted(c, &r);
        for (const auto& [first, last] : {std::pair{0, 1}, {17, 26}, {c.sh - 1, c.sh}, {100, 100}}) {
            int d0 = 0, d1 = 0;
            s.drawable_rows(first, last, &d0, &d1);
            for (int y = 0; y < r.h; ++y) {
                int sx = 0, sy = 0;
                drawable_to_screen(r, SW, c.sh, r.x + 0.5, r.y + y + 0.5, &sx, &sy);
                EXPECT_EQ(y >= d0 && y < d1, sy >= first && sy < last)
                    << "drawable row " << y << " shows screen row " << sy << "; rows " << first << "-" << last;
            }
        }
    }
}

}  // namespace
