#include "import/pngimport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "import/gamepalette.h"
#include "import/imagecut.h"

namespace {

std::string pixel_text(int x, int y) { return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// #rrggbb, or #rrggbbaa when not opaque.
std::string colour_text(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    char colour[16];
    if (a == 255)
        std::snprintf(colour, sizeof colour, "#%02x%02x%02x", r, g, b);
    else
        std::snprintf(colour, sizeof colour, "#%02x%02x%02x%02x", r, g, b, a);
    return colour;
}

}  // namespace

reason png_colour_indices(const png_decoded& image, int width, int height, std::vector<uint8_t>& out, bool by_index) {
    out.assign(size_t(width) * size_t(height), 0);
    if (by_index && !image.indexed)
        return "it has no colour indices to take (it holds colours, not a palette)";
    png_rgb palette[GAME_COLOURS];
    const std::string no_palette = by_index ? std::string() : game_palette(palette);
    if (!no_palette.empty())
        return no_palette;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t at = size_t(y) * size_t(image.width) + size_t(x);
            int index;
            if (image.indexed) {
                // changed[by-colour]: the colours count, not the palette's order
                const uint8_t i = image.indices[at];
                if (by_index) {
                    if (i >= GAME_COLOURS)
                        return pixel_text(x, y) + " has colour index " + std::to_string(i) + "; only 0-15 can be used";
                    index = i;
                } else if (i >= image.palette.size()) {
                    return pixel_text(x, y) + " has colour index " + std::to_string(i) + ", past the " +
                           std::to_string(image.palette.size()) + " colours of its palette";
                } else {
                    // Where the game has two equal colours, an index that
                    // already names the right one stays: what was exported
                    // comes back.
                    const png_rgb c = image.palette[i];
                    const uint8_t alpha = i < image.palette_alpha.size() ? image.palette_alpha[i] : 255;
                    const bool own = i < GAME_COLOURS && palette[i] == c;
                    index = alpha != 255 ? -1 : own ? i : game_colour_index(palette, c);
                    if (index < 0)
                        return pixel_text(x, y) + " has colour " + colour_text(c.r, c.g, c.b, alpha) +
                               ", which is not one of the 16 colours";
                }
            } else {
                const uint8_t* px = &image.rgba[at * 4];
                index = px[3] == 255 ? game_colour_index(palette, {px[0], px[1], px[2]}) : -1;
                if (index < 0)
                    return pixel_text(x, y) + " has colour " + colour_text(px[0], px[1], px[2], px[3]) +
                           ", which is not one of the 16 colours";
            }
            out[size_t(y) * size_t(width) + size_t(x)] = uint8_t(index);
        }
    return "";
}

palette_order look_at_palette_order(const png_decoded& image, int width, int height) {
    palette_order order;
    png_rgb game[GAME_COLOURS];
    // A picture too small for the import is refused by it, not looked at here.
    if (!image.indexed || image.width < width || image.rows < height ||
        image.indices.size() < size_t(image.width) * size_t(height) || !game_palette(game).empty())
        return order;
    int first_pixel[256];  // where each index is first used, as y * width + x
    std::fill(std::begin(first_pixel), std::end(first_pixel), -1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t i = image.indices[size_t(y) * size_t(image.width) + size_t(x)];
            if (first_pixel[i] >= 0)
                continue;
            first_pixel[i] = y * width + x;
            const png_rgb c = i < image.palette.size() ? image.palette[i] : png_rgb{0, 0, 0};
            order.other_order = order.other_order || i >= GAME_COLOURS || !(game[i] == c);
            if (!order.not_by_colour.empty())
                continue;
            if (i >= image.palette.size() || game_colour_index(game, c) < 0) {
                order.not_by_colour = pixel_text(x, y) + " has colour index " + std::to_string(i) + ", whose colour " +
                                      colour_text(c.r, c.g, c.b, 255) + " is not one of the 16 colours";
                continue;
            }
            for (int j = 0; j < 256; ++j)
                if (j != i && first_pixel[j] >= 0 && j < int(image.palette.size()) && image.palette[size_t(j)] == c)
                    order.not_by_colour = pixel_text(x, y) + " has colour index " + std::to_string(i) +
                                          ", whose colour " + colour_text(c.r, c.g, c.b, 255) + " index " +
                                          std::to_string(j) + " (" +
                                          pixel_text(first_pixel[j] % width, first_pixel[j] / width) +
                                          ") has too; by colour the two would become one";
        }
    return order;
}

reason template_indices(const png_decoded& image, bool by_index, std::vector<uint8_t>& out) {
    if (image.width < TEMPLATE_WIDTH || image.height < TEMPLATE_HEIGHT || image.rows < TEMPLATE_HEIGHT)
        return "it needs at least " + std::to_string(TEMPLATE_WIDTH) + " x " + std::to_string(TEMPLATE_HEIGHT) +
               " pixels";
    return png_colour_indices(image, TEMPLATE_WIDTH, TEMPLATE_HEIGHT, out, by_index);
}
