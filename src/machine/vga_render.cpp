// The picture as the adapter shows it, for the host: the four planes
// combined into colour indices, then through the palette and the DAC.
#include <bit>
#include <cstring>

#include "machine/vga.h"
#include "machine/vga_convert.h"

namespace {

constexpr int WIDTH = 640;
constexpr int BYTES_PER_ROW = WIDTH / 8;

// Pixels are packed one per byte of a 64-bit word, leftmost pixel in the
// lowest byte, and stored as they are: pixel order in memory.
static_assert(std::endian::native == std::endian::little);

// spread[b]: the eight bits of a plane byte as eight bytes of 0 or 1
// (bit 7, the leftmost pixel, in the lowest byte).
struct spread_table {
    uint64_t v[256];
    spread_table() {
        for (int b = 0; b < 256; ++b) {
            v[b] = 0;
            for (int i = 0; i < 8; ++i)
                v[b] |= uint64_t((b >> (7 - i)) & 1) << (8 * i);
        }
    }
};
const spread_table spread;

// Eight pixels' colour indices, one per byte, in pixel order.
inline uint64_t eight_indices(uint16_t offset) {
    return spread.v[vga.planes[0][offset]] | spread.v[vga.planes[1][offset]] << 1 |
           spread.v[vga.planes[2][offset]] << 2 | spread.v[vga.planes[3][offset]] << 3;
}

// Display memory wraps at 64 KiB, as the adapter's address counter does.
inline uint16_t row_offset(int y) { return uint16_t(y * BYTES_PER_ROW); }

}  // namespace

uint32_t vga_index_rgb(int index) {
    const uint8_t pal = vga.attr_palette[index & 0x0F];
    const uint8_t cs = vga.attr_color_select;
    uint8_t dac_index;
    if (vga.attr_mode & 0x80)  // sixteen blocks of 16: bits 7-4 from colour select
        dac_index = uint8_t(((cs & 0x0C) << 4) | ((cs & 0x03) << 4) | (pal & 0x0F));
    else  // four blocks of 64: bits 7-6 from colour select
        dac_index = uint8_t(((cs & 0x0C) << 4) | (pal & 0x3F));
    const uint8_t* c = vga.dac[dac_index];
    return uint32_t(dac_level8(c[0])) << 16 | uint32_t(dac_level8(c[1])) << 8 | dac_level8(c[2]);
}

void vga_render_indices(uint8_t* out, int rows) {
    for (int y = 0; y < rows; ++y) {
        uint16_t off = row_offset(y);
        for (int b = 0; b < BYTES_PER_ROW; ++b, ++off, out += 8) {
            const uint64_t px = eight_indices(off);
            std::memcpy(out, &px, 8);
        }
    }
}

namespace {

uint32_t in_order(uint32_t xrgb, vga_pixel_order order) {
    if (order == vga_pixel_order::xrgb)
        return xrgb;
    // Red in the lowest byte, then green, blue and an opaque alpha.
    return 0xFF000000u | (xrgb & 0xFF) << 16 | (xrgb & 0xFF00) | (xrgb >> 16 & 0xFF);
}

// The tables of the colours last shown, for each pixel order; rebuilt only
// when a colour differs (sixteen lookups tell).
const vga_colour_tables& tables_for(vga_pixel_order order) {
    static vga_colour_tables kept[2];
    static bool built[2] = {false, false};
    const int k = order == vga_pixel_order::xrgb ? 0 : 1;
    uint32_t colour[16];
    for (int i = 0; i < 16; ++i)
        colour[i] = in_order(vga_index_rgb(i), order);
    if (!built[k] || std::memcmp(colour, kept[k].colour, sizeof colour) != 0) {
        vga_colour_tables_build(kept[k], colour);
        built[k] = true;
    }
    return kept[k];
}

}  // namespace

void vga_colour_tables_build(vga_colour_tables& t, const uint32_t colour[16]) {
    std::memcpy(t.colour, colour, sizeof t.colour);
    for (int i = 0; i < 256; ++i) {
        const uint32_t two[2] = {colour[i & 0x0F], colour[i >> 4]};
        std::memcpy(&t.pair[i], two, 8);
    }
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 4; ++k)
            t.byte[k][i] = uint8_t(colour[i] >> (8 * k));  // little-endian: byte k in memory
}

void vga_convert_rows_plain(const vga_colour_tables& t, uint32_t* frame, int first, int last) {
    // Two pixels at a time, through the table of pairs.
    uint32_t* out = frame + size_t(first) * WIDTH;
    for (int y = first; y < last; ++y) {
        uint16_t off = row_offset(y);
        for (int b = 0; b < BYTES_PER_ROW; ++b, ++off, out += 8) {
            const uint64_t px = eight_indices(off);
            // Byte 2k of q is index 2k | index 2k+1 << 4 (indices are below 16).
            const uint64_t q = px | px >> 4;
            const uint64_t p01 = t.pair[q & 0xFF];
            const uint64_t p23 = t.pair[(q >> 16) & 0xFF];
            const uint64_t p45 = t.pair[(q >> 32) & 0xFF];
            const uint64_t p67 = t.pair[(q >> 48) & 0xFF];
            std::memcpy(out + 0, &p01, 8);
            std::memcpy(out + 2, &p23, 8);
            std::memcpy(out + 4, &p45, 8);
            std::memcpy(out + 6, &p67, 8);
        }
    }
}

void vga_render_rows(uint32_t* frame, const vga_row_set& rows, vga_pixel_order order) {
    if (rows.empty())
        return;
    const vga_colour_tables& t = tables_for(order);
    rows.for_each_span([&](int first, int last) {
        if (!vga_convert_rows_wide(t, frame, first, last))
            vga_convert_rows_plain(t, frame, first, last);
    });
}

void vga_render_rgb(uint32_t* out, int rows) { vga_render_rgb_rows(out, 0, rows); }

void vga_render_rgb_rows(uint32_t* frame, int first, int last) {
    vga_row_set rows;
    rows.add_range(first, last);
    vga_render_rows(frame, rows, vga_pixel_order::xrgb);
}
