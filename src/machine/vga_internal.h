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
extern uint32_t shown_bytes;  // of each plane, in the current mode
extern vga_row_set changed;   // since the host last took them
extern vga_row_set stale;     // whose part of the hash is computed on the next look

// A 64-bit finaliser: distinct inputs give unrelated, random-looking keys.
inline uint64_t mix(uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Called for every plane byte that changes value: only the row is noted,
// its part of the hash waits for the next look, so a screen drawn byte by
// byte costs one pass over each row it touched.
inline void byte_changed(uint16_t offset) {
    if (offset >= shown_bytes)
        return;                // off-screen storage: not part of the picture
    changed.add(offset / 80);  // below shown_bytes: a shown row
    stale.add(offset / 80);
}

}  // namespace vga_shown
