// The machine set up as the editor runs it, for tests of the crop pictures:
// graphics mode 12h, screen tables built, the clipping window on the whole
// screen, interrupts enabled, no host and no mouse handler.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "crop/croprecord.h"
#include "mouse/mouse.h"
#include "platform/host.h"
#include "platform/irq.h"
#include "platform/vga.h"
#include "video/ega.h"

inline void fullwindow() {
    wleft = 0;
    wtop = 0;
    wright = 639;
    wbottom = 479;
}

// Every pixel of the screen, one colour index each, row by row.
inline std::vector<uint8_t> screenpixels() {
    std::vector<uint8_t> px(640 * 480);
    vga_render_indices(px.data(), 480);
    return px;
}

inline uint8_t screenat(const std::vector<uint8_t>& px, int x, int y) { return px[size_t(y) * 640 + x]; }

// Fills a rectangle pixel by pixel (any x, any width), whatever the window.
inline void paintrect(int x, int y, int w, int h, uint8_t color) {
    int16_t l = wleft, r = wright, t = wtop, b = wbottom;
    fullwindow();
    // A run always stops before wright and above wbottom; reach the last
    // column and row too.
    wright = 640;
    wbottom = 480;
    for (int j = y; j < y + h; ++j)
        enewhline(int16_t(x), int16_t(x + w), int16_t(j), color);
    wleft = l, wright = r, wtop = t, wbottom = b;
}

// Pixel (x, y) of a planar picture w pixels wide and h high.
inline uint8_t picpixel(const uint8_t* pic, int w, int h, int x, int y) {
    uint8_t c = 0;
    for (int k = 0; k < 4; ++k) {
        size_t byte = size_t(k) * (h * w / 8) + size_t(y) * (w / 8) + size_t(x / 8);
        if (pic[byte] & (0x80 >> (x % 8))) c = uint8_t(c | (1 << k));
    }
    return c;
}

inline void setpicpixel(uint8_t* pic, int w, int h, int x, int y, uint8_t c) {
    for (int k = 0; k < 4; ++k) {
        size_t byte = size_t(k) * (h * w / 8) + size_t(y) * (w / 8) + size_t(x / 8);
        uint8_t bit = uint8_t(0x80 >> (x % 8));
        if (c & (1 << k))
            pic[byte] = uint8_t(pic[byte] | bit);
        else
            pic[byte] = uint8_t(pic[byte] & ~bit);
    }
}

// A host that runs the test's callback at every interrupt window.
class CallbackHost : public Host {
public:
    std::function<void()> on_window;
    void window() override {
        if (on_window) on_window();
    }
};

inline void clearcropdefinition() {
    std::memset(growphasespics, 0, sizeof growphasespics);
    std::memset(bigpicture, 0, sizeof bigpicture);
    std::memset(fieldpicture, 0, sizeof fieldpicture);
    std::memset(harvestandseed, 0, sizeof harvestandseed);
    std::memset(&workcropdata, 0, sizeof workcropdata);
    std::memset(worktextdata, 0, sizeof worktextdata);
}

class PictureScreen : public ::testing::Test {
protected:
    void SetUp() override {
        host_install(nullptr);
        sti();
        setvidmode(0x12);
        initvideovars();
        fullwindow();
        mousebtnstate = 0;
        mousex = 0;
        mousey = 0;
        clearcropdefinition();
    }
    void TearDown() override {
        host_install(nullptr);
        mousebtnstate = 0;
    }
};
