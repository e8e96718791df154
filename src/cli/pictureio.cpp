/*
 * Turns colour indices into PNG or PCX bytes and puts them on disk. Both picture writers encode
 * the whole image in memory and pass it to write_file_bytes, where a failed write becomes a
 * cli_error with the path and the reason. Scaling and PCX writing take their 16 colours from the
 * caller, so the palette has to be filled in first.
 */
#include "cli/pictureio.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "cli/cropdoc.h"
#include "import/gamepalette.h"
#include "pcx/pcx_write.h"
#include "system/safewrite.h"

bool has_extension(const std::string& name, const char* ext) {
    const size_t n = std::strlen(ext);
    if (name.size() < n)
        return false;
    // Compares the last n characters; the uint8_t casts matter because std::tolower is undefined
    // for negative values.
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(uint8_t(name[name.size() - n + i])) != std::tolower(uint8_t(ext[i])))
            return false;
    return true;
}

void require_png_name(const std::string& out, const char* what) {
    if (!has_extension(out, ".png"))
        throw usage_error(out + ": the " + what + " is written as .png; name it so");
}

void write_file_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string why;
    if (!safe_write_file(path.c_str(), bytes.data(), bytes.size(), &why))
        throw cli_error("cannot write " + path + ": " + why);
}

png_indexed scaled_picture(const std::vector<uint8_t>& px, int w, int h, int scale, const png_rgb (&pal)[16]) {
    png_indexed img;
    img.width = w * scale;
    img.height = h * scale;
    img.palette.assign(pal, pal + 16);
    img.pixels.resize(size_t(img.width) * size_t(img.height));
    // Integer division finds the source pixel: with w 8 and scale 3, output x 5, y 4 reads px[1 *
    // 8 + 1]. scale must be at least 1.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            img.pixels[size_t(y) * size_t(img.width) + size_t(x)] =
                px[size_t(y / scale) * size_t(w) + size_t(x / scale)];
    return img;
}

void load_game_palette(png_rgb (&pal)[16]) {
    const std::string why = game_palette(pal);
    if (!why.empty())
        throw cli_error(why + " (set VORNEL_DATA_DIR to the folder that holds it)");
}

void write_png_file(const std::string& path, const png_indexed& image) { write_file_bytes(path, png_encode(image)); }

void write_pcx_file(const std::string& path, const std::vector<uint8_t>& indices, int width, int height,
                    const png_rgb (&pal)[16]) {
    pcx_pal p[16];
    for (int i = 0; i < 16; ++i)
        p[i] = {pal[i].r, pal[i].g, pal[i].b};
    write_file_bytes(path, pcx_encode16(indices.data(), width, height, p));
}
