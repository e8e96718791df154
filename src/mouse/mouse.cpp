// The mouse module: the driver's event handler, the event queue it fills,
// and the hide/show switch of the cursor sprite.
#include "mouse/mouse.h"

#include "mouse/sprite.h"
#include "video/ega.h"

shared<uint16_t> mousex, mousey;
shared<uint16_t> mousebtnstate;
uint16_t mousecondition;
uint16_t mousedata[12];

uint8_t mouselock = 0;
uint8_t mouseinstalled = 0;

uint16_t eventq[EVENTQ_SLOTS][16];
shared<uint16_t> eventcounter;
uint16_t eventoutctr;

namespace {

bool dispatching = false;
int dropto = -1;

}  // namespace

void dropqueuedevents() {
    if (dispatching)
        dropto = eventcounter;  // doevent steps past its entry first
    else
        eventoutctr = eventcounter;
}

uint16_t eventq_mark() { return eventcounter; }

void eventq_drop_since(uint16_t mark) {
    // The entries before the mark stay where they are, to be dispatched in
    // turn; the later ones become empty entries, which doevent steps past.
    const uint16_t end = eventcounter;
    for (uint16_t slot = mark; slot != end; slot = uint16_t((slot + 1) % EVENTQ_SLOTS))
        eventq[slot][0] = 0;
}

int eventq_take_condition(uint16_t bit, int from) {
    const uint16_t end = eventcounter;
    const auto take = [&](uint16_t slot) {
        if (eventq[slot][0] != 1 || !(eventq[slot][1] & bit))
            return false;
        eventq[slot][1] = uint16_t(eventq[slot][1] & ~bit);
        return true;
    };
    if (from < 0) {
        for (uint16_t slot = end; slot != eventoutctr;) {
            slot = uint16_t((slot + EVENTQ_SLOTS - 1) % EVENTQ_SLOTS);
            if (take(slot))
                return slot;
        }
        return -1;
    }
    for (uint16_t slot = uint16_t(from); slot != end; slot = uint16_t((slot + 1) % EVENTQ_SLOTS))
        if (take(slot))
            return slot;
    return -1;
}

void eventq_hold() { dispatching = true; }

void eventq_step() {
    dispatching = false;
    eventoutctr = uint16_t((eventoutctr + 1) % EVENTQ_SLOTS);
    if (dropto >= 0) {
        eventoutctr = uint16_t(dropto);
        dropto = -1;
    }
}

void setmouseint() {
    regs16 r;
    r.ax = 0x000C;
    r.cx = 0x007F;  // movement and every press and release of all three buttons
    r.esdx_proc = domouseint;
    int86(0x33, r);
}

// A reset of the driver also takes our handler away.
void clrmouseint() {
    regs16 r;
    r.ax = 0x0000;
    int86(0x33, r);
}

// Runs at interrupt time. It must never open an interrupt window itself, so
// the shared variables are read with peek() here.
void domouseint(const regs16& r) {
    // Even positions only: the sprite routines count on them.
    const uint16_t x = uint16_t(r.cx & ~1u);
    const uint16_t y = uint16_t(r.dx & ~1u);

    mousedata[0] = r.ax;
    mousedata[1] = r.bx;
    mousedata[2] = x;
    mousedata[3] = y;
    mousedata[4] = r.si;
    mousedata[5] = r.di;
    mousex = x;
    mousey = y;
    mousecondition = r.ax;
    mousebtnstate = r.bx;

    if (mouselock == 0) {
        erestoremse();
        esavemouse();
        bwblitter();
    }

    const uint16_t slot = eventcounter.peek();
    const uint16_t next = uint16_t((slot + 1) % EVENTQ_SLOTS);
    if (next == eventoutctr)
        return;  // seven wait already: the event is lost
    uint16_t* e = eventq[slot];
    e[0] = 1;
    e[1] = r.ax;
    e[2] = r.bx;
    e[3] = x;
    e[4] = y;
    e[5] = r.si;
    e[6] = r.di;
    // Only a complete entry is handed over.
    eventcounter = next;
}

// A switch, not a counter: the first freemouse shows the cursor however
// often it was hidden before.
void killmouse() {
    cli();
    if (mouseinstalled != 0 && mouselock == 0) {
        erestoremse();
        mouselock = 1;
    }
    sti();
}

void freemouse() {
    cli();
    if (mouseinstalled != 0 && mouselock != 0) {
        esavemouse();
        bwblitter();
        mouselock = 0;
    }
    sti();
}
