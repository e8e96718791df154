#include "state/planar.h"
#include "mkdata.h"

#include <cctype>

byte_list pack_planar(const std::vector<uint8_t>& pixels, int w, int h) {
    byte_list out(static_cast<size_t>(4 * h * (w / 8)), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            planar_put(out.data(), w, h, x, y, pixels[static_cast<size_t>(y) * w + x]);
    return out;
}

std::vector<uint8_t> read_hex_picture(const source_file& src, size_t* at, int w, int h, int dot) {
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(w) * h);
    int rows = 0;
    int lastline = src.lines.empty() ? 0 : src.lines.back().number;
    while (rows < h) {
        if (*at >= src.lines.size())
            src.fail(lastline, "the picture ends after " + std::to_string(rows) + " of " + std::to_string(h) + " rows");
        const source_line& line = src.lines[*at];
        std::string body = strip_comment(line.text);
        if (body.empty()) {
            ++*at;
            continue;
        }
        if (!std::isxdigit(static_cast<unsigned char>(body[0])) && body[0] != '.')
            src.fail(line.number,
                     "the picture ends after " + std::to_string(rows) + " of " + std::to_string(h) + " rows");
        std::vector<uint8_t> row = parse_hex_row(src, line, w, dot);
        pixels.insert(pixels.end(), row.begin(), row.end());
        ++rows;
        ++*at;
    }
    return pixels;
}
