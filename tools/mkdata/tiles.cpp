// The tile source: "tile N" (N 0 to 9) and sixteen rows of sixteen hex
// digits, one colour index per pixel. Tile 0 is a toggle that is on, tile 1
// one that is off; every tile must be given.
#include "mkdata.h"

byte_list build_tiles(const source_file& src) {
    byte_list out(static_cast<size_t>(TILE_COUNT * TILE_BYTES), 0);
    bool seen[TILE_COUNT] = {};
    size_t i = 0;
    while (i < src.lines.size()) {
        const source_line& line = src.lines[i];
        std::string body = strip_comment(line.text);
        if (body.empty()) {
            ++i;
            continue;
        }
        word_list w = split_words(src, line, body);
        if (w.size() != 2 || w[0] != "tile")
            src.fail(line.number, "expected \"tile N\"");
        int n = static_cast<int>(parse_number(src, line.number, w[1], 0, TILE_COUNT - 1, "tile number"));
        if (seen[n])
            src.fail(line.number, "tile " + w[1] + " is given twice");
        seen[n] = true;
        ++i;
        byte_list planar = pack_planar(read_hex_picture(src, &i, 16, 16), 16, 16);
        std::copy(planar.begin(), planar.end(), out.begin() + TILE_BYTES * n);
    }
    for (int n = 0; n < TILE_COUNT; ++n)
        if (!seen[n])
            src.fail("tile " + std::to_string(n) + " is missing");
    return out;
}
