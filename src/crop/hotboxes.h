// Hot boxes: the controls of the editing screen.
#pragma once
#include <cstdint>

#include "cropdata/hotboxgeometry.h"

using hboxhandler = int16_t (*)(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t idnum);

struct hotboxes {
    int16_t type;
    int16_t xloc, yloc, xsize, ysize;
    hboxhandler hboxmaint;
    uint16_t bgvalue;
    uint16_t divisor;
};

// Boxes 0 to 41 are bound; the slots after them, 42 to 63, are zero-initialised, so their
// hboxmaint is null.
constexpr int HBOX_SLOTS = 64;
extern hotboxes hboxlist[HBOX_SLOTS];
extern int8_t numhotsdefined;
