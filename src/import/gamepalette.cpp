/*
 * Reads the palette file's levels into an array the caller owns, and searches such an array for a
 * colour; nothing is kept between calls.
 */
#include "import/gamepalette.h"

#include <cstdio>

#include "machine/vga.h"
#include "system/datafile.h"

namespace {
constexpr const char* PALETTE_FILE = "gralden.pal";
}

reason game_palette(png_rgb (&out)[GAME_COLOURS]) {
    std::FILE* f = datafile_open(PALETTE_FILE);
    if (f == nullptr)
        return std::string("the palette file \"") + PALETTE_FILE + "\" is missing";
    uint8_t levels[GAME_COLOURS * 3];
    const bool whole = std::fread(levels, 1, sizeof levels, f) == sizeof levels;
    // Closed before the length is judged, so the short-file return leaks no handle.
    std::fclose(f);
    if (!whole)
        return std::string("the palette file \"") + PALETTE_FILE + "\" is too short";
    // Three bytes a colour: colour 5 takes levels 15, 16 and 17. A failed read returns earlier and
    // leaves `out` untouched.
    for (int i = 0; i < GAME_COLOURS; ++i)
        out[i] = {dac_level8(levels[3 * i]), dac_level8(levels[3 * i + 1]), dac_level8(levels[3 * i + 2])};
    return "";
}

int game_colour_index(const png_rgb (&palette)[GAME_COLOURS], png_rgb c) {
    // Of duplicate colours the lowest index wins.
    for (int i = 0; i < GAME_COLOURS; ++i)
        if (palette[i] == c)
            return i;
    return -1;
}
