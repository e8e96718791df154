// mkdata: the fixed data files and the sample crops, built from text sources
// a modder can read and edit.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "png/png.h"
#include "source.h"

using byte_list = std::vector<uint8_t>;

constexpr int PALETTE_BYTES = 48;
constexpr int TILE_COUNT = 10;
constexpr int TILE_BYTES = 128;
constexpr int GLYPH_COUNT = 94;  // codes 32 to 125
constexpr int GLYPH_BYTES = 32;
constexpr int SCREEN_CHUNKS = 48;
constexpr int CHUNK_BYTES = 3200;

// A w x h picture, one colour index per pixel, as the planar layout: four
// planes one after another, rows of w/8 bytes, bit 7 the leftmost pixel.
byte_list pack_planar(const std::vector<uint8_t>& pixels, int w, int h);

// Reads `h` rows of `w` hex digits starting at line index `*at` of `src`
// (blank and comment lines skipped); leaves `*at` on the line after them.
std::vector<uint8_t> read_hex_picture(const source_file& src, size_t* at, int w, int h, int dot = -1);

byte_list build_palette(const source_file& src);  // "index r g b" lines -> 48 bytes
byte_list build_font(const source_file& src);     // 94 glyphs of 8 rows -> 3008 bytes
byte_list build_tiles(const source_file& src);    // ten 16x16 hex tiles -> 1280 bytes
byte_list build_sample(const source_file& src);   // a crop in words -> 5890 bytes

// Draws a screen layout onto the machine's display with the editor's own
// video library; the font and palette are those just built. Returns the
// display as screen chunks (48 x 3200 bytes).
byte_list build_screen(const source_file& src, const byte_list& font, const byte_list& palette);

// The 16 colours of `palette` (48 bytes of DAC levels) as the editor shows them.
std::vector<png_rgb> png_palette(const byte_list& palette);
// The image encoded into the file `path`; a source_error if it cannot be written.
void write_png(const std::string& path, const png_indexed& image);

// A preview of the shown screen as an indexed PNG, for looking at a layout.
void write_preview_png(const std::string& path, const byte_list& chunks, const byte_list& palette);

// The program's icon from its pixel source: OUTDIR/vornel.svg, and
// OUTDIR/vornel.png at 64x64, in the palette's colours.
void build_icon(const source_file& src, const byte_list& palette, const std::string& outdir);
