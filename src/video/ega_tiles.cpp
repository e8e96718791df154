// Glyphs, tiles, double-size pictures and their half-size read-back, screen
// chunks and plain copies into display memory. Block sources are planar:
// plane 0's rows first, then planes 1, 2 and 3.
#include "video/ega_internal.h"

using namespace ega;

namespace {

constexpr int GLYPH_BYTES = 32;
constexpr int TILE_BYTES = 128;
constexpr int BIGPIC_BYTES = 3584;
constexpr int CHUNK_ROWS = 10;

uint8_t plane_bit(int p) { return uint8_t(1u << p); }

// Opaque copies: one plane enabled at a time, every bit from the data.
void opaque_copy_registers() {
    gc(GC_MODE, 0x00);
    gc(GC_ENABLE_SET_RESET, 0x00);
    bit_mask(0xFF);
}

// The 8 x 8 glyph loops shared by tile8x8 and ceclrmtile8x8: the glyph's
// own bits are the Bit Mask, and what is written is data(read byte, glyph byte).
template <class Data>
void glyph_planes(uint16_t offset, const uint8_t* glyph, Data data) {
    for (int p = 0; p < 4; ++p) {
        map_mask(plane_bit(p));
        uint16_t at = offset;
        for (int r = 0; r < 8; ++r, at = uint16_t(at + ROW_BYTES)) {
            const uint8_t g = *glyph++;
            bit_mask(g);
            const uint8_t got = vga_read(at);
            vga_write(at, data(got, g));
        }
    }
}

// A planar picture of widthbytes x rows per plane at double size, each source
// pixel a 2 x 2 square.
void expand_planes(uint16_t offset, const uint8_t* src, int widthbytes, int rows) {
    opaque_copy_registers();
    for (int p = 0; p < 4; ++p) {
        map_mask(plane_bit(p));
        uint16_t row = offset;
        for (int r = 0; r < rows; ++r, row = uint16_t(row + 2 * ROW_BYTES)) {
            for (int b = 0; b < widthbytes; ++b) {
                const uint8_t s = *src++;
                const uint8_t hi = nibblescaletbl[s >> 4], lo = nibblescaletbl[s & 0x0F];
                const uint16_t at = uint16_t(row + 2 * b);
                vga_write(at, hi);
                vga_write(uint16_t(at + 1), lo);
                vga_write(uint16_t(at + ROW_BYTES), hi);
                vga_write(uint16_t(at + ROW_BYTES + 1), lo);
            }
        }
    }
}

// The double-size pictures test only their top-left corner against the window.
bool corner_in_window(uint16_t x, uint16_t y) {
    const int16_t sx = int16_t(x), sy = int16_t(y);
    return wleft <= sx && sx <= wright && wtop <= sy && sy <= wbottom;
}

// The odd (right-hand) pixels of a byte, bits 6, 4, 2, 0, as a nibble.
uint8_t odd_pixels(uint8_t b) { return uint8_t((b >> 3 & 0x08) | (b >> 2 & 0x04) | (b >> 1 & 0x02) | (b & 0x01)); }

}  // namespace

void tile8x8(uint16_t x, uint16_t y, uint16_t chrnum, const uint8_t* strptr, uint16_t pagx) {
    (void)pagx;  // every caller draws on the shown screen, A000h
    irq_hold hold;
    if (!row_in_table(y))
        return;
    gc(GC_MODE, 0x00);
    gc(GC_DATA_ROTATE, 0x00);
    gc(GC_ENABLE_SET_RESET, 0x00);
    // Each plane takes, under the glyph's bits, what Read Map Select shows.
    glyph_planes(uint16_t(ytable[y] + x), strptr + GLYPH_BYTES * chrnum,
                 [](uint8_t got, uint8_t g) { return uint8_t(got & g); });
}

