// The mouse driver, interrupt 33h, and the hardware side the host moves.
#include "machine/mousedrv.h"

#include "machine/irq.h"
#include "machine/mousedrv_internal.h"
#include "machine/services.h"
#include "machine/vga.h"
#include "system/fatal.h"

namespace {

using handler_fn = void (*)(const regs16&);

struct axis_range {
    int16_t min, max;
    int16_t clamp(int v) const { return int16_t(v < min ? min : v > max ? max : v); }
};

struct mouse_driver {
    axis_range xr{0, 639}, yr{0, 479};
    int16_t x = 320, y = 240;
    uint16_t buttons = 0;
    uint16_t mickey_x = 0, mickey_y = 0;
    handler_fn handler = nullptr;
    uint16_t mask = 0;
    uint16_t pending = 0;  // condition bits not yet handed to the handler
};
mouse_driver drv;

// Condition bits of a press and a release, per button.
constexpr uint16_t PRESS_BIT[3] = {0x02, 0x08, 0x20};
constexpr uint16_t RELEASE_BIT[3] = {0x04, 0x10, 0x40};

void reset() {
    const int rows = vga_shown_rows();
    drv = mouse_driver{};
    drv.yr.max = int16_t(rows > 0 ? rows - 1 : 479);
    drv.x = int16_t((drv.xr.min + drv.xr.max + 1) / 2);
    drv.y = int16_t((drv.yr.min + drv.yr.max + 1) / 2);
}

void set_range(axis_range& r, int16_t& pos, uint16_t a, uint16_t b) {
    int16_t lo = int16_t(a), hi = int16_t(b);
    if (lo > hi) {
        const int16_t t = lo;
        lo = hi;
        hi = t;
    }
    r = axis_range{lo, hi};
    pos = r.clamp(pos);
}

// One event: the handler runs at once when an interrupt could be taken now;
// otherwise the condition waits for the next interrupt window.
void event(uint16_t condition) {
    drv.pending |= condition;
    if (irq_enabled() && !irq_in_handler())
        mousedrv_deliver_pending();
}

}  // namespace

void mousedrv_deliver_pending() {
    const uint16_t condition = drv.pending;
    if (!condition || !irq_enabled() || irq_in_handler())
        return;
    drv.pending = 0;
    if (!drv.handler || !(drv.mask & condition))
        return;
    regs16 r;
    r.ax = condition;
    r.bx = drv.buttons;
    r.cx = uint16_t(drv.x);
    r.dx = uint16_t(drv.y);
    r.si = drv.mickey_x;
    r.di = drv.mickey_y;
    irq_enter_handler();
    drv.handler(r);
    irq_leave_handler();
}

void mousedrv_move_to(int x, int y) {
    const int16_t nx = drv.xr.clamp(x), ny = drv.yr.clamp(y);
    if (nx == drv.x && ny == drv.y)
        return;
    // 8 mickeys per 8 pixels across, 16 per 8 pixels down; the counts wrap.
    drv.mickey_x = uint16_t(drv.mickey_x + (nx - drv.x));
    drv.mickey_y = uint16_t(drv.mickey_y + 2 * (ny - drv.y));
    drv.x = nx;
    drv.y = ny;
    event(0x01);
}

void mousedrv_button(mouse_button b, bool down) {
    const uint16_t bit = uint16_t(1u << b);
    if (bool(drv.buttons & bit) == down)
        return;  // no change, no event
    drv.buttons = uint16_t(down ? drv.buttons | bit : drv.buttons & ~bit);
    event(down ? PRESS_BIT[b] : RELEASE_BIT[b]);
}

int mousedrv_x() { return drv.x; }
int mousedrv_y() { return drv.y; }
uint16_t mousedrv_buttons() { return drv.buttons; }
bool mousedrv_has_handler() { return drv.handler != nullptr; }

void int33_mouse(regs16& r) {
    switch (r.ax) {
    case 0x0000:  // reset: also removes the handler
        reset();
        r.ax = 0xFFFF;
        r.bx = 3;
        return;
    case 0x0003:
        r.bx = drv.buttons;
        r.cx = uint16_t(drv.x);
        r.dx = uint16_t(drv.y);
        return;
    case 0x0004:
        drv.x = drv.xr.clamp(int16_t(r.cx));
        drv.y = drv.yr.clamp(int16_t(r.dx));
        return;
    case 0x0007: set_range(drv.xr, drv.x, r.cx, r.dx); return;
    case 0x0008: set_range(drv.yr, drv.y, r.cx, r.dx); return;
    case 0x000C:
        drv.mask = r.cx;
        drv.handler = (r.cx != 0) ? r.esdx_proc : nullptr;
        if (!drv.handler)
            drv.mask = 0;
        return;
    default: machine_fatal("mouse driver: function %04Xh is not emulated", r.ax);
    }
}
