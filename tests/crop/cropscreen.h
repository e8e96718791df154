// A clean machine for the crop tests: graphics mode 12h, the screen tables,
// the font and the tiles loaded, no mouse driver hooked (the cursor routines
// then stay idle), and a host the test can drive the mouse variables from.
#pragma once
#include <gtest/gtest.h>

#include "machine/keyboard.h"
#include "screen/repaint.h"
#include "shell/vornel.h"
#include "state/globals.h"
#include "support/editor.h"
#include "support/screen.h"

class CropScreen : public ::testing::Test {
protected:
    TestHost host;
    void SetUp() override {
        host_install(&host);
        sti();
        install_mainscreen_painter(paintmainscreen);
        call(0x10, 0x0012);
        initvideovars();
        set_window(0, 0, int16_t(scrxres - 1), int16_t(scryres - 1));
        kbd_clear();
        ASSERT_NE(readblock("egafont.fnt", fontbase, 3008), 0) << "the font must be built";
        ASSERT_NE(readblock("tiles.til", tiles, 1280), 0) << "the tiles must be built";
        clear_box_values();
        mousebtnstate = 0;
    }
    void TearDown() override {
        host.on_window = nullptr;
        host_install(nullptr);
    }
};
