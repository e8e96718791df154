// Where each control of the editing screen lies, without what a press on it
// runs: the rectangles mkdata paints the main screen around and the page's
// tests reach, which crop binds to their handlers in hboxlist.
#pragma once
#include <cstdint>

#include "cropdata/hotboxvalues.h"

struct hotbox_geometry {
    int16_t type;
    int16_t xloc, yloc, xsize, ysize;
    uint16_t divisor;
};

constexpr int NUM_HOTBOXES = 42;

// Hot-box types that the refresh routines pick rows by.
constexpr int16_t HB_BARGRAPH = 4;
constexpr int16_t HB_TOGGLE = 18;

// type, xloc, yloc, xsize, ysize, divisor
// clang-format off
inline constexpr hotbox_geometry HOTBOX_PLACES[NUM_HOTBOXES] = {
    {3, 432, 360, 192, 48, 1},               // 0 colour palette box
    {2, 448, 424, 48, 24, 1},                // 1 Exit
    {1, 72, 88, 64, 64, 1},                  // 2 the four field pictures
    {1, 200, 56, 224, 128, 1},               // 3 big picture
    {1, 512, 56, 32, 32, 1},                 // 4 harvest picture
    {1, 512, 144, 32, 32, 1},                // 5 seed picture
    {1, 160, 224, 32, 32, 1},                // 6 growth phase 0
    {1, 200, 224, 32, 32, 1},                // 7 growth phase 1
    {1, 240, 224, 32, 32, 1},                // 8 growth phase 2
    {1, 280, 224, 32, 32, 1},                // 9 growth phase 3
    {1, 320, 224, 32, 32, 1},                // 10 growth phase 4
    {1, 360, 224, 32, 32, 1},                // 11 growth phase 5
    {1, 400, 224, 32, 32, 1},                // 12 growth phase 6
    {1, 440, 224, 32, 32, 1},                // 13 growth phase 7
    {4, 16, 326, 64, 8, bar_divisor(14)},    // 14 pest_resistance
    {4, 16, 350, 64, 8, bar_divisor(15)},    // 15 weed_resistance
    {4, 16, 374, 64, 8, bar_divisor(16)},    // 16 disease_resistance
    {4, 16, 398, 64, 8, bar_divisor(17)},    // 17 toxin_resistance
    {4, 112, 312, 64, 8, bar_divisor(18)},   // 18 market_value, harvest_yield_peracre
    {4, 112, 344, 64, 8, bar_divisor(19)},   // 19 degree_days
    {4, 112, 376, 64, 8, bar_divisor(20)},   // 20 chill_hours
    {4, 112, 408, 64, 8, bar_divisor(21)},   // 21 minwater, maxwater
    {4, 208, 312, 64, 8, bar_divisor(22)},   // 22 stage_loop
    {4, 208, 344, 64, 8, bar_divisor(23)},   // 23 fruitingweek
    {4, 208, 376, 64, 8, bar_divisor(24)},   // 24 stg_remove_k
    {4, 208, 408, 64, 8, bar_divisor(25)},   // 25 growth_weeks
    {5, 512, 200, 72, 40, 1},                // 26 buy text
    {6, 512, 248, 72, 40, 1},                // 27 bureau text
    {7, 248, 280, 128, 8, 1},                // 28 name box
    {8, 448, 320, 16, 16, 1},                // 29 fill tool
    {9, 504, 320, 48, 24, 1},                // 30 Clear
    {10, 560, 320, 48, 24, 1},               // 31 Undo
    {11, 504, 424, 48, 24, 1},               // 32 Load
    {12, 560, 424, 48, 24, 1},               // 33 Save
    {18, 8, 208, 16, 16, 1},                 // 34 status toggles
    {18, 8, 224, 16, 16, 1},                 // 35
    {18, 8, 240, 16, 16, 1},                 // 36
    {18, 8, 256, 16, 16, 1},                 // 37
    {18, 8, 272, 16, 16, 1},                 // 38
    {19, 312, 424, 48, 24, 1},               // 39 About
    {20, 432, 320, 16, 16, 1},               // 40 point tool
    {21, 296, 312, 72, 32, 1},               // 41 PCX import
};
// clang-format on
