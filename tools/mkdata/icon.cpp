// The icon for menus and file managers: one pixel source drawn twice, as a
// scalable SVG of square runs and as a 64x64 PNG, in the editor's colours.
#include <cstdio>
#include <fstream>

#include "mkdata.h"

namespace {

constexpr int SIDE = 32;      // pixels of the source
constexpr int PNG_SCALE = 2;  // 64x64
constexpr int CLEAR = 16;     // the see-through pixel, '.'

std::string svg_colour(const png_rgb& c) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c.r, c.g, c.b);
    return hex;
}

}  // namespace

void build_icon(const source_file& src, const byte_list& palette, const std::string& outdir) {
    size_t at = 0;
    const std::vector<uint8_t> px = read_hex_picture(src, &at, SIDE, SIDE, CLEAR);
    const std::vector<png_rgb> colours = png_palette(palette);
    for (; at < src.lines.size(); ++at)
        if (!strip_comment(src.lines[at].text).empty())
            src.fail(src.lines[at].number, "the icon has " + std::to_string(SIDE) + " rows; this is one more");

    // One rectangle per run of a colour along a row keeps the file small.
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 32 32\" "
        "shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE;) {
            const uint8_t c = px[size_t(y * SIDE + x)];
            int run = 1;
            while (x + run < SIDE && px[size_t(y * SIDE + x + run)] == c)
                ++run;
            if (c != CLEAR)
                svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
                       std::to_string(run) + "\" height=\"1\" fill=\"" + svg_colour(colours[c]) + "\"/>\n";
            x += run;
        }
    svg += "</svg>\n";
    const std::string svgpath = outdir + "/vornel.svg";
    std::ofstream out(svgpath, std::ios::trunc);
    out << svg;
    out.close();
    if (!out)
        throw source_error(svgpath + ": cannot be written");

    png_indexed png;
    png.width = png.height = SIDE * PNG_SCALE;
    png.pixels.resize(size_t(png.width) * size_t(png.height));
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x)
            png.pixels[size_t(y * png.width + x)] = px[size_t(y / PNG_SCALE * SIDE + x / PNG_SCALE)];
    png.palette = colours;
    png.palette.push_back({0, 0, 0});
    png.transparent = CLEAR;
    write_png(outdir + "/vornel.png", png);
}
