// The machine set up as the editor runs it, for tests of the crop pictures:
// graphics mode 12h, screen tables built, the clipping window on the whole
// screen, interrupts enabled, no host and no mouse handler.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "support/editor.h"
#include "support/screen.h"

// The window as painting leaves it: the last column and row included.
inline void fullwindow() { set_window(0, 0, 639, 479); }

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

class PictureScreen : public ::testing::Test {
protected:
    void SetUp() override {
        screen_mode12h();
        fullwindow();
        mousebtnstate = 0;
        mousex = 0;
        mousey = 0;
        clear_crop_buffers();
    }
    void TearDown() override {
        host_install(nullptr);
        mousebtnstate = 0;
    }
};
