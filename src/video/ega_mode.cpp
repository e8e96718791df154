// Video mode, palette, keyboard and the screen tables.
#include <cstdio>

#include "machine/regs.h"
#include "video/ega_internal.h"

#ifndef VORNEL_DISPLAY
#define VORNEL_DISPLAY 3
#endif

int8_t display = VORNEL_DISPLAY;

int16_t scrxres, scryres, bytesperline;
int16_t ytable[480];
int16_t bytenum[641];
uint8_t lmask[641], rmask[641], maska[641];

const uint8_t vertmask[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
const uint8_t nibblescaletbl[16] = {0x00, 0x03, 0x0C, 0x0F, 0x30, 0x33, 0x3C, 0x3F,
                                    0xC0, 0xC3, 0xCC, 0xCF, 0xF0, 0xF3, 0xFC, 0xFF};
const uint8_t leftmask[8] = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
const uint8_t rightmask[8] = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};

int16_t wleft, wright, wtop, wbottom;

namespace {

void video_bios(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, const void* esdx = nullptr) {
    regs16 r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.esdx = esdx;
    int86(0x10, r);
}

// AX = 1000h: palette register BL := BH.
void set_palette_register(uint8_t reg, uint8_t value) { video_bios(0x1000, uint16_t(value << 8 | reg)); }

void wait_retrace_bit(bool set) {
    while (((inp(0x3DA) & 0x08) != 0) != set) {
    }
}

// Keyboard BIOS with interrupts off around the call; the BIOS turns them on
// while it works, and we always hand back with them on.
regs16 keyboard_bios(uint8_t function) {
    cli();
    regs16 r;
    r.set_ax(function, 0);
    int86(0x16, r);
    sti();
    return r;
}

}  // namespace

uint16_t setvidmode(uint16_t val) {
    ega::irq_hold hold;
    video_bios(val);
    return val;
}

void setpalette(const uint8_t* ptbl) {
    ega::irq_hold hold;
    // Load the colours at the start of a retrace, so no frame shows half of them.
    wait_retrace_bit(true);
    wait_retrace_bit(false);
    wait_retrace_bit(true);
    video_bios(0x1012, 0, 16, ptbl);
    video_bios(0x1013, 0x0100);  // sixteen blocks of 16 colour registers
    video_bios(0x1013, 0x0001);  // block 0
    for (uint8_t n = 1; n <= 6; ++n)
        set_palette_register(n, n);
}

uint16_t chk_keyboard() {
    const regs16 r = keyboard_bios(0x01);
    return r.zf ? 0 : r.ax;
}

uint16_t get_keyboard() { return keyboard_bios(0x00).ax; }

void initvideovars() {
    ega::irq_hold hold;
    int16_t rows;
    switch (display) {
    case 1: rows = 350; break;
    case 3:
    case 5: rows = 480; break;
    default: std::printf("Error unrecognized video mode in initvideovars\n"); return;
    }
    set_palette_register(5, 0x20);
    scrxres = 640;
    scryres = rows;
    bytesperline = 80;
    for (int x = 0; x < 640; x += 8) {
        for (int j = 0; j < 8; ++j) {
            lmask[x + j] = uint8_t(0xFF >> j);
            rmask[x + j] = uint8_t(0xFF00 >> j);  // the j pixels left of x + j
            maska[x + j] = uint8_t(0x80 >> j);
        }
    }
    for (int y = 0; y < scryres; ++y)
        ytable[y] = int16_t(y * bytesperline);
    for (int x = 0; x <= scrxres; ++x)
        bytenum[x] = int16_t(x >> 3);
}
