// The attribute bar graphs and the status toggles. Their values live in the
// hot boxes' bgvalue until a save carries them into the record.
#include "crop/bargraph.h"

#include <cstdio>

#include "crop/hotboxes.h"
#include "mouse/mouse.h"
#include "mouse/sprite.h"
#include "screen/screentext.h"
#include "state/globals.h"
#include "video/ega.h"

char tempbuffer[256];

namespace {

constexpr uint8_t BAR_EMPTY = 12;
constexpr uint8_t BAR_FILLED = 3;
constexpr uint8_t BAR_DIGITS = 0;
constexpr uint16_t TILE_ON = 0;
constexpr uint16_t TILE_OFF = 1;

int16_t fliptoggle(int16_t idnum) {
    selectcursor(cursor);
    hboxlist[idnum].bgvalue ^= 1;
    refreshabargraph(idnum);
    return 0;
}

}  // namespace

void draw_pbargraph(int16_t xloc, int16_t yloc, int16_t xsize, int16_t amtfilled, uint8_t bgclr, uint8_t fgclr,
                    int16_t height) {
    wleft = 0;
    wtop = 0;
    wright = int16_t(scrxres - 1);
    wbottom = int16_t(scryres - 1);
    // The 4 rounds the end of the fill to the nearest 8-pixel column.
    int16_t filled = int16_t(amtfilled + 4);
    if (filled < 0)
        filled = 0;
    if (filled > xsize)
        filled = xsize;
    eclpclrblk(fgclr, xloc, yloc, filled, height, SCREEN_SEG);
    eclpclrblk(bgclr, int16_t(xloc + filled), yloc, int16_t(xsize - filled), height, SCREEN_SEG);
}

void refreshabargraph(int16_t rid) {
    const hotboxes& hb = hboxlist[rid];
    if (hb.type == HB_BARGRAPH) {
        killmouse();
        draw_pbargraph(hb.xloc, hb.yloc, hb.xsize, int16_t(hb.bgvalue / 1024), BAR_EMPTY, BAR_FILLED, hb.ysize);
        unsigned shown = hb.divisor ? hb.bgvalue / hb.divisor : hb.bgvalue;
        std::snprintf(tempbuffer, sizeof tempbuffer, "%u", shown);
        cbgtextstr(int16_t(hb.xloc + 16), hb.yloc, tempbuffer, BAR_DIGITS);
        freemouse();
    } else if (hb.type == HB_TOGGLE) {
        killmouse();
        tile16x16(uint16_t(hb.xloc), uint16_t(hb.yloc), hb.bgvalue ? TILE_ON : TILE_OFF, tiles, SCREEN_SEG);
        freemouse();
    }
}

void refreshbargraphs() {
    for (int16_t i = 0; i < numhotsdefined; ++i)
        refreshabargraph(i);
}

int16_t updateresbargraph(int16_t xloc, int16_t, int16_t, int16_t, int16_t idnum) {
    selectcursor(cursor);
    uint16_t lastx = 0xFFFF, lasty = 0xFFFF;
    while (mousebtnstate & 1) {
        uint16_t x = mousex, y = mousey;
        if (x == lastx && y == lasty)
            continue;
        lastx = x;
        lasty = y;
        // Only x counts: the pointer may leave the bar upwards, downwards or
        // past either end while the button is held.
        int32_t p = int32_t(int16_t(x)) - xloc;
        uint16_t value;
        if (p < 0)
            value = 0;
        else if (p * 1024 > 0xFFFF)
            value = 0xFFFF;
        else
            value = uint16_t(p * 1024);
        hboxlist[idnum].bgvalue = value;
        refreshabargraph(idnum);
    }
    return 0;
}

int16_t replantbutton(int16_t, int16_t, int16_t, int16_t, int16_t idnum) { return fliptoggle(idnum); }
int16_t treebutton(int16_t, int16_t, int16_t, int16_t, int16_t idnum) { return fliptoggle(idnum); }
int16_t manharvbutton(int16_t, int16_t, int16_t, int16_t, int16_t idnum) { return fliptoggle(idnum); }
int16_t cropcirbutton(int16_t, int16_t, int16_t, int16_t, int16_t idnum) { return fliptoggle(idnum); }
int16_t illegalbutton(int16_t, int16_t, int16_t, int16_t, int16_t idnum) { return fliptoggle(idnum); }
