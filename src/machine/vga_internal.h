// Shared between the adapter's own files only: keeping the identity of the
// shown picture and the set of changed rows up to date.
#pragma once
#include <cstdint>

#include "machine/vga.h"

// A register the picture depends on (attribute palette, colour select, DAC)
// may have changed value; set by the BIOS only.
void vga_touch();
// The video mode changed, or all of memory: the hash is computed afresh.
void vga_shown_restart();

namespace vga_shown {

// Owned by vga_shown.cpp.
extern uint64_t memory_hash;  // xor of cell() over every shown byte of the planes
extern uint32_t shown_bytes;  // of each plane, in the current mode
extern vga_row_set changed;

// A 64-bit finaliser: distinct inputs give unrelated, random-looking keys.
inline uint64_t mix(uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
// The key of a plane byte at an offset holding a value; 0 for a zero byte,
// so that clear memory adds nothing. Replacing a byte replaces its key in
// the xor: O(1) per change.
inline uint64_t cell(unsigned plane, unsigned offset, uint8_t value) {
    return value == 0 ? 0 : mix(uint64_t(plane) << 24 | uint64_t(offset) << 8 | value);
}

// Called for every plane byte that changes value.
inline void byte_changed(unsigned plane, uint16_t offset, uint8_t before, uint8_t after) {
    if (offset >= shown_bytes)
        return;  // off-screen storage: not part of the picture
    memory_hash ^= cell(plane, offset, before) ^ cell(plane, offset, after);
    changed.add(offset / 80);  // below shown_bytes: a shown row
}

}  // namespace vga_shown
