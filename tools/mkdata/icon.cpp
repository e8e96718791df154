// The icon for menus and file managers: one pixel source drawn twice, as a
// scalable SVG of square runs and as a 64x64 PNG, in the editor's colours.
#include <cstdio>
#include <fstream>

#include "mkdata.h"

namespace {

constexpr int SIDE = 32;        // pixels of the source
constexpr int PNG_SCALE = 2;    // 64x64
constexpr int CLEAR = 16;       // the see-through pixel, '.'

std::string svg_colour(const Bytes& palette, int c) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", dac_to_8bit(palette[size_t(3 * c)]),
                  dac_to_8bit(palette[size_t(3 * c + 1)]), dac_to_8bit(palette[size_t(3 * c + 2)]));
    return hex;
}

}  // namespace

void build_icon(const SourceFile& src, const Bytes& palette, const std::string& outdir) {
    size_t at = 0;
    const std::vector<uint8_t> px = read_hex_picture(src, &at, SIDE, SIDE, CLEAR);
    for (; at < src.lines.size(); ++at)
        if (!strip_comment(src.lines[at].text).empty())
            src.fail(src.lines[at].number, "the icon has " + std::to_string(SIDE) + " rows; this is one more");

    // One rectangle per run of a colour along a row keeps the file small.
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 32 32\" "
                      "shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE;) {
            const uint8_t c = px[size_t(y * SIDE + x)];
            int run = 1;
            while (x + run < SIDE && px[size_t(y * SIDE + x + run)] == c) ++run;
            if (c != CLEAR)
                svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
                       std::to_string(run) + "\" height=\"1\" fill=\"" + svg_colour(palette, c) + "\"/>\n";
            x += run;
        }
    svg += "</svg>\n";
    const std::string svgpath = outdir + "/vornel.svg";
    std::ofstream out(svgpath, std::ios::trunc);
    out << svg;
    out.close();
    if (!out) throw SourceError(svgpath + ": cannot be written");

    const int side = SIDE * PNG_SCALE;
    std::vector<uint8_t> big(size_t(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) big[size_t(y * side + x)] = px[size_t(y / PNG_SCALE * SIDE + x / PNG_SCALE)];
    write_png(outdir + "/vornel.png", side, side, big, palette, CLEAR);
}
