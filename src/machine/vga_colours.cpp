// The adapter's colour registers as the video BIOS sets them: the attribute
// controller's palette, mode control and colour select, and the DAC. Each
// setter keeps the identity of the shown picture, so no BIOS path can change
// a colour without the hosts seeing it.
#include "machine/vga.h"
#include "machine/vga_internal.h"

namespace {

template <class T>
void set_register(T& reg, T value) {
    if (reg != value) {
        reg = value;
        vga_touch();
    }
}

}  // namespace

void vga_set_attr_palette(unsigned index, uint8_t value) { set_register(vga.attr_palette[index & 0x0F], value); }

void vga_set_attr_mode(uint8_t value) { set_register(vga.attr_mode, value); }

void vga_set_attr_color_select(uint8_t value) { set_register(vga.attr_color_select, value); }

void vga_set_dac(unsigned index, unsigned component, uint8_t value) {
    set_register(vga.dac[index & 0xFF][component % 3], value);
}
