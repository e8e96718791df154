#include "sheet/canvas.h"

#include <algorithm>
#include <cstdio>

#include "state/planar.h"
#include "system/datafile.h"

const uint8_t* sheet_font::glyph(uint8_t code) const {
    if (code < 32 || code >= 32 + FONT_GLYPHS)
        return nullptr;
    return glyphs + size_t(code - 32) * GLYPH_BYTES;
}

reason load_sheet_font(sheet_font& font) {
    std::FILE* f = datafile_open(SHEET_FONT_FILE);
    if (f == nullptr)
        return std::string("the font file \"") + SHEET_FONT_FILE + "\" is missing";
    const size_t got = std::fread(font.glyphs, 1, sizeof font.glyphs, f);
    std::fclose(f);
    if (got != sizeof font.glyphs)
        return std::string("the font file \"") + SHEET_FONT_FILE + "\" is too short: " + std::to_string(got) + " of " +
               std::to_string(sizeof font.glyphs) + " bytes";
    return "";
}

sheet_canvas::sheet_canvas(int w, int h, uint8_t background)
    : width(w), height(h), pixels(size_t(w) * size_t(h), background) {}

void sheet_canvas::fill(int x, int y, int w, int h, uint8_t colour) {
    const int x0 = std::max(x, 0), x1 = std::min(x + w, width);
    for (int r = std::max(y, 0); r < std::min(y + h, height); ++r)
        if (x1 > x0)
            std::fill_n(&pixels[size_t(r) * size_t(width) + size_t(x0)], x1 - x0, colour);
}

void sheet_canvas::frame(int x, int y, int w, int h, uint8_t colour) {
    fill(x, y, w, 1, colour);
    fill(x, y + h - 1, w, 1, colour);
    fill(x, y, 1, h, colour);
    fill(x + w - 1, y, 1, h, colour);
}

void sheet_canvas::picture(int x, int y, const uint8_t* planar, int w, int h) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            fill(x + i, y + j, 1, 1, planar_get(planar, w, h, i, j));
}

void sheet_canvas::text(int x, int y, const sheet_font& font, std::string_view s, uint8_t colour, int max_cells) {
    for (int k = 0; k < int(s.size()) && k < max_cells; ++k) {
        const uint8_t* g = font.glyph(uint8_t(s[size_t(k)]));
        if (g == nullptr)
            continue;
        for (int r = 0; r < GLYPH_SIDE; ++r)
            for (int b = 0; b < GLYPH_SIDE; ++b) {
                const int px = x + GLYPH_SIDE * k + b, py = y + r;
                if (px < 0 || px >= width || py < 0 || py >= height)
                    continue;
                const uint8_t planes = planar_get(g, GLYPH_SIDE, GLYPH_SIDE, b, r);
                uint8_t& p = pixels[size_t(py) * size_t(width) + size_t(px)];
                p = uint8_t((p & ~planes) | (colour & planes));
            }
    }
}
