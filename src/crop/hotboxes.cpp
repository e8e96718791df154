// The hot-box table: every control of the editing screen, with the handler
// a press on it runs.
#include "crop/hotboxes.h"

#include "crop/bargraph.h"
#include "crop/cropfile.h"
#include "crop/texteditors.h"
#include "cropdata/hotboxvalues.h"
#include "pictures/painttools.h"
#include "pictures/pcxbutton.h"
#include "screen/screentext.h"

// type, xloc, yloc, xsize, ysize, handler, bgvalue, divisor
// clang-format off
hotboxes hboxlist[HBOX_SLOTS] = {
    {3, 432, 360, 192, 48, colorchange, 0, 1},          // 0 colour palette box
    {2, 448, 424, 48, 24, exitbuttonhit, 0, 1},         // 1 Exit
    {1, 72, 88, 64, 64, drawinarea, 0, 1},              // 2 the four field pictures
    {1, 200, 56, 224, 128, drawinarea, 0, 1},           // 3 big picture
    {1, 512, 56, 32, 32, drawinarea, 0, 1},             // 4 harvest picture
    {1, 512, 144, 32, 32, drawinarea, 0, 1},            // 5 seed picture
    {1, 160, 224, 32, 32, drawinarea, 0, 1},            // 6 growth phase 0
    {1, 200, 224, 32, 32, drawinarea, 0, 1},            // 7 growth phase 1
    {1, 240, 224, 32, 32, drawinarea, 0, 1},            // 8 growth phase 2
    {1, 280, 224, 32, 32, drawinarea, 0, 1},            // 9 growth phase 3
    {1, 320, 224, 32, 32, drawinarea, 0, 1},            // 10 growth phase 4
    {1, 360, 224, 32, 32, drawinarea, 0, 1},            // 11 growth phase 5
    {1, 400, 224, 32, 32, drawinarea, 0, 1},            // 12 growth phase 6
    {1, 440, 224, 32, 32, drawinarea, 0, 1},            // 13 growth phase 7
    {4, 16, 326, 64, 8, updateresbargraph, 0, bar_divisor(14)},     // 14 pest_resistance
    {4, 16, 350, 64, 8, updateresbargraph, 0, bar_divisor(15)},     // 15 weed_resistance
    {4, 16, 374, 64, 8, updateresbargraph, 0, bar_divisor(16)},     // 16 disease_resistance
    {4, 16, 398, 64, 8, updateresbargraph, 0, bar_divisor(17)},     // 17 toxin_resistance
    {4, 112, 312, 64, 8, updateresbargraph, 0, bar_divisor(18)},      // 18 market_value, harvest_yield_peracre
    {4, 112, 344, 64, 8, updateresbargraph, 0, bar_divisor(19)},    // 19 degree_days
    {4, 112, 376, 64, 8, updateresbargraph, 0, bar_divisor(20)},    // 20 chill_hours
    {4, 112, 408, 64, 8, updateresbargraph, 0, bar_divisor(21)},   // 21 minwater, maxwater
    {4, 208, 312, 64, 8, updateresbargraph, 0, bar_divisor(22)},   // 22 stage_loop
    {4, 208, 344, 64, 8, updateresbargraph, 0, bar_divisor(23)},   // 23 fruitingweek
    {4, 208, 376, 64, 8, updateresbargraph, 0, bar_divisor(24)},    // 24 stg_remove_k
    {4, 208, 408, 64, 8, updateresbargraph, 0, bar_divisor(25)},   // 25 growth_weeks
    {5, 512, 200, 72, 40, editbuytext, 0, 1},           // 26 buy text
    {6, 512, 248, 72, 40, editburotext, 0, 1},          // 27 bureau text
    {7, 248, 280, 128, 8, vornelname, 0, 1},            // 28 name box
    {8, 448, 320, 16, 16, copybutton, 0, 1},            // 29 fill tool
    {9, 504, 320, 48, 24, clearbutton, 0, 1},           // 30 Clear
    {10, 560, 320, 48, 24, undobutton, 0, 1},           // 31 Undo
    {11, 504, 424, 48, 24, loadbutton, 0, 1},           // 32 Load
    {12, 560, 424, 48, 24, savebutton, 0, 1},           // 33 Save
    {18, 8, 208, 16, 16, replantbutton, 0, 1},          // 34 status toggles
    {18, 8, 224, 16, 16, treebutton, 0, 1},             // 35
    {18, 8, 240, 16, 16, manharvbutton, 0, 1},          // 36
    {18, 8, 256, 16, 16, cropcirbutton, 0, 1},          // 37
    {18, 8, 272, 16, 16, illegalbutton, 0, 1},          // 38
    {19, 312, 424, 48, 24, aboutbuttonhit, 0, 1},       // 39 About
    {20, 432, 320, 16, 16, pointbutton, 0, 1},          // 40 point tool
    {21, 296, 312, 72, 32, rippcxbutton, 0, 1},         // 41 PCX import
};
// clang-format on
int8_t numhotsdefined = 42;
