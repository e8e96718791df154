#include "host/common/rowscaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// The source pixel under the centre of destination pixel d, as a texture
// drawn with nearest sampling picks it.
int nearest(int d, int dest, int src) { return int((int64_t(2 * d + 1) * src) / (int64_t(2) * dest)); }

}  // namespace

void row_scaler::fit(const fit_rect& r, int sw, int sh) {
    r_ = r;
    sw_ = sw;
    xmap_.resize(size_t(std::max(0, r.w)));
    ymap_.resize(size_t(std::max(0, r.h)));
    for (int x = 0; x < r.w; ++x)
        xmap_[size_t(x)] = std::min(sw - 1, nearest(x, r.w, sw));
    for (int y = 0; y < r.h; ++y)
        ymap_[size_t(y)] = std::min(sh - 1, nearest(y, r.h, sh));
    first_.assign(size_t(std::max(0, sh)) + 1, r.h);
    for (int y = r.h - 1; y >= 0; --y)
        first_[size_t(ymap_[size_t(y)])] = y;
    // A screen row no drawable row shows (a shrunk screen) starts where the
    // next shown one does.
    for (int s = sh - 1; s >= 0; --s)
        first_[size_t(s)] = std::min(first_[size_t(s)], first_[size_t(s) + 1]);
}

void row_scaler::drawable_rows(int first, int last, int* d0, int* d1) const {
    const int sh = int(first_.size()) - 1;
    first = std::clamp(first, 0, sh);
    last = std::clamp(last, first, sh);
    *d0 = first_[size_t(first)];
    *d1 = first_[size_t(last)];
}

void row_scaler::draw(const uint32_t* frame, int d0, int d1, uint32_t* out, int pitch) const {
    const size_t w = xmap_.size();
    for (int d = d0; d < d1; ++d) {
        uint32_t* row = out + std::ptrdiff_t(d) * pitch;
        if (d > d0 && ymap_[size_t(d)] == ymap_[size_t(d - 1)]) {
            std::memcpy(row, row - pitch, w * sizeof *row);  // the same screen row again
            continue;
        }
        const uint32_t* src = frame + size_t(ymap_[size_t(d)]) * size_t(sw_);
        for (size_t x = 0; x < w; ++x)
            row[x] = src[xmap_[x]];
    }
}
