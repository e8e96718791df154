// The keyboard editors of the crop name and the two texts. They write
// straight into the crop in memory; Enter and Escape both keep the changes.
#include "crop/texteditors.h"

#include "cropdata/cropfields.h"
#include "machine/host.h"
#include "machine/keyboard.h"
#include "mouse/mouse.h"
#include "mouse/sprite.h"
#include "pictures/picdisplay.h"
#include "screen/repaint.h"
#include "screen/screentext.h"
#include "state/editorcrop.h"
#include "state/globals.h"
#include "video/ega.h"

uint8_t donestatus;

namespace {

constexpr uint8_t SCAN_UP = 0x48, SCAN_DOWN = 0x50, SCAN_LEFT = 0x4B, SCAN_RIGHT = 0x4D;

constexpr int16_t NAME_X = 248, NAME_Y = 280;
constexpr int NAME_LEN = sizeof workcropdata.cropname;

constexpr int16_t EDIT_X = 184, EDIT_Y = 128, EDIT_H = 80;
constexpr int16_t GRID_X = EDIT_X + 8, GRID_Y = EDIT_Y + 8;
constexpr int16_t LAST_LINE = 7;

// What tells the buy text editor from the bureau text editor.
struct textgrid {
    uint8_t* text;
    int16_t lastcol;
    int16_t boxwidth;
};

const textgrid buytext = {worktextdata, 15, 144};
const textgrid burotext = {worktextdata + 128, 31, 272};

uint16_t waitkey() {
    while (chk_keyboard() == 0) {
    }
    return get_keyboard();
}

void invertcell(int16_t x, int16_t y) { gcinvertblk(x, y, 8, 8); }

void drawgrid(const textgrid& g) {
    eclpclrblk(BOXCOLOR, EDIT_X, EDIT_Y, g.boxwidth, EDIT_H, SCREEN_SEG);
    for (int16_t r = 0; r <= LAST_LINE; ++r)
        for (int16_t c = 0; c <= g.lastcol; ++c) {
            uint8_t ch = g.text[r * (g.lastcol + 1) + c];
            if (text_cell_shown(ch))
                ceclrmtile8x8(uint16_t(GRID_X + 8 * c), uint16_t(GRID_Y + 8 * r), uint16_t(ch - 32), fontbase,
                              SCREEN_SEG, TEXTCOLOR);
        }
}

void invertgridcell(int16_t col, int16_t line) { invertcell(int16_t(GRID_X + 8 * col), int16_t(GRID_Y + 8 * line)); }

int16_t edittext(const textgrid& g) {
    selectcursor(cursor);
    killmouse();
    const keys_wanted_while typing(key_wait::grid);

    int16_t col = 0, line = 0;
    drawgrid(g);
    invertgridcell(col, line);
    donestatus = 1;
    while (donestatus) {
        uint16_t key2 = waitkey();
        uint8_t ch = uint8_t(key2 & 0xFF);
        uint8_t scan = uint8_t(key2 >> 8);
        if (ch == KEY_ESCAPE || ch == KEY_ENTER) {
            donestatus = 0;
        } else if (is_undo_redo_key(ch)) {
            continue;  // changed[undo-keys-no-text]: Ctrl+Z and Ctrl+Y store nothing
        } else if (ch == 0) {
            int16_t dx = 0, dy = 0;
            switch (scan) {
            case SCAN_UP: dy = -1; break;
            case SCAN_DOWN: dy = 1; break;
            case SCAN_LEFT: dx = -1; break;
            case SCAN_RIGHT: dx = 1; break;
            default: continue;
            }
            invertgridcell(col, line);
            col = int16_t(col + dx);
            line = int16_t(line + dy);
            fixxyrange(col, line, g.lastcol, LAST_LINE);
            invertgridcell(col, line);
        } else {
            if (ch == KEY_BACKSPACE) {
                // Never wraps to the line above.
                if (col > 0)
                    --col;
                g.text[line * (g.lastcol + 1) + col] = ' ';
            } else {
                g.text[line * (g.lastcol + 1) + col] = ch;
                if (++col > g.lastcol) {
                    col = 0;
                    if (++line > LAST_LINE)
                        line = LAST_LINE;
                }
            }
            drawgrid(g);
            invertgridcell(col, line);
        }
    }
    repaintmainscreen();
    return 0;
}

}  // namespace

int16_t fixxyrange(int16_t& x, int16_t& y, int16_t mx, int16_t my) {
    if (x > mx)
        x = mx;
    else if (y > my)
        y = my;
    else if (x < 0)
        x = 0;
    else if (y < 0)
        y = 0;
    else
        return 0;
    return 1;
}

int16_t vornelname(int16_t, int16_t, int16_t, int16_t, int16_t) {
    killmouse();
    const keys_wanted_while typing(key_wait::line);
    int8_t curpos = 0;
    invertcell(NAME_X, NAME_Y);
    donestatus = 1;
    while (donestatus) {
        uint8_t ch = uint8_t(waitkey() & 0xFF);
        if (ch == KEY_ESCAPE || ch == KEY_ENTER) {
            donestatus = 0;
            drawcropname();
            continue;
        }
        if (is_undo_redo_key(ch))
            continue;  // changed[undo-keys-no-text]: as in the text editors
        if (ch == KEY_BACKSPACE) {
            if (curpos > 0)
                --curpos;
            workcropdata.cropname[curpos] = ' ';
        } else {
            // Any code is stored, 0 from an extended key included.
            workcropdata.cropname[curpos] = char(ch);
            if (++curpos >= NAME_LEN)
                curpos = 0;
        }
        // changed[crop-name-strips]: both places, cleared, at every key
        // The title line follows the name as it is typed.
        drawcropname();
        invertcell(int16_t(NAME_X + 8 * curpos), NAME_Y);
    }
    freemouse();
    return 0;
}

int16_t editbuytext(int16_t, int16_t, int16_t, int16_t, int16_t) { return edittext(buytext); }
int16_t editburotext(int16_t, int16_t, int16_t, int16_t, int16_t) { return edittext(burotext); }
