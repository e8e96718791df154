// The editor's main screen on a built sample crop, as after start-up but
// without a host, for tests and benchmarks that drive the routines directly.
#pragma once
#include <cstdlib>
#include <string>

#include "crop/cropfile.h"
#include "history/undo.h"
#include "machine/host.h"
#include "machine/irq.h"
#include "screen/repaint.h"
#include "shell/vornel.h"
#include "state/globals.h"
#include "video/ega.h"

inline void open_sample_screen(const char* sample = "wheat") {
    ::setenv("VORNEL_DATA_DIR", VORNEL_BUILD_DATA_DIR, 1);
    host_install(nullptr);
    sti();
    setvidmode(0x12);
    readtiles();
    initvideovars();
    wleft = 0, wtop = 0, wright = scrxres, wbottom = scryres;
    readpalette("gralden.pal");
    readblock("egafont.fnt", fontbase, sizeof fontbase);
    install_mainscreen_painter(paintmainscreen);
    read_crop_definition((std::string(VORNEL_BUILD_DATA_DIR) + "/samples/" + sample + ".crp").c_str());
}
