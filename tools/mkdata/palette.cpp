// The palette source: sixteen lines "index red green blue", each level a
// six-bit DAC value 0-63, any order, every index exactly once.
#include "mkdata.h"

// Each colour is stored by its index, not by its place in the source: index 11 fills bytes 33, 34
// and 35 with red, green and blue.
byte_list build_palette(const source_file& src) {
    byte_list pal(PALETTE_BYTES, 0);
    bool seen[16] = {};
    for (const source_line& line : src.lines) {
        std::string body = strip_comment(line.text);
        if (body.empty())
            continue;
        word_list w = split_words(src, line, body);
        if (w.size() != 4)
            src.fail(line.number, "expected \"index red green blue\"");
        // The value indexes both `seen` and `pal`, hence the bounds 0 to 15.
        int index = static_cast<int>(parse_number(src, line.number, w[0], 0, 15, "colour index"));
        if (seen[index])
            src.fail(line.number, "colour " + w[0] + " is given twice");
        seen[index] = true;
        static const char* const level[3] = {"red", "green", "blue"};
        for (int c = 0; c < 3; ++c)
            pal[static_cast<size_t>(3 * index + c)] =
                static_cast<uint8_t>(parse_number(src, line.number, w[1 + c], 0, 63, level[c]));
    }
    // Checked only after the last line, since the colours may come in any order.
    for (int i = 0; i < 16; ++i)
        if (!seen[i])
            src.fail("colour " + std::to_string(i) + " is missing");
    return pal;
}
