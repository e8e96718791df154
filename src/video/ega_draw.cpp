// Pixels, runs and blocks.
#include "video/ega_internal.h"

using namespace ega;

namespace {

// The colour registers for a solid fill through Set/Reset: every write
// colours all four planes with the whole byte.
void solid_fill_registers(uint8_t color) {
    gc(GC_MODE, 0x00);
    gc(GC_ENABLE_SET_RESET, 0x0F);
    bit_mask(0xFF);
    gc(GC_SET_RESET, color);
    map_mask(0x0F);
}

// widthbytes bytes on each of height rows; the data written does not matter.
void fill_bytes(uint16_t offset, int widthbytes, int height) {
    for (int row = 0; row < height; ++row, offset = uint16_t(offset + ROW_BYTES))
        for (int b = 0; b < widthbytes; ++b)
            vga_write(uint16_t(offset + b), 0xFF);
}

}  // namespace

void setpoint(int16_t dstx, int16_t dsty, uint8_t color) {
    irq_hold hold;
    if (dsty < wtop || dsty > wbottom || dstx < wleft || dstx > wright)
        return;
    // The start-up window lets row scryres and column scrxres through; such a
    // point is off the screen (column 640 would land on the next row).
    if (!row_in_table(dsty) || dstx < 0 || dstx >= scrxres)
        return;
    gc(GC_MODE, 0x00);
    gc(GC_ENABLE_SET_RESET, 0x0F);
    gc(GC_SET_RESET, color);
    bit_mask(vertmask[dstx & 7]);
    map_mask(0x0F);
    rmw(uint16_t(ytable[dsty] + (dstx >> 3)), 0xFF);
}

uint16_t readpoint(int16_t dstx, int16_t dsty) {
    irq_hold hold;
    if (!row_in_table(dsty))
        return 0;
    gc(GC_MODE, 0x00);
    const uint16_t offset = uint16_t(ytable[dsty] + (dstx >> 3));
    const uint8_t bit = vertmask[dstx & 7];
    uint16_t colour = 0;
    for (uint8_t p = 0; p < 4; ++p) {
        read_map(p);
        if (vga_read(offset) & bit)
            colour = uint16_t(colour | 1u << p);
    }
    return colour;
}

void enewhline(int16_t x1, int16_t x2, int16_t y, uint8_t color) {
    irq_hold hold;
    if (x2 < wleft || x1 > wright || y < wtop || y >= wbottom)
        return;
    if (x2 > wright)
        x2 = wright;
    if (x1 < wleft)
        x1 = wleft;
    // The masks cover x = 0 to 640; a window reaching outside them draws nothing.
    if (x1 < 0 || x1 > 640 || x2 < 0 || x2 > 640 || !row_in_table(y))
        return;
    map_mask(0x0F);
    gc(GC_MODE, 0x00);
    gc(GC_ENABLE_SET_RESET, 0xFF);
    gc(GC_SET_RESET, color);
    if (x2 < x1) {
        const int16_t t = x1;
        x1 = x2;
        x2 = t;
    }
    const uint8_t left = lmask[x1], right = rmask[x2];
    const int16_t b1 = bytenum[x1], b2 = bytenum[x2];
    const uint16_t addr = uint16_t(ytable[y] + b1);
    if (b1 == b2) {
        bit_mask(uint8_t(left & right));
        rmw(addr, 0xFF);
        return;
    }
    bit_mask(left);
    rmw(addr, 0xFF);
    if (b2 > b1 + 1) {
        bit_mask(0xFF);
        for (int b = 1; b < b2 - b1; ++b)
            vga_write(uint16_t(addr + b), 0xFF);
    }
    bit_mask(right);
    rmw(uint16_t(addr + (b2 - b1)), 0xFF);
}

void eclpclrblk(uint8_t color, int16_t stx, int16_t sty, int16_t lenx, int16_t height, uint16_t pagxx) {
    (void)pagxx;  // every caller draws on the shown screen, A000h
    irq_hold hold;
    // Right and bottom ends in 16 bits, as the window tests see them.
    const int16_t endx = int16_t(uint16_t(stx + lenx));
    const int16_t endy = int16_t(uint16_t(sty + height));
    if (stx >= wright || endx <= wleft || sty >= wbottom || endy <= wtop)
        return;
    const int16_t left = stx > wleft ? stx : wleft;
    const int16_t right = endx < wright ? endx : wright;
    const int16_t top = sty > wtop ? sty : wtop;
    const int16_t bottom = endy < wbottom ? endy : wbottom;
    const int c1 = left >> 3, c2 = right >> 3;
    const int w = c2 - c1, h = bottom - top;
    if (w <= 0 || h <= 0 || !row_in_table(top))
        return;
    solid_fill_registers(color);
    fill_bytes(uint16_t(ytable[top] + c1), w, h);
}

void eclearblk(uint8_t color, int16_t startx, int16_t starty, int16_t lengtx, int16_t height, uint16_t pagxx) {
    (void)pagxx;
    irq_hold hold;
    // changed[draw-off-screen]: a block under a byte wide, or of no height, draws nothing
    if (startx < 0 || lengtx <= 0 || lengtx / 8 == 0)
        return;
    if (height <= 0 || !row_in_table(starty))
        return;
    solid_fill_registers(color);
    fill_bytes(uint16_t(ytable[starty] + (startx >> 3)), lengtx / 8, height);
}

void ehrinvert(int16_t ix, int16_t iy, int16_t height, int16_t lengtx, uint16_t pagx) {
    (void)pagx;
    irq_hold hold;
    const int w = lengtx / 8;
    if (height <= 0 || w <= 0 || !row_in_table(iy))
        return;
    gc(GC_MODE, 0x00);
    gc(GC_ENABLE_SET_RESET, 0x00);
    bit_mask(0xFF);
    gc(GC_DATA_ROTATE, 0x18);  // exclusive-or with the latches
    map_mask(0x0F);
    uint16_t offset = uint16_t(ytable[iy] + (ix >> 3));
    for (int row = 0; row < height; ++row, offset = uint16_t(offset + ROW_BYTES))
        for (int b = 0; b < w; ++b)
            rmw(uint16_t(offset + b), 0xFF);
    gc(GC_DATA_ROTATE, 0x00);
}
