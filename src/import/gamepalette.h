// The game's sixteen colours as eight-bit red, green and blue, from the
// palette data file: the colours of every picture we write, and the only
// colours a true-colour picture may use to be imported.
#pragma once
#include <string>

#include "png/png.h"
#include "system/reason.h"

constexpr int GAME_COLOURS = 16;

// Empty on success, else why the palette file could not be read.
reason game_palette(png_rgb (&out)[GAME_COLOURS]);
// The index of an exact palette colour, or -1.
int game_colour_index(const png_rgb (&palette)[GAME_COLOURS], png_rgb c);
