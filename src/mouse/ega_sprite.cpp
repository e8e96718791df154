// The software mouse cursor: a 16 x 16 two-colour sprite with a
// transparency mask, and the 24 x 16 background saved under it.
#include "mouse/sprite.h"

#include "mouse/mouse.h"
#include "video/ega_internal.h"

using namespace ega;

// Rows are written as mask/image byte pairs, left byte first.
// clang-format off
const cursorshape cursor = {
    32, 2, 16,
    {0xC0, 0x00, 0xE0, 0x00, 0xF0, 0x00, 0xF8, 0x00, 0xFC, 0x00, 0xFE, 0x00, 0xFF, 0x00, 0xFF, 0x80,
     0xFF, 0xC0, 0xFF, 0xE0, 0xFF, 0xE0, 0xFF, 0x00, 0xCF, 0x00, 0x07, 0x80, 0x07, 0x80, 0x03, 0x80},
    {0x00, 0x00, 0x40, 0x00, 0x60, 0x00, 0x70, 0x00, 0x78, 0x00, 0x7C, 0x00, 0x7E, 0x00, 0x7F, 0x00,
     0x7F, 0x80, 0x7F, 0xC0, 0x7C, 0x00, 0x46, 0x00, 0x06, 0x00, 0x03, 0x00, 0x03, 0x00, 0x00, 0x00},
};

const cursorshape pointcursor = {
    32, 2, 16,
    {0xFC, 0x00, 0xFC, 0x00, 0xFC, 0x00, 0xFC, 0x00},
    {0x00, 0x00, 0x78, 0x00, 0x78, 0x00, 0x00, 0x00},
};

const cursorshape fillcursor = {
    32, 2, 16,
    {0xF0, 0x00, 0xF0, 0x00, 0xF8, 0x00, 0x7C, 0x00, 0x3E, 0x00, 0x1F, 0xE0, 0x07, 0xE0, 0x07, 0xE0,
     0x07, 0xE0},
    {0x00, 0x00, 0x60, 0x00, 0x70, 0x00, 0x38, 0x00, 0x1C, 0x00, 0x0E, 0x00, 0x07, 0xC0, 0x03, 0xC0,
     0x03, 0xC0},
};
// clang-format on

const cursorshape* cursorptr = &cursor;

uint8_t undrmousebuf[192];
uint16_t undrmouseptr;
uint16_t svmserplane;

namespace {

constexpr int SPRITE_ROWS = 16;
constexpr int SAVE_BYTES = 3;  // 24 pixels cover the 16-pixel shape at any bit offset

// Called from the handler or with interrupts off: reading the position must
// not open a window.
uint16_t sprite_offset() {
    const uint16_t x = mousex.peek(), y = mousey.peek();
    if (!row_in_table(y))
        return 0xFFFF;
    return uint16_t(ytable[y] + (x >> 3));
}

}  // namespace

void esavemouse() {
    irq_hold hold;
    read_map(0);
    gc(GC_MODE, 0x00);
    const uint16_t at = sprite_offset();
    if (at == 0xFFFF)
        return;
    undrmouseptr = at;
    uint8_t* dst = undrmousebuf;
    for (uint8_t p = 0; p < 4; ++p) {
        svmserplane = regword(GC_READ_MAP, p);
        outpw(GC_PORT, svmserplane);
        uint16_t row = undrmouseptr;
        for (int r = 0; r < SPRITE_ROWS; ++r, row = uint16_t(row + ROW_BYTES))
            for (int b = 0; b < SAVE_BYTES; ++b)
                *dst++ = vga_read(uint16_t(row + b));
    }
    read_map(4);  // plane 0 on a VGA
}

void erestoremse() {
    irq_hold hold;
    gc(GC_MODE, 0x00);
    gc(GC_ENABLE_SET_RESET, 0x00);
    bit_mask(0xFF);
    const uint8_t* src = undrmousebuf;
    for (int p = 0; p < 4; ++p) {
        svmserplane = regword(SEQ_MAP_MASK, uint8_t(1u << p));
        outpw(SEQ_PORT, svmserplane);
        uint16_t row = undrmouseptr;
        for (int r = 0; r < SPRITE_ROWS; ++r, row = uint16_t(row + ROW_BYTES))
            for (int b = 0; b < SAVE_BYTES; ++b)
                vga_write(uint16_t(row + b), *src++);
    }
    map_mask(0x10);  // no plane
}

void bwblitter() {
    irq_hold hold;
    // All four planes take every written bit: 1 is colour 15, 0 colour 0.
    gc(GC_MODE, 0x80);
    gc(GC_ENABLE_SET_RESET, 0x00);
    gc(GC_COLOR_DONT_CARE, 0x00);
    map_mask(0x0F);
    const uint16_t at = sprite_offset();
    if (at == 0xFFFF)
        return;
    const cursorshape& shape = *cursorptr;
    const unsigned s = mousex.peek() & 7;
    uint16_t row = at;
    for (int r = 0; r < SPRITE_ROWS; ++r, row = uint16_t(row + ROW_BYTES)) {
        uint8_t carrymask = 0, carryimage = 0;
        uint16_t byte = row;
        for (int b = 0; b < 2; ++b, ++byte) {
            const uint8_t m = shape.mask[2 * r + b], i = shape.image[2 * r + b];
            bit_mask(uint8_t(m >> s | carrymask));
            const uint8_t data = uint8_t(i >> s | carryimage);
            carrymask = uint8_t(m << (8 - s));
            carryimage = uint8_t(i << (8 - s));
            rmw(byte, data);
        }
        // The bits shifted out of the second byte; an empty mask when s is 0.
        bit_mask(carrymask);
        rmw(byte, carryimage);
    }
}

void selectcursor(const cursorshape& shape) {
    killmouse();
    cursorptr = &shape;
    freemouse();
}
