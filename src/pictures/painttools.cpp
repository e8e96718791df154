// The paint tools and the buttons around them. Painting changes screen
// pixels only; the picture buffers take the result from the screen.
#include "pictures/painttools.h"

#include <cstring>

#include "mouse/mouse.h"
#include "mouse/sprite.h"
#include "pictures/floodfill.h"
#include "pictures/picdisplay.h"
#include "state/editorcrop.h"
#include "state/globals.h"
#include "video/ega.h"

uint8_t paint_tool = 0;

namespace {

constexpr uint8_t POINT_TOOL = 0;
constexpr uint8_t FILL_TOOL = 1;

// The colour palette box: 8 x 2 squares of 24 x 24, and the swatch left of it.
constexpr int16_t PALETTE_X = 432, PALETTE_Y = 360, PALETTE_SQUARE = 24;
constexpr int16_t PALETTE_COLUMNS = 8, PALETTE_ROWS = 2;
constexpr int16_t SWATCH_X = 400, SWATCH_Y = 372;

int16_t clampto(int16_t v, int16_t lo, int16_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

int16_t drawinarea(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t) {
    while (mousebtnstate & 1) {
        // One copy of the position per pass; the handler may move it any time.
        int16_t mx = int16_t(mousex);
        int16_t my = int16_t(mousey);
        if (paint_tool == POINT_TOOL) {
            if (mx >= xloc && mx < xloc + xsize && my >= yloc && my < yloc + ysize) {
                // The position is even: these four pixels are one screen cell.
                killmouse();
                setpoint(mx, my, currentcolor);
                setpoint(int16_t(mx + 1), my, currentcolor);
                setpoint(mx, int16_t(my + 1), currentcolor);
                setpoint(int16_t(mx + 1), int16_t(my + 1), currentcolor);
                freemouse();
            }
        } else if (paint_tool == FILL_TOOL) {
            floodfill(xloc, yloc, xsize, ysize, mx, my, currentcolor);
        }
    }
    wleft = 0;
    wtop = 0;
    wright = int16_t(scrxres - 1);
    wbottom = int16_t(scryres - 1);
    // changed[stroke-kept]: a lost release loses no paint
    // A long stroke can fill the event queue so that its release is dropped;
    // take the stroke into the buffers here, so no later redraw from the
    // buffers can wipe it. The release, when it does arrive, reads back an
    // unchanged screen.
    get_crop_pics();
    refreshcroppics();
    return 0;
}

int16_t pointbutton(int16_t, int16_t, int16_t, int16_t, int16_t) {
    paint_tool = POINT_TOOL;
    selectcursor(pointcursor);
    return 0;
}

int16_t copybutton(int16_t, int16_t, int16_t, int16_t, int16_t) {
    paint_tool = FILL_TOOL;
    selectcursor(fillcursor);
    return 0;
}

int16_t colorchange(int16_t, int16_t, int16_t, int16_t, int16_t) {
    // changed[palette-click-clamped]: always one of the sixteen
    // The pointer may have left the box since the press was dispatched; keep
    // to the nearest square, so the colour stays one of the sixteen.
    int16_t row = int16_t((int16_t(mousey) - PALETTE_Y) / PALETTE_SQUARE);
    int16_t column = int16_t((int16_t(mousex) - PALETTE_X) / PALETTE_SQUARE);
    row = clampto(row, 0, PALETTE_ROWS - 1);
    column = clampto(column, 0, PALETTE_COLUMNS - 1);
    currentcolor = uint8_t(PALETTE_COLUMNS * row + column);
    drawswatch();
    return 0;
}

void drawswatch() {
    killmouse();
    eclearblk(currentcolor, SWATCH_X, SWATCH_Y, PALETTE_SQUARE, PALETTE_SQUARE, SCREEN_SEG);
    freemouse();
}

int16_t clearbutton(int16_t, int16_t, int16_t, int16_t, int16_t) {
    selectcursor(cursor);
    std::memset(worktextdata, ' ', sizeof worktextdata);
    std::memset(growphasespics, 0, sizeof growphasespics);
    std::memset(bigpicture, 0, sizeof bigpicture);
    std::memset(fieldpicture, 0, sizeof fieldpicture);
    std::memset(harvestandseed, 0, sizeof harvestandseed);
    // Sixteen spaces and no terminator: the name field is full.
    std::memset(workcropdata.cropname, ' ', sizeof workcropdata.cropname);
    killmouse();
    for (const croppicplace& p : croppicplaces)
        eclearblk(0, p.x, p.y, p.width, p.height, SCREEN_SEG);
    freemouse();
    return 0;
}

// The old editor never had an undo; the button stays for its place on screen.
int16_t undobutton(int16_t, int16_t, int16_t, int16_t, int16_t) { return 0; }
