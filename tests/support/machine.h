// The machine stand-in as the tests drive it: BIOS calls, a host that counts
// and hooks the interrupt windows, and display memory read back pixel by
// pixel. Needs the machine library only; what needs the video library is in
// support/screen.h, the picture layouts in support/planar.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "machine/host.h"
#include "machine/irq.h"
#include "machine/regs.h"
#include "machine/vga.h"
#include "support/planar.h"

// ---- BIOS and driver calls ----

inline regs16 call(uint8_t intno, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    regs16 r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    int86(intno, r);
    return r;
}

inline regs16 mousecall(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) { return call(0x33, ax, 0, cx, dx); }

// No host, interrupts enabled, graphics mode 12h with the BIOS defaults.
inline void machine_mode12h() {
    host_install(nullptr);
    sti();
    call(0x10, 0x0012);
}

// ---- the host ----

// Counts the interrupt windows that reach it and runs the test's callback at
// each; keeps the video modes it is told of. With a limit, a test that waits
// far longer than it should ends (host_quit 99) instead of hanging.
class TestHost : public host_backend {
public:
    std::function<void()> on_window;
    long windows = 0;
    long limit = 0;  // 0: no limit
    std::vector<uint8_t> modes;
    void window() override {
        if (++windows > limit && limit > 0)
            throw host_quit{99};
        if (on_window)
            on_window();
    }
    void mode_set(uint8_t mode) override { modes.push_back(mode); }
};

// ---- display memory, 640 x 480 in four planes ----

constexpr int SCREEN_W = 640, SCREEN_H = 480;
constexpr size_t SHOWN_BYTES = size_t(SCREEN_H) * 80;  // of each plane

// Every shown pixel as its colour index, row by row.
inline std::vector<uint8_t> screenpixels() {
    std::vector<uint8_t> px(size_t(SCREEN_W) * SCREEN_H);
    vga_render_indices(px.data(), SCREEN_H);
    return px;
}

inline uint8_t screenat(const std::vector<uint8_t>& px, int x, int y) { return px[size_t(y) * SCREEN_W + x]; }

// One pixel straight from the planes (rendering the whole screen per pixel
// is slow).
inline uint8_t pixelat(int x, int y) {
    const size_t at = size_t(y) * 80 + size_t(x) / 8;
    const int bit = 7 - x % 8;
    uint8_t c = 0;
    for (int p = 0; p < 4; ++p)
        c = uint8_t(c | ((vga.planes[p][at] >> bit) & 1) << p);
    return c;
}

inline void setpixelat(int x, int y, int c) {
    const size_t at = size_t(y) * 80 + size_t(x) / 8;
    const uint8_t bit = uint8_t(0x80 >> x % 8);
    for (int p = 0; p < 4; ++p) {
        if (c >> p & 1)
            vga.planes[p][at] |= bit;
        else
            vga.planes[p][at] &= uint8_t(~bit);
    }
}

// The pixels of a rectangle, row by row.
inline std::vector<uint8_t> rectpixels(int x, int y, int w, int h) {
    const std::vector<uint8_t> all = screenpixels();
    std::vector<uint8_t> out;
    for (int r = y; r < y + h; ++r)
        out.insert(out.end(), all.begin() + r * SCREEN_W + x, all.begin() + r * SCREEN_W + x + w);
    return out;
}

// The shown screen in one colour; memory past it is left alone.
inline void fill_screen(uint8_t color) {
    for (int p = 0; p < 4; ++p)
        std::memset(vga.planes[p], (color >> p) & 1 ? 0xFF : 0x00, SHOWN_BYTES);
}
