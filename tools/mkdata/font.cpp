// The font source: for each character a header line "char X" (X the
// character itself, or "space") and eight rows of eight '#' (set) or '.'
// (clear); between glyphs '#' starts a comment. All 94 characters from space to '}' must be there, once each.
#include "mkdata.h"

namespace {

int header_code(const source_file& src, const source_line& line, const std::string& body) {
    std::string rest = body.substr(4);
    size_t b = rest.find_first_not_of(" \t");
    rest = b == std::string::npos ? "" : rest.substr(b);
    if (rest == "space")
        return 32;
    if (rest.size() != 1)
        src.fail(line.number, "a glyph header is \"char X\" with one character, or \"char space\"");
    int code = static_cast<unsigned char>(rest[0]);
    if (code < 33 || code > 125)
        src.fail(line.number, "the font holds the characters from space to '}' only");
    return code;
}

}  // namespace

byte_list build_font(const source_file& src) {
    byte_list font(static_cast<size_t>(GLYPH_COUNT * GLYPH_BYTES), 0);
    bool seen[GLYPH_COUNT] = {};
    size_t i = 0;
    while (i < src.lines.size()) {
        const source_line& line = src.lines[i];
        // Between glyphs a '#' starts a comment; the eight rows under a
        // header are never read as one.
        std::string raw = line.text;
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t'))
            raw.pop_back();
        if (raw.empty() || raw[0] == '#') {
            ++i;
            continue;
        }
        if (raw.rfind("char", 0) != 0 || (raw.size() > 4 && raw[4] != ' ' && raw[4] != '\t'))
            src.fail(line.number, "expected a glyph header \"char X\"");
        int code = header_code(src, line, raw);
        int g = code - 32;
        if (seen[g])
            src.fail(line.number, "the glyph of '" + std::string(1, char(code)) + "' is given twice");
        seen[g] = true;
        ++i;
        for (int r = 0; r < 8; ++r, ++i) {
            if (i >= src.lines.size())
                src.fail(line.number, "the glyph needs eight rows below its header");
            const source_line& row = src.lines[i];
            std::string t = row.text;
            while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
                t.pop_back();
            if (t.size() != 8 || t.find_first_not_of("#.") != std::string::npos)
                src.fail(row.number, "a glyph row is eight characters of '#' (set) and '.' (clear)");
            uint8_t bits = 0;
            for (int x = 0; x < 8; ++x)
                if (t[x] == '#')
                    bits |= static_cast<uint8_t>(0x80 >> x);
            // The same byte in all four planes: one colour over the background.
            for (int p = 0; p < 4; ++p)
                font[static_cast<size_t>(GLYPH_BYTES * g + 8 * p + r)] = bits;
        }
    }
    for (int g = 0; g < GLYPH_COUNT; ++g)
        if (!seen[g]) {
            std::string name = g == 0 ? "space" : std::string(1, char(g + 32));
            src.fail("the glyph of " + name + " is missing");
        }
    return font;
}
