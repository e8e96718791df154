// libpng's reading of a PNG in memory, in the form our reader gives
// (indices, palette and the palette's alpha, or 8-bit RGBA with the
// see-through colour at alpha 0), for the tests and the fuzz target that
// hold the two side by side.
//
// libpng runs with a 32 KiB inflate window whatever the stream's header
// says (as our reader does), and counts as refusing where it only warns
// about the image data or a checksum; its warnings about ancillary parts,
// which our reader passes over, and about indices past the palette count
// for nothing.
#pragma once
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "png/png.h"

namespace libpng_side {

struct source {
    const uint8_t* data;
    size_t size, at;
    bool data_warning;
    std::string why;
};

inline void read_fn(png_structp png, png_bytep out, size_t n) {
    auto* s = static_cast<source*>(png_get_io_ptr(png));
    if (n > s->size - s->at)
        png_error(png, "read past the end");
    std::memcpy(out, s->data + s->at, n);
    s->at += n;
}

inline void error_fn(png_structp png, png_const_charp msg) {
    static_cast<source*>(png_get_error_ptr(png))->why = msg;
    png_longjmp(png, 1);
}

inline void warn_fn(png_structp png, png_const_charp msg) {
    auto* s = static_cast<source*>(png_get_error_ptr(png));
    const std::string m = msg;
    if (std::getenv("FUZZ_SHOW_WARNINGS") != nullptr)
        std::fprintf(stderr, "libpng warns: %s\n", msg);
    // An index past the palette is a pixel's fault, not the data's: the
    // image reads, and the import names that pixel.
    if (m.find("palette index") != std::string::npos)
        return;
    for (const char* about : {"IDAT", "CRC", "image data", "compressed data"})
        if (m.find(about) != std::string::npos) {
            s->data_warning = true;
            s->why = m;
        }
}

struct libpng_result {
    bool ok = false;
    std::string why;
    png_decoded image;
};

// Pixels as our reader gives them: indices, or 8-bit RGBA.
inline libpng_result libpng_decode(const uint8_t* data, size_t size) {
    libpng_result r;
    source src{data, size, 0, false, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, error_fn, warn_fn);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        r.image = png_decoded{};
        r.why = src.why;
        return r;
    }
    png_set_read_fn(png, &src, read_fn);
    png_set_option(png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const int colour = png_get_color_type(png, info);
    png_decoded& img = r.image;
    img.width = int(w);
    img.height = img.rows = int(h);
    img.indexed = colour == PNG_COLOR_TYPE_PALETTE;
    if (img.indexed) {
        png_colorp pal = nullptr;
        int n = 0;
        png_get_PLTE(png, info, &pal, &n);
        for (int i = 0; i < n; ++i)
            img.palette.push_back({pal[i].red, pal[i].green, pal[i].blue});
        png_bytep alpha = nullptr;
        int alphas = 0;
        if (png_get_tRNS(png, info, &alpha, &alphas, nullptr) != 0 && alpha != nullptr)
            img.palette_alpha.assign(alpha, alpha + alphas);
        png_set_packing(png);
    } else {
        png_set_tRNS_to_alpha(png);  // the see-through colour, as our reader gives it
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    std::vector<uint8_t>& px = img.indexed ? img.indices : img.rgba;
    const size_t per = img.indexed ? 1 : 4;
    if (png_get_rowbytes(png, info) != size_t(w) * per)
        std::abort();
    px.assign(size_t(w) * h * per, 0);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = px.data() + size_t(y) * w * per;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    r.ok = !src.data_warning;
    r.why = src.why;
    return r;
}

}  // namespace libpng_side
