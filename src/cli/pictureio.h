// Picture files that vornel-crp writes: indexed PNG and 16-colour PCX in the
// game's palette, each written atomically.
#pragma once
#include <string>

#include "png/png.h"

// The game palette from its data file; throws when it cannot be read.
void load_game_palette(png_rgb (&pal)[16]);
void write_png_file(const std::string& path, const png_indexed& image);
// width x height indices (width a multiple of 8) as a PCX image.
void write_pcx_file(const std::string& path, const std::vector<uint8_t>& indices, int width, int height,
                    const png_rgb (&pal)[16]);
