// The identity of the shown picture and the rows changed since the host last
// looked: each change notes its row, and a look hashes the rows noted since
// the last one, so that checking the picture costs next to nothing.
#include <cstring>

#include "machine/vga.h"
#include "machine/vga_internal.h"

namespace vga_shown {
uint32_t shown_bytes = 0;
vga_row_set changed;
vga_row_set stale;
}  // namespace vga_shown

namespace {

using namespace vga_shown;

// The registers are few and change seldom (palette loads): their part of the
// hash is computed again on the first look after a change.
bool registers_changed = true;
uint64_t registers_hash = 0;

// The xor of every shown row's part, and each row's part as last computed.
uint64_t memory_hash = 0;
uint64_t row_hash[vga_row_set::CAPACITY] = {};

// A row's part: its four planes' bytes eight at a time, chained from a key
// of the row's own; 0 for a clear row, so that clear memory adds nothing.
uint64_t hash_row(int row) {
    uint64_t h = mix(uint64_t(2) << 40 | uint64_t(row));
    uint64_t any = 0;
    for (unsigned p = 0; p < 4; ++p) {
        const uint8_t* bytes = vga.planes[p] + row * 80;
        for (unsigned i = 0; i < 80; i += 8) {
            uint64_t word;
            std::memcpy(&word, bytes + i, sizeof word);
            any |= word;
            h = mix(h ^ word);
        }
    }
    return any == 0 ? 0 : h;
}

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
    std::memset(row_hash, 0, sizeof row_hash);
    changed.clear();  // rows of the mode before need not exist in this one
    stale.clear();
    stale.add_range(0, vga_shown_rows());  // hashed on the first look
    vga_touch();
}

void vga_rehash() { vga_shown_restart(); }

uint64_t vga_shown_hash() {
    if (!stale.empty()) {
        stale.for_each_span([](int first, int last) {
            for (int row = first; row < last; ++row) {
                const uint64_t h = hash_row(row);
                memory_hash ^= row_hash[row] ^ h;
                row_hash[row] = h;
            }
        });
        stale.clear();
    }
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
