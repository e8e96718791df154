#include "host/script/snapshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/vga.h"
#include "png/png.h"

namespace {

constexpr int WIDTH = 640;
constexpr int COLOURS = 16;

}  // namespace

std::string write_snapshot_png(const std::string& path)
{
    const int rows = vga_shown_rows();
    if (rows <= 0)
        return "the screen is in a text mode";
    png_indexed image;
    image.width = WIDTH;
    image.height = rows;
    image.pixels.resize(size_t(rows) * WIDTH);
    vga_render_indices(image.pixels.data(), rows);
    for (int i = 0; i < COLOURS; ++i) {
        const uint32_t rgb = vga_index_rgb(i);
        image.palette.push_back(png_rgb{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
    }
    const std::vector<uint8_t> file = png_encode(image);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return "cannot write " + path + ": " + std::strerror(errno);
    bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    int err = errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok)
        return "cannot write " + path + ": " + std::strerror(err);
    return "";
}
