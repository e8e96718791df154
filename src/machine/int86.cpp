#include "machine/regs.h"
#include "machine/services.h"
#include "system/fatal.h"

void int86(uint8_t intno, regs16& r) {
    switch (intno) {
    case 0x10: int10_video(r); return;
    case 0x16: int16_keyboard(r); return;
    case 0x33: int33_mouse(r); return;
    default: machine_fatal("interrupt %02Xh is not emulated (AX = %04Xh)", intno, r.ax);
    }
}
