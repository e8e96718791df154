// The scan-line flood fill. Each run found spawns the search for the runs
// next to it; in a maze of one-cell corridors that nests thousands of runs
// deep, so the nesting is kept on an explicit stack of frames instead of the
// machine stack. Every frame holds what one nested call would: its run, its
// direction, the run it was found from, and where its search loop stands.
// Runs are visited and painted in the same order as the nested calls would.
#include "pictures/floodfill.h"

#include <vector>

#include "mouse/mouse.h"
#include "video/ega.h"

int16_t basecolor;
int16_t fillvalue;
void (*fillrunwatch)(int16_t x1, int16_t x2, int16_t y) = nullptr;
size_t fillpeakframes;
size_t fillpeakbytes;

namespace {

bool outsidewindow(int16_t x, int16_t y) { return x < wleft || x > wright || y < wtop || y >= wbottom; }

bool fillable(uint16_t color) { return int16_t(color) == basecolor && int16_t(color) != fillvalue; }

// Where a frame's search stands: the three loops over the neighbouring rows.
enum class fillstep : uint8_t {
    same,       // row y + d, from xl to xr
    backleft,   // row y - d, from xl up to the previous run's left end
    backright,  // row y - d, from the previous run's right end up to xr
};

struct fillframe {
    int16_t xl, xr, y, d;  // the run (xl to xr - 1 of row y), found in direction d
    int16_t prevxl, prevxr;
    fillstep step;
    int16_t x;  // the next pixel the current loop looks at
};

// Finds the run through (seedx, seedy) and paints it; the frame starts its
// search at the first loop.
fillframe startrun(int16_t seedx, int16_t seedy, int16_t d, int16_t prevxl, int16_t prevxr) {
    fillframe f{seedx, seedx, seedy, d, prevxl, prevxr, fillstep::same, seedx};
    scanleft(f.xl, f.y);
    scanright(f.xr, f.y);
    if (fillrunwatch)
        fillrunwatch(f.xl, f.xr, f.y);
    enewhline(f.xl, f.xr, f.y, uint8_t(fillvalue));
    f.x = f.xl;
    return f;
}

// Moves the frame's search on to the next fillable neighbour. Returns true
// with (nx, ny, nd) the seed of the run to fill next, or false when the
// frame's three loops are done. Neighbours outside the window are skipped:
// a run seeded there would paint nothing but keep reading outwards.
bool nextseed(fillframe& f, int16_t& nx, int16_t& ny, int16_t& nd) {
    for (;;) {
        int16_t end, row, dir;
        switch (f.step) {
        case fillstep::same: end = int16_t(f.xr + 1), row = int16_t(f.y + f.d), dir = f.d; break;
        case fillstep::backleft: end = f.prevxl, row = int16_t(f.y - f.d), dir = int16_t(-f.d); break;
        default: end = f.xr, row = int16_t(f.y - f.d), dir = int16_t(-f.d); break;
        }
        for (; f.x < end; ++f.x) {
            if (outsidewindow(f.x, row))
                continue;
            if (fillable(readpoint(f.x, row))) {
                nx = f.x, ny = row, nd = dir;
                return true;
            }
        }
        if (f.step == fillstep::same) {
            f.step = fillstep::backleft;
            f.x = f.xl;
        } else if (f.step == fillstep::backleft) {
            f.step = fillstep::backright;
            f.x = f.prevxr;
        } else {
            return false;
        }
    }
}

void notepeak(const std::vector<fillframe>& stack) {
    if (stack.size() > fillpeakframes)
        fillpeakframes = stack.size();
    size_t bytes = stack.capacity() * sizeof(fillframe);
    if (bytes > fillpeakbytes)
        fillpeakbytes = bytes;
}

}  // namespace

uint16_t scanleft(int16_t& x, int16_t& y) {
    for (;;) {
        if (outsidewindow(x, y))
            return 0;
        x = int16_t(x - 1);
        uint16_t color = readpoint(x, y);
        if (!fillable(color)) {
            x = int16_t(x + 1);
            return color;
        }
    }
}

uint16_t scanright(int16_t& x, int16_t& y) {
    for (;;) {
        if (outsidewindow(x, y))
            return 0;
        x = int16_t(x + 1);
        uint16_t color = readpoint(x, y);
        if (!fillable(color))
            return color;
    }
}

// changed[fill-own-stack]: no recursion, so no stack overflow
int16_t lineadjfill(int16_t seedx, int16_t seedy, int16_t d, int16_t prevxl, int16_t prevxr) {
    std::vector<fillframe> stack;
    stack.push_back(startrun(seedx, seedy, d, prevxl, prevxr));
    notepeak(stack);
    int16_t result = 0;
    while (!stack.empty()) {
        fillframe& f = stack.back();
        int16_t nx, ny, nd;
        if (nextseed(f, nx, ny, nd)) {
            // The nested run is found from this one; copy before the push
            // may move the frames.
            fillframe child = startrun(nx, ny, nd, f.xl, f.xr);
            stack.push_back(child);
            notepeak(stack);
            continue;
        }
        result = f.xr;
        stack.pop_back();
        // The caller's loop goes on after the run just filled.
        if (!stack.empty())
            stack.back().x = int16_t(result + 1);
    }
    return result;
}

void floodfill(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t mx, int16_t my, uint8_t color) {
    wleft = xloc;
    wright = int16_t(xloc + xsize);
    wtop = yloc;
    wbottom = int16_t(yloc + ysize);
    if (mx < wleft || mx >= wright || my < wtop || my >= wbottom)
        return;

    killmouse();
    fillpeakframes = 0;
    fillpeakbytes = 0;
    basecolor = int16_t(readpoint(mx, my));
    // Only the low four bits reach the screen; a painted pixel must never
    // look fillable again, or the fill would not end.
    fillvalue = int16_t(color & 0x0F);
    int16_t xl = mx, xr = mx;
    scanleft(xl, my);
    scanright(xr, my);
    lineadjfill(mx, my, -1, xl, xr);
    lineadjfill(mx, my, +1, xl, xr);
    freemouse();
}
