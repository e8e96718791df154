// The hot-box table: every control of the editing screen, with the handler
// a press on it runs.
#include "crop/hotboxes.h"

#include "crop/bargraph.h"
#include "crop/cropfile.h"
#include "crop/texteditors.h"
#include "pictures/painttools.h"
#include "pictures/pcxbutton.h"
#include "screen/screentext.h"

namespace {

// Hot box n: its place, and the handler a press on it runs.
constexpr hotboxes bound(int n, hboxhandler h) {
    const hotbox_geometry& g = HOTBOX_PLACES[n];
    return {g.type, g.xloc, g.yloc, g.xsize, g.ysize, h, 0, g.divisor};
}

}  // namespace

// clang-format off
// Built at compile time: the handlers and rectangles are there before anything runs.
constinit hotboxes hboxlist[HBOX_SLOTS] = {
    bound(0, colorchange),
    bound(1, exitbuttonhit),
    bound(2, drawinarea),
    bound(3, drawinarea),
    bound(4, drawinarea),
    bound(5, drawinarea),
    bound(6, drawinarea),
    bound(7, drawinarea),
    bound(8, drawinarea),
    bound(9, drawinarea),
    bound(10, drawinarea),
    bound(11, drawinarea),
    bound(12, drawinarea),
    bound(13, drawinarea),
    bound(14, updateresbargraph),
    bound(15, updateresbargraph),
    bound(16, updateresbargraph),
    bound(17, updateresbargraph),
    bound(18, updateresbargraph),
    bound(19, updateresbargraph),
    bound(20, updateresbargraph),
    bound(21, updateresbargraph),
    bound(22, updateresbargraph),
    bound(23, updateresbargraph),
    bound(24, updateresbargraph),
    bound(25, updateresbargraph),
    bound(26, editbuytext),
    bound(27, editburotext),
    bound(28, vornelname),
    bound(29, copybutton),
    bound(30, clearbutton),
    bound(31, undobutton),
    bound(32, loadbutton),
    bound(33, savebutton),
    bound(34, replantbutton),
    bound(35, treebutton),
    bound(36, manharvbutton),
    bound(37, cropcirbutton),
    bound(38, illegalbutton),
    bound(39, aboutbuttonhit),
    bound(40, pointbutton),
    bound(41, rippcxbutton),
};
// clang-format on
int8_t numhotsdefined = NUM_HOTBOXES;
