#include "host/common/screenfit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

int whole_scale_to_fit(int sw, int sh, int aw, int ah) {
    if (sw <= 0 || sh <= 0)
        return 1;
    return std::max(1, std::min(aw / sw, ah / sh));
}

fit_rect present_rect(int sw, int sh, int dw, int dh) {
    fit_rect r{0, 0, dw, dh};
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return r;
    const int whole = std::min(dw / sw, dh / sh);
    if (whole >= 1) {
        r.w = sw * whole;
        r.h = sh * whole;
    } else if (int64_t(dw) * sh <= int64_t(dh) * sw) {
        r.w = dw;
        r.h = std::max(1, int(int64_t(dw) * sh / sw));
    } else {
        r.h = dh;
        r.w = std::max(1, int(int64_t(dh) * sw / sh));
    }
    r.x = (dw - r.w) / 2;
    r.y = (dh - r.h) / 2;
    return r;
}

void drawable_to_screen(const fit_rect& r, int sw, int sh, double px, double py, int* sx, int* sy) {
    const double fx = r.w > 0 ? (px - r.x) * sw / r.w : 0;
    const double fy = r.h > 0 ? (py - r.y) * sh / r.h : 0;
    *sx = std::clamp(int(std::floor(fx)), 0, std::max(0, sw - 1));
    *sy = std::clamp(int(std::floor(fy)), 0, std::max(0, sh - 1));
}
