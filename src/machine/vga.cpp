// The VGA adapter: display memory, latches, the Sequencer and Graphics
// Controller registers, and the ports they are reached through.
#include "machine/vga.h"

#include <algorithm>
#include <cstring>

#include "machine/vga_internal.h"
#include "system/fatal.h"

// Power-on state: text mode 3, every plane writable, no bit masked.
// clang-format off
vga_state vga = {
    {}, {},                     // planes, latches
    0, 0x0F,                    // Sequencer index, Map Mask
    0, 0, 0, 0, 0, 0,           // GC index, Set/Reset, Enable Set/Reset, Data Rotate, Read Map, Mode
    0x0F, 0xFF,                 // Color Don't Care, Bit Mask
    {}, 0, 0,                   // attribute palette, mode, colour select
    {},                         // DAC
    0x03, 0,                    // video mode, retrace reads
};
// clang-format on

namespace {

enum : uint8_t { FN_REPLACE = 0, FN_AND = 1, FN_OR = 2, FN_XOR = 3 };

const char* const function_names[4] = {"replace", "AND", "OR", "exclusive-or"};

void seq_data(uint8_t value) {
    switch (vga.seq_index) {
    case 2: vga.map_mask = value; return;
    default: machine_fatal("VGA: Sequencer register %02Xh (value %02Xh) is not emulated", vga.seq_index, value);
    }
}

void gc_data(uint8_t value) {
    switch (vga.gc_index) {
    case 0: vga.set_reset = value; return;
    case 1: vga.enable_set_reset = value; return;
    case 3: vga.data_rotate = value; return;
    case 4: vga.read_map = value; return;
    case 5: vga.mode = value; return;
    case 7: vga.color_dont_care = value; return;
    case 8: vga.bit_mask = value; return;
    default:
        machine_fatal("VGA: Graphics Controller register %02Xh (value %02Xh) is not emulated", vga.gc_index, value);
    }
}

// Kept out of line: the checks in the access paths stay a single test.
[[noreturn, gnu::noinline, gnu::cold]] void refuse_write_mode() {
    const uint8_t wm = vga.mode & 0x03;
    if (wm != 0)
        machine_fatal("VGA: write mode %u (Mode register %02Xh) is not emulated", wm, vga.mode);
    if (vga.mode & 0x70)
        machine_fatal("VGA: Mode register %02Xh (odd/even or shift modes) is not emulated", vga.mode);
    const uint8_t rot = vga.data_rotate & 0x07;
    if (rot != 0)
        machine_fatal("VGA: data rotate count %u (Data Rotate %02Xh) is not emulated", rot, vga.data_rotate);
    const uint8_t fn = (vga.data_rotate >> 3) & 0x03;
    machine_fatal("VGA: function %s (Data Rotate %02Xh) is not emulated", function_names[fn], vga.data_rotate);
}

[[noreturn, gnu::noinline, gnu::cold]] void refuse_read_mode() {
    if (vga.mode & 0x08)
        machine_fatal("VGA: read mode 1 (Mode register %02Xh) is not emulated", vga.mode);
    machine_fatal("VGA: Mode register %02Xh (odd/even addressing) is not emulated", vga.mode);
}

}  // namespace

void outpw(uint16_t port, uint16_t word) {
    const uint8_t index = word & 0xFF, value = word >> 8;
    switch (port) {
    case 0x3C4:
        vga.seq_index = index;
        seq_data(value);
        return;
    case 0x3CE:
        vga.gc_index = index;
        gc_data(value);
        return;
    default: machine_fatal("port %03Xh: word write %04Xh is not emulated", port, word);
    }
}

void outp(uint16_t port, uint8_t value) {
    switch (port) {
    case 0x3C4: vga.seq_index = value; return;
    case 0x3C5: seq_data(value); return;
    case 0x3CE: vga.gc_index = value; return;
    case 0x3CF: gc_data(value); return;
    default: machine_fatal("port %03Xh: write %02Xh is not emulated", port, value);
    }
}

uint8_t inp(uint16_t port) {
    if (port != 0x3DA)
        machine_fatal("port %03Xh: read is not emulated", port);
    // The retrace bit comes and goes with every read, so any wait on it
    // (for set, for clear, for set again) ends at once.
    ++vga.retrace_reads;
    return (vga.retrace_reads & 1) ? 0x08 : 0x00;
}

uint8_t vga_read(uint16_t offset) {
    if (vga.mode & 0x18)
        refuse_read_mode();
    for (int p = 0; p < 4; ++p)
        vga.latch[p] = vga.planes[p][offset];
    return vga.planes[vga.read_map & 0x03][offset];
}

namespace {

// One write of write mode 0, the mode checked by the caller.
inline void write_byte(uint16_t offset, uint8_t value, uint8_t fn) {
    const uint8_t mask = vga.bit_mask;
    for (int p = 0; p < 4; ++p) {
        if (!(vga.map_mask & (1u << p)))
            continue;
        uint8_t n = value;
        if (vga.enable_set_reset & (1u << p))
            n = (vga.set_reset & (1u << p)) ? 0xFF : 0x00;
        if (fn == FN_XOR)
            n ^= vga.latch[p];
        const uint8_t stored = uint8_t((n & mask) | (vga.latch[p] & ~mask));
        uint8_t& cell = vga.planes[p][offset];
        if (cell != stored) {
            vga_shown::byte_changed(offset);
            cell = stored;
        }
    }
}

// Bit 7 of Mode is not a mode bit; the rotate count and the AND and OR
// functions are not emulated.
uint8_t write_function() {
    const uint8_t fn = (vga.data_rotate >> 3) & 0x03;
    if ((vga.mode & 0x73) || (vga.data_rotate & 0x07) || fn == FN_AND || fn == FN_OR)
        refuse_write_mode();
    return fn;
}

}  // namespace

void vga_write(uint16_t offset, uint8_t value) { write_byte(offset, value, write_function()); }

namespace {

// A run that stores its bytes as they are (replace, no set/reset, every bit)
// into each plane of the map mask: compared and copied a row's piece at a
// time, marking the rows it changed.
void store_run(uint16_t offset, const uint8_t* values, size_t count) {
    while (count > 0) {
        // Up to the end of this row, and never across the end of the planes.
        const size_t to_row_end = 80 - offset % 80, to_wrap = 65536 - size_t(offset);
        const size_t n = std::min({count, to_row_end, to_wrap});
        for (int p = 0; p < 4; ++p) {
            if (!(vga.map_mask & (1u << p)))
                continue;
            uint8_t* cells = &vga.planes[p][offset];
            if (std::memcmp(cells, values, n) != 0) {
                std::memcpy(cells, values, n);
                vga_shown::byte_changed(offset);  // one row: the piece ends with it
            }
        }
        offset = uint16_t(offset + n);
        values += n;
        count -= n;
    }
}

}  // namespace

void vga_write_run(uint16_t offset, const uint8_t* values, size_t count) {
    if (count == 0)
        return;
    const uint8_t fn = write_function();
    if (fn == FN_REPLACE && vga.bit_mask == 0xFF && (vga.enable_set_reset & vga.map_mask & 0x0F) == 0) {
        store_run(offset, values, count);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        write_byte(uint16_t(offset + i), values[i], fn);
}
