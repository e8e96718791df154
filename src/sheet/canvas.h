// A strip of an indexed picture that the contact sheet draws into: one
// colour index per pixel, clipped at its edges, with text in the editor's
// own font.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "system/reason.h"

// The editor's font as start-up reads it from its data file: 94 glyphs of
// 32 bytes (four planes of eight rows), glyph n for character code n + 32.
constexpr const char* SHEET_FONT_FILE = "egafont.fnt";
constexpr int FONT_GLYPHS = 94, GLYPH_BYTES = 32, GLYPH_SIDE = 8;
struct sheet_font {
    uint8_t glyphs[FONT_GLYPHS * GLYPH_BYTES];
    // The glyph of a character code, or null where the font has none (the
    // cell then stays as it is, as on the screen).
    const uint8_t* glyph(uint8_t code) const;
};
// Empty on success, else why the font cannot be read.
reason load_sheet_font(sheet_font& font);

struct sheet_canvas {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;

    sheet_canvas(int w, int h, uint8_t background);
    void fill(int x, int y, int w, int h, uint8_t colour);
    void frame(int x, int y, int w, int h, uint8_t colour);
    // A planar picture of w x h pixels, each pixel one pixel here.
    void picture(int x, int y, const uint8_t* planar, int w, int h);
    // One character cell per byte, 8 pixels apart, drawn as the screen's
    // text routine draws it: where a glyph plane has a bit, that plane of
    // the pixel takes the colour's bit. Cells past max_cells are left out.
    void text(int x, int y, const sheet_font& font, std::string_view s, uint8_t colour, int max_cells = 1 << 20);
};
