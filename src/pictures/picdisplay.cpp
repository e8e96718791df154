// The crop pictures on the main screen. The screen is the editing surface:
// the paint tools change screen pixels, and the buffers follow at every
// button release through get_crop_pics.
#include "pictures/picdisplay.h"

#include <cstring>

#include "mouse/mouse.h"
#include "screen/screentext.h"
#include "state/editorcrop.h"
#include "video/ega.h"

namespace {

constexpr int16_t SMALL = 32;  // a 16x16 picture shown at double size
constexpr uint16_t SMALLBYTES = 128;

}  // namespace

// clang-format off
const croppicplace croppicplaces[NUM_CROPPICS] = {
    {200, 56, 224, 128, bigpicture, 0},
    {512, 56, SMALL, SMALL, harvestandseed, 0},
    {512, 144, SMALL, SMALL, harvestandseed, 1},
    {72, 88, SMALL, SMALL, fieldpicture, 0},
    {104, 88, SMALL, SMALL, fieldpicture, 1},
    {72, 120, SMALL, SMALL, fieldpicture, 2},
    {104, 120, SMALL, SMALL, fieldpicture, 3},
    {160, 224, SMALL, SMALL, growphasespics, 0},
    {200, 224, SMALL, SMALL, growphasespics, 1},
    {240, 224, SMALL, SMALL, growphasespics, 2},
    {280, 224, SMALL, SMALL, growphasespics, 3},
    {320, 224, SMALL, SMALL, growphasespics, 4},
    {360, 224, SMALL, SMALL, growphasespics, 5},
    {400, 224, SMALL, SMALL, growphasespics, 6},
    {440, 224, SMALL, SMALL, growphasespics, 7},
};
// clang-format on

uint8_t* croppicbytes(const croppicplace& p) {
    // Only the small pictures share a buffer; the big one is alone in its own.
    return p.buffer + SMALLBYTES * p.number;
}

int16_t refreshcroppics() {
    killmouse();
    for (const croppicplace& p : croppicplaces) {
        uint16_t x = uint16_t(p.x), y = uint16_t(p.y);
        if (p.width == SMALL)
            exptile16X16(x, y, p.number, p.buffer, SCREEN_SEG);
        else
            cetile112X64(x, y, p.number, p.buffer, SCREEN_SEG);
    }

    drawcropname();
    freemouse();
    return 1;
}

int16_t cropnametext(char (&name)[CROPNAME_SHOWN + 1]) {
    // The name field holds 16 characters and need not be terminated.
    int16_t len = 0;
    while (len < CROPNAME_SHOWN && workcropdata.cropname[len] != '\0') {
        name[len] = workcropdata.cropname[len];
        ++len;
    }
    name[len] = '\0';
    return len;
}

void drawcropname() {
    char name[CROPNAME_SHOWN + 1];
    const int16_t len = cropnametext(name);
    // changed[crop-name-strips]: a shorter name leaves nothing of the old
    // Both strips are as wide as the longest name shown.
    eclpclrblk(TITLE_PLATE_COLOR, 248, 45, 8 * CROPNAME_SHOWN, 8, SCREEN_SEG);
    eclpclrblk(NAME_BOX_COLOR, 248, 280, 8 * CROPNAME_SHOWN, 8, SCREEN_SEG);
    // Centred about x = 312 on a multiple of 8: an odd length rounds down.
    const int16_t even = int16_t(len & ~1);
    cbgtextstr(int16_t(312 - 4 * even), 45, name, 15);
    cbgtextstr(248, 280, name, 0);
}

int16_t get_crop_pics() {
    killmouse();
    for (const croppicplace& p : croppicplaces)
        readshrinkblock(uint16_t(p.x), uint16_t(p.y), uint16_t(p.width), uint16_t(p.height), croppicbytes(p));
    freemouse();
    return 1;
}
