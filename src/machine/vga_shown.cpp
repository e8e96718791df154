// The identity of the shown picture and the rows changed since the host last
// looked: kept at every change, so that checking the picture costs nothing.
#include <cstring>

#include "machine/vga.h"
#include "machine/vga_internal.h"

namespace vga_shown {
uint64_t memory_hash = 0;
uint32_t shown_bytes = 0;
vga_row_set changed;
}  // namespace vga_shown

namespace {

using namespace vga_shown;

// The registers are few and change seldom (palette loads): their part of the
// hash is computed again on the first look after a change.
bool registers_changed = true;
uint64_t registers_hash = 0;

uint64_t hash_registers() {
    uint8_t regs[16 + 2 + sizeof vga.dac];
    std::memcpy(regs, vga.attr_palette, 16);
    regs[16] = vga.attr_mode;
    regs[17] = vga.attr_color_select;
    std::memcpy(regs + 18, vga.dac, sizeof vga.dac);
    // Keys of their own, above every plane byte's.
    uint64_t h = 0;
    for (unsigned i = 0; i < sizeof regs; ++i)
        h ^= mix(uint64_t(1) << 40 | uint64_t(i) << 8 | regs[i]);
    return h;
}

void all_rows_changed() { changed.add_range(0, vga_shown_rows()); }

}  // namespace

void vga_touch() {
    registers_changed = true;
    all_rows_changed();
}

void vga_shown_restart() {
    shown_bytes = uint32_t(vga_shown_rows()) * 80;
    memory_hash = 0;
    changed.clear();  // rows of the mode before need not exist in this one
    for (unsigned p = 0; p < 4; ++p)
        for (unsigned off = 0; off < shown_bytes; ++off)
            memory_hash ^= cell(p, off, vga.planes[p][off]);
    vga_touch();
}

void vga_rehash() { vga_shown_restart(); }

uint64_t vga_shown_hash() {
    if (registers_changed) {
        registers_hash = hash_registers();
        registers_changed = false;
    }
    return memory_hash ^ registers_hash;
}

vga_row_set vga_take_changed_rows() {
    const vga_row_set r = changed;
    changed.clear();
    return r;
}

void vga_row_set::add_range(int first, int last) {
    if (first < 0)
        first = 0;
    if (last > CAPACITY)
        last = CAPACITY;
    for (int row = first; row < last;) {
        const int bit = row & 63, n = last - row < 64 - bit ? last - row : 64 - bit;
        bits_[row >> 6] |= (n == 64 ? ~uint64_t(0) : ((uint64_t(1) << n) - 1)) << bit;
        row += n;
    }
}

bool vga_row_set::empty() const {
    for (uint64_t w : bits_)
        if (w != 0)
            return false;
    return true;
}

int vga_row_set::count() const {
    int n = 0;
    for (uint64_t w : bits_)
        n += __builtin_popcountll(w);
    return n;
}
