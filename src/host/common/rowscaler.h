// The screen's rows as a window shows them: each screen pixel drawn as the
// block of drawable pixels that present_rect gives it, nearest pixel, so a
// host drawing into memory of its own (a window surface) shows what a
// scaled texture would, and redraws only the drawable rows a change covers.
#pragma once
#include <cstdint>
#include <vector>

#include "host/common/screenfit.h"

class row_scaler {
public:
    // The screen (sw x sh) placed at r of the drawable.
    void fit(const fit_rect& r, int sw, int sh);
    const fit_rect& place() const { return r_; }
    // The drawable rows (relative to place().y) showing screen rows first
    // to last - 1: from *d0 to *d1 - 1.
    void drawable_rows(int first, int last, int* d0, int* d1) const;
    // Drawable rows d0 to d1 - 1 (as drawable_rows gives them) from frame,
    // sw pixels a row; row d goes to out + d * pitch (out is the drawable's
    // pixel at place()'s top left corner; pitch in pixels).
    void draw(const uint32_t* frame, int d0, int d1, uint32_t* out, int pitch) const;

private:
    fit_rect r_{0, 0, 0, 0};
    int sw_ = 0;
    std::vector<int> xmap_;   // screen column of each drawable column
    std::vector<int> ymap_;   // screen row of each drawable row
    std::vector<int> first_;  // first drawable row of each screen row; [sh] = r.h
};
