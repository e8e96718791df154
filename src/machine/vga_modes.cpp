// What the video BIOS loads into the adapter when it sets a graphics mode.
#include <cstring>

#include "machine/vga.h"
#include "machine/vga_internal.h"

namespace {

// The EGA's 64 colours: bits 0-2 blue, green, red at two thirds, bits 3-5
// the same at one third.
void ega_colour(int i, uint8_t rgb[3]) {
    auto level = [i](int primary, int secondary) {
        return uint8_t(((i >> primary) & 1) * 42 + ((i >> secondary) & 1) * 21);
    };
    rgb[0] = level(2, 5);
    rgb[1] = level(1, 4);
    rgb[2] = level(0, 3);
}

// Copies only when the value differs, so an unchanged palette is not news.
template <class T>
void set_if_changed(T& dst, const T& src, bool& changed) {
    if (std::memcmp(&dst, &src, sizeof dst) != 0) {
        std::memcpy(&dst, &src, sizeof dst);
        changed = true;
    }
}

}  // namespace

void vga_set_mode_defaults(uint8_t mode, bool clear_memory) {
    vga.video_mode = mode;
    if (mode != 0x12 && mode != 0x10) {
        vga_shown_restart();  // nothing shown from display memory now
        return;
    }
    vga.map_mask = 0x0F;
    vga.set_reset = 0;
    vga.enable_set_reset = 0;
    vga.data_rotate = 0;
    vga.read_map = 0;
    vga.mode = 0;
    vga.color_dont_care = 0x0F;
    vga.bit_mask = 0xFF;

    bool changed = false;
    static const uint8_t palette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                        0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    uint8_t attr[16];
    std::memcpy(attr, palette, sizeof attr);
    set_if_changed(vga.attr_palette, attr, changed);
    set_if_changed(vga.attr_mode, uint8_t(0x01), changed);
    set_if_changed(vga.attr_color_select, uint8_t(0x00), changed);

    uint8_t dac[256][3] = {};
    for (int i = 0; i < 64; ++i)
        ega_colour(i, dac[i]);
    set_if_changed(vga.dac, dac, changed);

    // Cleared at once: looking first for a byte that is not clear costs more
    // than the clear, byte by byte before the program runs at full speed.
    if (clear_memory)
        std::memset(vga.planes, 0, sizeof vga.planes);
    if (changed)
        vga_touch();
    // The shown rows may differ from the last mode's.
    vga_shown_restart();
}

int vga_shown_rows() {
    switch (vga.video_mode) {
    case 0x12: return 480;
    case 0x10: return 350;
    default: return 0;
    }
}
