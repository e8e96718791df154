// Picture files that vornel-crp writes: indexed PNG and 16-colour PCX in the
// game's palette, each written atomically.
#pragma once
#include <string>

#include "png/png.h"

// Whether a file name ends in `ext` (".png", in lower case), in any case.
bool named_as(const std::string& name, const std::string& ext);
// The game palette from its data file; throws when it cannot be read.
void load_game_palette(png_rgb (&pal)[16]);
void write_png_file(const std::string& path, const png_indexed& image);
// Any file vornel-crp writes, in one step; throws on failure.
void write_file_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
// A w x h picture of colour indices with each pixel as a scale x scale block.
png_indexed scaled_picture(const std::vector<uint8_t>& px, int w, int h, int scale, const png_rgb (&pal)[16]);
// width x height indices (width a multiple of 8) as a PCX image.
void write_pcx_file(const std::string& path, const std::vector<uint8_t>& indices, int width, int height,
                    const png_rgb (&pal)[16]);
