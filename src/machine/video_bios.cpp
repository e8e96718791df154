// The video BIOS, interrupt 10h: mode query and set, palette registers,
// the DAC block and colour paging.
#include "machine/host.h"
#include "machine/services.h"
#include "machine/vga.h"
#include "system/fatal.h"

namespace {

bool is_text_mode(uint8_t mode) { return mode <= 0x03 || mode == 0x07; }

void set_mode(uint8_t al) {
    const uint8_t mode = al & 0x7F;
    const bool keep_memory = al & 0x80;
    if (mode == 0x12 || mode == 0x10)
        vga_set_mode_defaults(mode, !keep_memory);
    else if (is_text_mode(mode))
        vga_set_mode_defaults(mode, false);
    else
        machine_fatal("video BIOS: video mode %02Xh is not emulated", mode);
    if (host_backend* h = host_current())
        h->mode_set(mode);
}

void set_dac_block(const regs16& r) {
    const unsigned first = r.bx, count = r.cx;
    if (first + count > 256)
        machine_fatal("video BIOS: DAC block %u + %u runs past register 255", first, count);
    if (count != 0 && !r.esdx)
        machine_fatal("video BIOS: DAC block without a table");
    const uint8_t* src = static_cast<const uint8_t*>(r.esdx);
    for (unsigned i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)  // the DAC keeps six bits
            vga_set_dac(first + i, unsigned(c), uint8_t(src[i * 3 + c] & 0x3F));
}

void colour_paging(const regs16& r) {
    switch (r.bl()) {
    case 0x00:  // paging mode: BH 0 = four blocks of 64, 1 = sixteen blocks of 16
        vga_set_attr_mode(uint8_t((r.bh() & 1) ? (vga.attr_mode | 0x80) : (vga.attr_mode & 0x7F)));
        return;
    case 0x01:  // select block BH
        if (vga.attr_mode & 0x80)
            vga_set_attr_color_select(uint8_t(r.bh() & 0x0F));
        else
            // changed[colour-block-select]: as the video BIOS does
            // Four blocks of 64: the block goes to bits 2-3; bits 0-1 are
            // cleared, as they would otherwise still page a 16-colour block.
            vga_set_attr_color_select(uint8_t((r.bh() & 0x03) << 2));
        return;
    default: machine_fatal("video BIOS: colour paging BL = %02Xh is not emulated", r.bl());
    }
}

void palette_services(regs16& r) {
    switch (r.al()) {
    case 0x00:  // palette register BL := BH
        if (r.bl() > 0x0F)
            machine_fatal("video BIOS: palette register %02Xh does not exist", r.bl());
        vga_set_attr_palette(r.bl(), uint8_t(r.bh() & 0x3F));
        return;
    case 0x12: set_dac_block(r); return;
    case 0x13: colour_paging(r); return;
    default: machine_fatal("video BIOS: function 10h/%02Xh is not emulated", r.al());
    }
}

}  // namespace

void int10_video(regs16& r) {
    switch (r.ah()) {
    case 0x00: set_mode(r.al()); return;
    case 0x0F:
        r.set_ax(80, vga.video_mode);
        r.bx &= 0x00FF;
        return;
    case 0x10: palette_services(r); return;
    default: machine_fatal("video BIOS: function %02Xh is not emulated (AX = %04Xh)", r.ah(), r.ax);
    }
}
