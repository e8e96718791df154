#include "system/spelt.h"

#include <unistd.h>
#include <cerrno>
#include <cstdint>

#include <cstdio>
#include <vector>

namespace {

void hex(std::string& out, uint8_t b) {
    char h[5];
    std::snprintf(h, sizeof h, "\\x%02x", b);
    out += h;
}

// The length of the well-formed UTF-8 sequence at s[i] of two bytes or
// more, or 0.
size_t utf8_length(std::string_view s, size_t i) {
    const uint8_t b = uint8_t(s[i]);
    const size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k)
        if ((uint8_t(s[i + k]) & 0xC0) != 0x80)
            return 0;
    const uint8_t b1 = uint8_t(s[i + 1]);
    if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 >= 0xA0) || (b == 0xF0 && b1 < 0x90) || (b == 0xF4 && b1 >= 0x90))
        return 0;  // overlong, a surrogate, or past U+10FFFF
    return n;
}

}  // namespace

std::string spelt(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = uint8_t(text[i]);
        if (b >= 0x20 && b < 0x7F) {
            out += char(b);
            ++i;
            continue;
        }
        const size_t n = b >= 0x80 ? utf8_length(text, i) : 0;
        // U+0080 to U+009F are controls as much as ESC is.
        const bool c1 = n == 2 && b == 0xC2 && uint8_t(text[i + 1]) < 0xA0;
        if (n == 0 || c1) {
            for (size_t k = 0; k < (c1 ? 2 : 1); ++k)
                hex(out, uint8_t(text[i + k]));
            i += c1 ? 2 : 1;
            continue;
        }
        out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

std::string name_in_folder(const char* name) {
#ifdef __EMSCRIPTEN__
    // The page has one folder, the one its file list shows.
    return spelt(name);
#else
    if (name[0] == '/')
        return spelt(name);
    std::vector<char> cwd(4096);
    while (getcwd(cwd.data(), cwd.size()) == nullptr) {
        if (errno != ERANGE || cwd.size() > (size_t(1) << 20))
            return spelt(name) + " in the current folder";
        cwd.resize(cwd.size() * 2);
    }
    return spelt(name) + " in " + spelt(cwd.data());
#endif
}
