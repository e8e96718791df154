// Indexed PNG files for mkdata: a preview of a screen layout, for looking at
// it, and the icon.
#include <cstdio>

#include "machine/vga.h"
#include "mkdata.h"

std::vector<png_rgb> png_palette(const byte_list& palette) {
    std::vector<png_rgb> out;
    // A last group of fewer than three bytes is left out.
    for (size_t i = 0; i + 2 < palette.size(); i += 3)
        out.push_back({dac_level8(palette[i]), dac_level8(palette[i + 1]), dac_level8(palette[i + 2])});
    return out;
}

void write_png(const std::string& path, const png_indexed& image) {
    const byte_list png = png_encode(image);
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Buffered bytes may reach the disk only in fclose, so its failure counts as a failed write
    // too.
    if (f && std::fclose(f) != 0)
        ok = false;
    if (!ok)
        throw source_error(path + ": cannot be written");
}

void write_preview_png(const std::string& path, const byte_list& chunks, const byte_list& palette) {
    png_indexed image;
    image.width = 640;
    image.height = 480;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Bit p of the colour comes from plane p; a row is 320 bytes, the four planes' 80
            // bytes one after another. For x = 10 that is byte 1 of each plane's 80, tested with
            // 0x20.
            int c = 0;
            for (int p = 0; p < 4; ++p)
                if (chunks[static_cast<size_t>(y * 320 + p * 80 + x / 8)] & (0x80 >> (x % 8)))
                    c |= 1 << p;
            image.pixels.push_back(static_cast<uint8_t>(c));
        }
    image.palette = png_palette(palette);
    write_png(path, image);
}
