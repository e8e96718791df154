// The machine set up as the editor leaves it after start-up, for the shell's
// in-process tests: mode 12h, screen tables, the whole-screen window, no
// host, the mouse not installed (so hiding and showing the cursor do
// nothing) and a test font whose glyphs can be read back from the screen.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "mouse/mouse.h"
#include "platform/host.h"
#include "platform/irq.h"
#include "platform/keyboard.h"
#include "platform/vga.h"
#include "shell/vornel.h"
#include "video/ega.h"

// A host that runs the test's callback at every interrupt window and ends
// the run when a test waits far longer than it should (instead of hanging).
class ScriptedHost : public Host {
public:
    std::function<void()> on_window;
    long windows = 0;
    long limit = 200000;
    void window() override {
        if (++windows > limit)
            throw host_quit{99};
        if (on_window)
            on_window();
    }
};

// Glyph g carries its own number in its top row and nothing else, so a
// cell on the screen tells which character was drawn there (a space, or no
// glyph at all, reads back as a space).
inline void load_test_font() {
    std::memset(fontbase, 0, sizeof fontbase);
    for (int g = 1; g < 94; ++g)
        for (int p = 0; p < 4; ++p)
            fontbase[32 * g + 8 * p] = uint8_t(g);
}

inline void fill_screen(uint8_t color) {
    for (int p = 0; p < 4; ++p)
        std::memset(vga.planes[p], (color >> p) & 1 ? 0xFF : 0x00, 38400);
}

inline std::vector<uint8_t> screenpixels() {
    std::vector<uint8_t> px(640 * 480);
    vga_render_indices(px.data(), 480);
    return px;
}

inline uint8_t pixelat(int x, int y) { return screenpixels()[size_t(y) * 640 + x]; }

// The characters in `cells` cells from (x, y), as drawn in colour `color`.
inline std::string textat(int x, int y, int cells, uint8_t color = 0) {
    const std::vector<uint8_t> px = screenpixels();
    std::string s;
    for (int c = 0; c < cells; ++c) {
        int bits = 0;
        for (int i = 0; i < 8; ++i)
            if (px[size_t(y) * 640 + x + 8 * c + i] == color)
                bits |= 0x80 >> i;
        s += char(32 + bits);
    }
    return s;
}

class ShellScreen : public ::testing::Test {
protected:
    ScriptedHost host;
    void SetUp() override {
        host_install(nullptr);
        sti();
        setvidmode(0x12);
        initvideovars();
        wleft = 0;
        wtop = 0;
        wright = scrxres;
        wbottom = scryres;
        kbd_clear();
        mouseinstalled = 0;
        mouselock = 0;
        load_test_font();
        fill_screen(12);
        host_install(&host);
    }
    void TearDown() override { host_install(nullptr); }
};
