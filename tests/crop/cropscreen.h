// A clean machine for the crop tests: graphics mode 12h, the screen tables,
// the font and the tiles loaded, no mouse driver hooked (the cursor routines
// then stay idle), and a host the test can drive the mouse variables from.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "mouse/mouse.h"
#include "platform/host.h"
#include "platform/irq.h"
#include "platform/keyboard.h"
#include "platform/regs.h"
#include "platform/vga.h"
#include "shell/hotbox.h"
#include "shell/vornel.h"
#include "video/ega.h"

class HookHost : public Host {
public:
    std::function<void()> on_window;
    void window() override {
        if (on_window) on_window();
    }
};

// The shown screen as colour indices.
inline std::vector<uint8_t> screenindices() {
    std::vector<uint8_t> px(640 * 480);
    vga_render_indices(px.data(), 480);
    return px;
}

// One pixel, straight from the planes (rendering the whole screen per pixel is slow).
inline uint8_t pixelat(int x, int y) {
    const size_t at = size_t(y) * 80 + size_t(x) / 8;
    const int bit = 7 - x % 8;
    uint8_t c = 0;
    for (int p = 0; p < 4; ++p)
        c |= uint8_t(((vga.planes[p][at] >> bit) & 1) << p);
    return c;
}

// The pixels of a rectangle, row by row.
inline std::vector<uint8_t> rectpixels(int x, int y, int w, int h) {
    std::vector<uint8_t> all = screenindices(), out;
    for (int r = y; r < y + h; ++r)
        out.insert(out.end(), all.begin() + r * 640 + x, all.begin() + r * 640 + x + w);
    return out;
}

class CropScreen : public ::testing::Test {
protected:
    HookHost host;
    void SetUp() override {
        host_install(&host);
        sti();
        regs16 r;
        r.ax = 0x0012;
        int86(0x10, r);
        initvideovars();
        wleft = 0;
        wtop = 0;
        wright = int16_t(scrxres - 1);
        wbottom = int16_t(scryres - 1);
        kbd_clear();
        ASSERT_NE(readblock("egafont.fnt", fontbase, 3008), 0) << "the font must be built";
        ASSERT_NE(readblock("tiles.til", tiles, 1280), 0) << "the tiles must be built";
        for (int i = 0; i < HBOX_SLOTS; ++i) hboxlist[i].bgvalue = 0;
        mousebtnstate = 0;
    }
    void TearDown() override {
        host.on_window = nullptr;
        host_install(nullptr);
    }
};
