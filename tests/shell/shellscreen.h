// The machine set up as the editor leaves it after start-up, for the shell's
// in-process tests: mode 12h, screen tables, the whole-screen window, no
// host, the mouse not installed (so hiding and showing the cursor do
// nothing) and a test font whose glyphs can be read back from the screen.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/keyboard.h"
#include "screen/repaint.h"
#include "shell/vornel.h"
#include "state/globals.h"
#include "support/screen.h"

// Glyph g carries its own number in its top row and nothing else, so a
// cell on the screen tells which character was drawn there (a space, or no
// glyph at all, reads back as a space).
inline void load_test_font() {
    std::memset(fontbase, 0, sizeof fontbase);
    for (int g = 1; g < 94; ++g)
        for (int p = 0; p < 4; ++p)
            fontbase[32 * g + 8 * p] = uint8_t(g);
}

// The characters in `cells` cells from (x, y) of the screen `px`, as drawn
// in colour `color`.
inline std::string textin(const std::vector<uint8_t>& px, int x, int y, int cells, uint8_t color = 0) {
    std::string s;
    for (int c = 0; c < cells; ++c) {
        int bits = 0;
        for (int i = 0; i < 8; ++i)
            if (screenat(px, x + 8 * c + i, y) == color)
                bits |= 0x80 >> i;
        s += char(32 + bits);
    }
    return s;
}

// The same, read from the screen as it is now.
inline std::string textat(int x, int y, int cells, uint8_t color = 0) {
    return textin(screenpixels(), x, y, cells, color);
}

class ShellScreen : public ::testing::Test {
protected:
    TestHost host;
    void SetUp() override {
        screen_mode12h();
        set_window(0, 0, scrxres, scryres);
        kbd_clear();
        mouseinstalled = 0;
        mouselock = 0;
        load_test_font();
        fill_screen(12);
        host.limit = 200000;
        host_install(&host);
        install_mainscreen_painter(paintmainscreen);
    }
    void TearDown() override { host_install(nullptr); }
};