void ceclrmtile8x8(uint16_t x, uint16_t y, uint16_t chrnum, const uint8_t* strptr, uint16_t pagx, uint8_t color) {
    (void)pagx;
    irq_hold hold;
    const int16_t sx = int16_t(x), sy = int16_t(y);
    const int16_t ex = int16_t(uint16_t(x + 8)), ey = int16_t(uint16_t(y + 8));
    if (!(wleft <= sx && sx <= wright && ex <= wright && wtop <= sy && sy <= wbottom && ey <= wbottom))
        return;
    if (!row_in_table(y))
        return;
    gc(GC_MODE, 0x00);
    gc(GC_DATA_ROTATE, 0x00);
    gc(GC_ENABLE_SET_RESET, 0x0F);
    gc(GC_SET_RESET, color);
    // Set/Reset supplies the colour; the written data does not count.
    glyph_planes(uint16_t(ytable[y] + (x >> 3)), strptr + GLYPH_BYTES * chrnum,
                 [](uint8_t got, uint8_t) { return got; });
}

void tile16x16(uint16_t x, uint16_t y, uint16_t chrnum, const uint8_t* strptr, uint16_t pagx) {
    (void)pagx;
    irq_hold hold;
    if (!row_in_table(y))
        return;
    opaque_copy_registers();
    const uint8_t* src = strptr + TILE_BYTES * chrnum;
    const uint16_t offset = uint16_t(ytable[y] + (x >> 3));
    for (int p = 0; p < 4; ++p) {
        map_mask(plane_bit(p));
        uint16_t row = offset;
        for (int r = 0; r < 16; ++r, row = uint16_t(row + ROW_BYTES)) {
            vga_write(row, *src++);
            vga_write(uint16_t(row + 1), *src++);
        }
    }
}

void exptile16X16(uint16_t x, uint16_t y, uint16_t chrnum, const uint8_t* strptr, uint16_t pagx) {
    (void)pagx;
    irq_hold hold;
    if (!corner_in_window(x, y) || !row_in_table(y))
        return;
    expand_planes(uint16_t(ytable[y] + (x >> 3)), strptr + TILE_BYTES * chrnum, 2, 16);
}

void cetile112X64(uint16_t x, uint16_t y, uint16_t chrnum, const uint8_t* strptr, uint16_t pagx) {
    (void)pagx;
    irq_hold hold;
    read_map(0);
    if (!corner_in_window(x, y) || !row_in_table(y))
        return;
    expand_planes(uint16_t(ytable[y] + (x >> 3)), strptr + BIGPIC_BYTES * chrnum, 14, 64);
}

void readshrinkblock(uint16_t x, uint16_t y, uint16_t xsize, uint16_t ysize, uint8_t* dstbuf) {
    irq_hold hold;
    if (!row_in_table(y))
        return;
    gc(GC_MODE, 0x00);
    const uint16_t s0 = uint16_t(ytable[y] + (x >> 3));
    const int rows = ysize / 2, bytes = xsize / 16;
    for (uint8_t p = 0; p < 4; ++p) {
        read_map(p);
        uint16_t row = s0;
        for (int r = 0; r < rows; ++r, row = uint16_t(row + 2 * ROW_BYTES)) {
            uint16_t s = row;
            for (int b = 0; b < bytes; ++b, s = uint16_t(s + 2)) {
                const uint8_t a = vga_read(s);
                const uint8_t c = vga_read(uint16_t(s + 1));
                *dstbuf++ = uint8_t(odd_pixels(a) << 4 | odd_pixels(c));
            }
        }
    }
    read_map(4);  // plane 0 on a VGA
}

void blit10lines(const uint8_t* dptr, uint16_t dsty) {
    irq_hold hold;
    if (!row_in_table(dsty))
        return;
    opaque_copy_registers();
    uint16_t row = uint16_t(ytable[dsty]);
    for (int r = 0; r < CHUNK_ROWS; ++r, row = uint16_t(row + ROW_BYTES)) {
        for (int p = 0; p < 4; ++p) {
            map_mask(plane_bit(p));
            vga_write_run(row, dptr, ROW_BYTES);
            dptr += ROW_BYTES;
        }
    }
    map_mask(0x0F);
}

void cpyblkramtoega(const uint8_t* srcblk, uint32_t dstptr, uint16_t planesize) {
    irq_hold hold;
    opaque_copy_registers();
    const uint16_t offset = uint16_t(dstptr & 0xFFFF);  // the segment half is not used
    for (int p = 0; p < 4; ++p) {
        map_mask(plane_bit(p));
        vga_write_run(offset, srcblk, planesize);
        srcblk += planesize;
    }
    map_mask(0x0F);
}
