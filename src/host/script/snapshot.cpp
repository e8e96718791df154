#include "host/script/snapshot.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/vga.h"

namespace {

constexpr int WIDTH = 640;
constexpr int COLOURS = 16;

// libpng reports errors by longjmp; this keeps the message for the caller.
void on_png_error(png_structp png, png_const_charp msg)
{
    auto* err = static_cast<std::string*>(png_get_error_ptr(png));
    *err = msg;
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// Everything libpng touches between setjmp and longjmp lives here, outside
// the function that calls setjmp.
struct png_job {
    FILE* f;
    int rows;
    const std::vector<uint8_t>* pixels;
    png_color palette[COLOURS];
};

bool write_png(png_job& job, std::string& err)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, on_png_error, on_png_warning);
    if (!png) {
        err = "libpng could not start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        err = "libpng could not start";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, job.f);
    png_set_IHDR(png, info, WIDTH, png_uint_32(job.rows), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, job.palette, COLOURS);
    png_write_info(png, info);
    for (int y = 0; y < job.rows; ++y)
        png_write_row(png, job.pixels->data() + size_t(y) * WIDTH);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::string write_snapshot_png(const std::string& path)
{
    const int rows = vga_shown_rows();
    if (rows <= 0)
        return "the screen is in a text mode";
    std::vector<uint8_t> pixels(size_t(rows) * WIDTH);
    vga_render_indices(pixels.data(), rows);

    png_job job{};
    job.rows = rows;
    job.pixels = &pixels;
    for (int i = 0; i < COLOURS; ++i) {
        const uint32_t rgb = vga_index_rgb(i);
        job.palette[i] = png_color{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)};
    }
    job.f = std::fopen(path.c_str(), "wb");
    if (!job.f)
        return "cannot write " + path + ": " + std::strerror(errno);
    std::string err;
    bool ok = write_png(job, err);
    if (std::fclose(job.f) != 0 && ok) {
        ok = false;
        err = std::strerror(errno);
    }
    if (!ok)
        return "cannot write " + path + ": " + err;
    return "";
}
