#include "import/pngimport.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "pcx/pcx_disp.h"
#include "import/gamepalette.h"
#include "import/imagecut.h"
#include "platform/regularfile.h"

namespace {

static_assert(TEMPLATE_HEIGHT * IMAGE_LINE_BYTES <= IMAGE_BUFFER_SIZE);

std::string pixel_text(int x, int y) { return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

}  // namespace

bool file_is_png(const char* name)
{
    // Never block on a pipe or a device: only a regular file is looked into.
    int fault = 0;
    std::FILE* f = fopen_regular(name, &fault);
    if (f == nullptr)
        return false;
    uint8_t head[PNG_SIGNATURE_SIZE];
    const bool png = std::fread(head, 1, sizeof head, f) == sizeof head && png_signature(head, sizeof head);
    std::fclose(f);
    return png;
}

std::string png_colour_indices(const png_decoded& image, int width, int height, std::vector<uint8_t>& out)
{
    out.assign(size_t(width) * size_t(height), 0);
    png_rgb palette[GAME_COLOURS];
    const std::string no_palette = game_palette(palette);
    if (!image.indexed && !no_palette.empty())
        return no_palette;
    // changed[png-by-colour]: colours, not indices, where all are the game's
    // Paint programs and netpbm often save an indexed PNG with the colours
    // in an order of their own: when every colour used is one of the game's,
    // the colours count, so the picture looks as it did where it was drawn.
    bool by_colour = image.indexed && no_palette.empty();
    for (int y = 0; by_colour && y < height; ++y)
        for (int x = 0; by_colour && x < width; ++x) {
            const uint8_t i = image.indices[size_t(y) * size_t(image.width) + size_t(x)];
            by_colour = i < image.palette.size() && game_colour_index(palette, image.palette[i]) >= 0;
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t at = size_t(y) * size_t(image.width) + size_t(x);
            int index;
            if (by_colour) {
                // Where the game has two equal colours, an index that already
                // names the right one stays: what was exported comes back.
                const uint8_t i = image.indices[at];
                const png_rgb c = image.palette[i];
                const bool own = i < GAME_COLOURS && palette[i] == c;
                index = own ? i : game_colour_index(palette, c);
            } else if (image.indexed) {
                index = image.indices[at];
                if (index >= GAME_COLOURS)
                    return pixel_text(x, y) + " has colour index " + std::to_string(index) +
                           "; only 0-15 can be used";
            } else {
                const uint8_t* px = &image.rgba[at * 4];
                index = px[3] == 255 ? game_colour_index(palette, {px[0], px[1], px[2]}) : -1;
                if (index < 0) {
                    char colour[16];
                    if (px[3] == 255)
                        std::snprintf(colour, sizeof colour, "#%02x%02x%02x", px[0], px[1], px[2]);
                    else
                        std::snprintf(colour, sizeof colour, "#%02x%02x%02x%02x", px[0], px[1], px[2], px[3]);
                    return pixel_text(x, y) + " has colour " + colour + ", which is not one of the 16 colours";
                }
            }
            out[size_t(y) * size_t(width) + size_t(x)] = uint8_t(index);
        }
    return "";
}

std::string png_to_image_buffer(const char* name)
{
    png_decoded image;
    std::string why = png_read_file(name, image);
    if (!why.empty())
        return why;
    if (image.width < TEMPLATE_WIDTH || image.height < TEMPLATE_HEIGHT)
        return "the image is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
               " pixels; it needs at least " + std::to_string(TEMPLATE_WIDTH) + " x " +
               std::to_string(TEMPLATE_HEIGHT);
    std::vector<uint8_t> indices;
    why = png_colour_indices(image, TEMPLATE_WIDTH, TEMPLATE_HEIGHT, indices);
    if (!why.empty())
        return why;
    // Lines as a 640-pixel-wide 16-colour PCX decodes: plane p of line y at
    // 320 y + 80 p, bit 7 the leftmost pixel. Right of the template all is 0.
    std::memset(image_buffer, 0, size_t(TEMPLATE_HEIGHT) * IMAGE_LINE_BYTES);
    for (int y = 0; y < TEMPLATE_HEIGHT; ++y)
        for (int x = 0; x < TEMPLATE_WIDTH; ++x) {
            const uint8_t c = indices[size_t(y) * TEMPLATE_WIDTH + size_t(x)];
            for (int p = 0; p < 4; ++p)
                if (c >> p & 1)
                    image_buffer[y * IMAGE_LINE_BYTES + p * IMAGE_PLANE_BYTES + x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    return "";
}
