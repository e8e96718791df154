// Plane bytes to a host's pixels, two ways with the same result: a plain
// loop for every machine, and a wide one where the processor has AVX2.
// Shared by the adapter's rendering and the test that holds them equal.
#pragma once
#include <cstdint>

struct vga_colour_tables {
    uint32_t colour[16];              // what each colour index shows, as the host stores it
    uint64_t pair[256];               // colours of a left index lo and a right index hi at [lo | hi << 4]
    alignas(16) uint8_t byte[4][16];  // byte k (in memory order) of each colour
};
void vga_colour_tables_build(vga_colour_tables& t, const uint32_t colour[16]);

// Rows first to last - 1 of the planes into frame, 640 pixels a row.
void vga_convert_rows_plain(const vga_colour_tables& t, uint32_t* frame, int first, int last);
// The same with AVX2; false, and nothing converted, where the processor
// (or the build's target) has none.
bool vga_convert_rows_wide(const vga_colour_tables& t, uint32_t* frame, int first, int last);
