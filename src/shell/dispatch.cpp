// The dispatch of queued mouse events to the hot boxes.
#include "shell/dispatch.h"

#include "crop/hotboxes.h"
#include "mouse/mouse.h"
#include "pictures/painttools.h"
#include "pictures/picdisplay.h"
#include "state/globals.h"

namespace {

// The pictures follow the screen at every release: the paint tools change
// only screen pixels.
void readbackpictures() {
    get_crop_pics();
    refreshcroppics();
}

// The control under the cursor now, which need not be where the press was.
void hittest() {
    const int16_t x = int16_t(uint16_t(mousex));
    const int16_t y = int16_t(uint16_t(mousey));
    for (int i = 0; i < numhotsdefined; ++i) {
        const hotboxes& h = hboxlist[i];
        if (h.xloc <= x && x < h.xloc + h.xsize && h.yloc <= y && y < h.yloc + h.ysize) {
            h.hboxmaint(h.xloc, h.yloc, h.xsize, h.ysize, int16_t(i));
            return;
        }
    }
}

}  // namespace

int16_t doevent() {
    if (eventoutctr == eventcounter)
        return 0;
    const uint16_t* e = eventq[eventoutctr];
    // Kind 0 is an empty entry; no other kind is ever queued, and anything
    // else is stepped past like it.
    eventq_hold();
    if (e[0] == 1) {
        const uint16_t condition = e[1];
        if (condition & LEFT_PRESSED)
            hittest();
        if (condition & LEFT_RELEASED)
            readbackpictures();
        if (condition & RIGHT_PRESSED) {
            // changed[swatch-follows-colour]: as after a digit key
            currentcolor = uint8_t((currentcolor + 1) % 16);
            drawswatch();
        }
        if (condition & RIGHT_RELEASED)
            readbackpictures();
    }
    eventq_step();
    return 1;
}
