// Register block for software interrupts, as a DOS compiler's int86() would
// take it: the 16-bit general registers in, the same block out.
#pragma once
#include <cstdint>

struct regs16 {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
    uint16_t es = 0;
    // ES:DX as a far pointer: the colour table of the DAC block call.
    const void* esdx = nullptr;
    // ES:DX as a far procedure: the mouse driver's event handler.
    void (*esdx_proc)(const regs16&) = nullptr;
    bool zf = false;  // zero flag on return

    uint8_t al() const { return ax & 0xFF; }
    uint8_t ah() const { return ax >> 8; }
    uint8_t bl() const { return bx & 0xFF; }
    uint8_t bh() const { return bx >> 8; }
    void set_ax(uint8_t hi, uint8_t lo) { ax = uint16_t(hi << 8 | lo); }
    void set_bx(uint8_t hi, uint8_t lo) { bx = uint16_t(hi << 8 | lo); }
};

// Software interrupt: 10h video BIOS, 16h keyboard BIOS, 33h mouse driver.
// Any other number, or a service the stand-in does not provide, stops the
// program with a message (see fatal.h).
void int86(uint8_t intno, regs16& r);
