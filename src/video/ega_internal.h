// Shared by the library's own files: register access in the adapter's
// one-word form, the interrupt hold-off, and the row-offset lookup.
#pragma once
#include <cstdint>

#include "machine/irq.h"
#include "machine/vga.h"
#include "video/ega.h"

namespace ega {

// Sequencer and Graphics Controller register indices.
enum : uint8_t {
    SEQ_MAP_MASK = 2,
    GC_SET_RESET = 0,
    GC_ENABLE_SET_RESET = 1,
    GC_DATA_ROTATE = 3,
    GC_READ_MAP = 4,
    GC_MODE = 5,
    GC_COLOR_DONT_CARE = 7,
    GC_BIT_MASK = 8,
};

constexpr uint16_t SEQ_PORT = 0x3C4;
constexpr uint16_t GC_PORT = 0x3CE;
constexpr uint16_t ROW_BYTES = 80;  // the row step every routine uses

// The word that selects a register and sets it in one port write.
constexpr uint16_t regword(uint8_t index, uint8_t value) { return uint16_t(index | value << 8); }

inline void seq(uint8_t index, uint8_t value) { outpw(SEQ_PORT, regword(index, value)); }
inline void gc(uint8_t index, uint8_t value) { outpw(GC_PORT, regword(index, value)); }

inline void map_mask(uint8_t planes) { seq(SEQ_MAP_MASK, planes); }
inline void bit_mask(uint8_t bits) { gc(GC_BIT_MASK, bits); }
inline void read_map(uint8_t plane) { gc(GC_READ_MAP, plane); }

// Read then write, so the latches keep what lies outside the Bit Mask.
inline void rmw(uint16_t offset, uint8_t value) {
    (void)vga_read(offset);
    vga_write(offset, value);
}

// Holds the cursor off for a routine's whole run: interrupts stay disabled
// and are given back as they were found, so the only window a routine can
// open is at its return. The window may end the program (the host throws),
// hence the throwing destructor.
class irq_hold {
public:
    irq_hold() : was_(irq_enabled()) { cli(); }
    ~irq_hold() noexcept(false) {
        if (was_)
            sti();
    }
    irq_hold(const irq_hold&) = delete;
    irq_hold& operator=(const irq_hold&) = delete;

private:
    bool was_;
};

// changed[draw-off-screen]: off-screen rows draw nothing
// Rows the tables describe. A starting row outside them would index past
// ytable; such a call draws or reads nothing.
inline bool row_in_table(int y) { return y >= 0 && y < scryres && y < 480; }

}  // namespace ega
