// The machine with the video library's screen tables and the mouse module on
// top: set up as the editor runs it, the clipping window, the cursor shapes,
// and the mouse hooked and queued as start-up leaves it.
#pragma once
#include <cstdint>
#include <cstring>

#include "mouse/mouse.h"
#include "mouse/sprite.h"
#include "support/machine.h"
#include "video/ega.h"

inline void set_window(int16_t l, int16_t t, int16_t r, int16_t b) {
    wleft = l;
    wtop = t;
    wright = r;
    wbottom = b;
}

// Mode 12h with the screen tables built, interrupts enabled, no host.
inline void screen_mode12h() {
    machine_mode12h();
    initvideovars();
}

// What a cursor shape puts at (col, row) of its 16 x 16 square: -1 where the
// screen shows through.
inline int shape_pixel(const cursorshape& s, int col, int row) {
    const uint16_t mask = uint16_t(s.mask[2 * row] << 8 | s.mask[2 * row + 1]);
    const uint16_t image = uint16_t(s.image[2 * row] << 8 | s.image[2 * row + 1]);
    const uint16_t bit = uint16_t(0x8000 >> col);
    if (!(mask & bit))
        return -1;
    return (image & bit) ? 15 : 0;
}

// ---- the mouse ----

inline void clear_mouse_queue() {
    eventcounter = 0;
    eventoutctr = 0;
    std::memset(eventq, 0, sizeof eventq);
}

// Events queued and not yet taken.
inline int queued_events() { return (eventcounter.peek() - eventoutctr + EVENTQ_SLOTS) % EVENTQ_SLOTS; }

// As start-up leaves it: the handler hooked, the pointer kept on the screen,
// the cursor hidden before the first show.
inline void install_mouse() {
    setmouseint();
    mousecall(0x0008, 0, uint16_t(scryres - 16));
    mousecall(0x0007, 0, uint16_t(scrxres - 15));
    mouseinstalled = 1;
    mouselock = 1;
}

inline void remove_mouse() {
    clrmouseint();
    mouseinstalled = 0;
    mouselock = 0;
}
