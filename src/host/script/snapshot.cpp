// A snapshot of the screen as an indexed PNG.
#include "host/script/snapshot.h"

#include <vector>

#include "machine/vga.h"
#include "png/png.h"
#include "system/safewrite.h"

namespace {

constexpr int WIDTH = 640;
constexpr int COLOURS = 16;

}  // namespace

reason write_snapshot_png(const std::string& path) {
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
    // As every file the program writes: a failed write leaves no half file.
    std::string why;
    if (!safe_write_file(path.c_str(), file.data(), file.size(), &why))
        return "cannot write " + path + ": " + why;
    return "";
}
