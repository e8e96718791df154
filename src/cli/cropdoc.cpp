#include "cli/cropdoc.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cropdata/cropfields.h"
#include "cropdata/filekind.h"
#include "state/planar.h"
#include "system/regularfile.h"
#include "system/rollback.h"
#include "system/safewrite.h"
#include "system/spelt.h"

namespace {

constexpr size_t MAX_READ = CROPFILE_SIZE + 1;  // one more tells a long file

}  // namespace

cropdoc cropdoc_from_value(const std::string& path, const crop_definition& c) {
    cropdoc doc;
    doc.path = path;
    doc.bytes.resize(CROPFILE_SIZE);
    crop_to_file(c, doc.bytes.data());
    doc.record = c.record;
    std::memcpy(doc.text, c.texts, sizeof doc.text);
    return doc;
}

crop_definition cropdoc_value(const cropdoc& doc) { return crop_from_file(doc.bytes.data(), doc.bytes.size()); }

namespace {

// The file's first bytes (one more than a crop file's, to tell a long one),
// and what it is when it is not a crop file.
// A write into path cut off part way (its writer killed) is undone, and
// said: true when something was said.
bool undo_cut_write(const std::string& path) {
    const std::string said = rollback_recover(path.c_str());
    if (said.empty())
        return false;
    std::fflush(stdout);
    std::fprintf(stderr, "vornel-crp: %s\n", said.c_str());
    return true;
}

std::vector<uint8_t> read_head(const std::string& path, std::string& foreign) {
    int fault = 0;
    std::vector<uint8_t> bytes(MAX_READ);
    size_t n = 0;
    long long size = 0;
    bool read = read_regular(path.c_str(), bytes.data(), bytes.size(), &n, &fault, &size);
    // Read first, so that a file with nothing to undo costs no more than a
    // look for the copy; read again when bytes were put back.
    if (undo_cut_write(path)) {
        bytes.assign(MAX_READ, 0);
        read = read_regular(path.c_str(), bytes.data(), bytes.size(), &n, &fault, &size);
    }
    if (!read)
        throw cli_error("cannot read " + path + ": " + open_fault_text(fault));
    bytes.resize(n);
    foreign = foreign_file_kind(bytes.data(), std::min(n, size_t(CROPFILE_SIZE)), size);
    return bytes;
}

cropdoc decode(const std::string& path, const std::vector<uint8_t>& bytes) {
    return cropdoc_from_value(path, crop_from_file(bytes.data(), bytes.size()));
}

}  // namespace

cropdoc read_cropdoc(const std::string& path) {
    std::string foreign;
    const std::vector<uint8_t> bytes = read_head(path, foreign);
    const size_t n = bytes.size();
    if (n != size_t(CROPFILE_SIZE))
        std::fprintf(
            stderr, "vornel-crp: warning: %s is %s bytes long, a crop file %d; %s\n", path.c_str(),
            (n > size_t(CROPFILE_SIZE) ? "more than " + std::to_string(CROPFILE_SIZE) : std::to_string(n)).c_str(),
            CROPFILE_SIZE, n > size_t(CROPFILE_SIZE) ? "the rest is ignored" : "what is missing is read as 0");
    else if (!foreign.empty())
        std::fprintf(stderr, "vornel-crp: warning: %s is %s, not a crop file\n", spelt(path).c_str(), foreign.c_str());
    return decode(path, bytes);
}

cropdoc read_cropdoc_as_is(const std::string& path, std::string& foreign) {
    return decode(path, read_head(path, foreign));
}

std::string foreign_words(const std::string& foreign) {
    if (!foreign.empty() && foreign[0] >= '0' && foreign[0] <= '9')
        return foreign + " long (a crop file is " + std::to_string(CROPFILE_SIZE) + ")";
    return foreign;
}

void refuse_existing(const std::string& path, bool force, const char* command) {
    struct stat st;
    // stat follows links, so a link to a folder is refused too, and force does not lift this.
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw cli_error(path + " is a folder; " + command + " writes a crop file");
    // lstat looks at the link itself, so a link that leads nowhere still counts as existing.
    if (!force && lstat(path.c_str(), &st) == 0)
        throw cli_error(path + " exists; --force replaces it");
}

// changed[crp-refuses-not-crop]: a target that is not a crop file is refused unless --force
cropdoc read_cropdoc_to_change(const std::string& path, bool force) {
    if (force)
        return read_cropdoc(path);
    std::string foreign;
    const std::vector<uint8_t> bytes = read_head(path, foreign);
    // Refused before decode, so the buffers are still untouched here.
    if (!foreign.empty())
        throw cli_error(path + " is " + foreign + ", not a crop file; --force writes a crop over it");
    return decode(path, bytes);
}

crop_write_turn::crop_write_turn(const std::string& path) : lock_(path.c_str()) {
    if (!lock_.taken())
        throw cli_error("cannot change " + path + ": " + lock_.why());
}

void write_crop_value(const std::string& path, const crop_definition& c) {
    undo_cut_write(path);  // a file made anew by new or import
    uint8_t bytes[CROPFILE_SIZE];
    crop_to_file(c, bytes);
    std::string why;
    if (!safe_write_file(path.c_str(), bytes, sizeof bytes, &why))
        throw cli_error("cannot write " + path + ": " + why);
}

// n must be a valid index of import_template. Pixel (x, y) lands at y * width + x.
std::vector<uint8_t> picture_pixels(const cropdoc& doc, int n) {
    const template_pic& t = import_template[n];
    std::vector<uint8_t> px(size_t(t.width) * size_t(t.height));
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            px[size_t(y) * size_t(t.width) + size_t(x)] = planar_get(&doc.bytes[t.at], t.width, t.height, x, y);
    return px;
}

uint16_t picture_colours(const cropdoc& doc, int n) {
    // A pixel shows colour c where each plane's bit is c's bit: for 64
    // pixels at a time, the planes' words (or their complements) anded
    // together leave the pixels of colour c.
    const template_pic& t = import_template[n];
    // Bytes in one plane, one bit per pixel; the four planes follow each other from t.at, plane k
    // at k * plane.
    const size_t plane = size_t(t.height) * size_t(t.width / 8);
    const uint8_t* pic = &doc.bytes[t.at];
    uint64_t seen[16] = {};
    // The masks of colours c and c | 1 << k share those of c's low k bits:
    // built plane by plane, 28 ands for all sixteen.
    const auto look = [&](const uint64_t(&w)[4], uint64_t valid) {
        // After plane k, m[c] marks the pixels whose low k + 1 bits equal c. A pixel with plane
        // bits 1, 0, 1, 0 goes from m[1] to m[1] to m[5] and stays there: colour 5.
        uint64_t m[16];
        m[0] = valid & ~w[0];
        m[1] = valid & w[0];
        for (int k = 1, n = 2; k < 4; ++k, n *= 2)
            for (int c = 0; c < n; ++c) {
                // m[c + n] has to be taken before m[c] loses the pixels with this bit set.
                m[c + n] = m[c] & w[k];
                m[c] &= ~w[k];
            }
        for (int c = 0; c < 16; ++c)
            seen[c] |= m[c];
    };
    size_t i = 0;
    for (; i + 8 <= plane; i += 8) {
        uint64_t w[4];
        for (int k = 0; k < 4; ++k)
            std::memcpy(&w[k], pic + size_t(k) * plane + i, 8);
        look(w, ~uint64_t(0));
    }
    if (i < plane) {  // the last bytes of a plane not a multiple of 8 long
        uint64_t w[4] = {};
        for (int k = 0; k < 4; ++k)
            std::memcpy(&w[k], pic + size_t(k) * plane + i, plane - i);
        // The unfilled bytes of w are 0 and would count as colour 0, so they are masked out. With
        // 3 bytes left the mask is the low 24 bits; the shift is 56 at most.
        look(w, (uint64_t(1) << (8 * (plane - i))) - 1);
    }
    uint16_t used = 0;
    for (int c = 0; c < 16; ++c)
        if (seen[c])
            used = uint16_t(used | 1u << c);
    return used;
}

void set_value_picture(crop_definition& c, int n, const std::vector<uint8_t>& pixels) {
    // The picture part of the file is the import's cut order, so a picture
    // travels through its place there.
    const template_pic& t = import_template[n];
    uint8_t* pic = reinterpret_cast<uint8_t*>(&c) + t.at;
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            planar_put(pic, t.width, t.height, x, y, pixels[size_t(y) * size_t(t.width) + size_t(x)]);
}

std::string name_bytes(const crop& c) {
    // Only trailing NULs go; one inside the name stays, and a name of nothing but NULs gives an
    // empty string.
    size_t n = sizeof c.cropname;
    while (n > 0 && c.cropname[n - 1] == '\0')
        --n;
    return std::string(c.cropname, n);
}

std::string text_line(const uint8_t* text, int text_index, int line) {
    const croptext& t = CROP_TEXTS[text_index];
    const uint8_t* at = text + t.at + line * t.columns;
    return std::string(reinterpret_cast<const char*>(at), size_t(t.columns));
}

std::string shown_line(const std::string& cells) {
    std::string out = cells;
    for (char& c : out)
        if (uint8_t(c) >= 0x20 && uint8_t(c) < 0x7F && !text_cell_shown(uint8_t(c)))
            c = ' ';
    return out;
}

std::string bytes_to_utf8(const std::string& bytes) {
    std::string out;
    for (char ch : bytes) {
        const uint8_t b = uint8_t(ch);
        if (b < 0x80) {
            out += ch;
        } else {
            // Two bytes carry the value: 0xE9 becomes 0xC3 0xA9.
            out += char(0xC0 | b >> 6);
            out += char(0x80 | (b & 0x3F));
        }
    }
    return out;
}

std::string utf8_to_bytes(const std::string& utf8, const std::string& what) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const uint8_t b = uint8_t(utf8[i]);
        if (b < 0x80) {
            out += char(b);
        } else if ((b == 0xC2 || b == 0xC3) && i + 1 < utf8.size() && (uint8_t(utf8[i + 1]) & 0xC0) == 0x80) {
            // The lead bytes 0xC2 and 0xC3 cover exactly U+0080 to U+00FF: 0xC3 0xA9 gives 0xC0 |
            // 0x29 = 0xE9. Other leads, and a lead without its continuation byte, are refused
            // below.
            out += char((b & 0x03) << 6 | (uint8_t(utf8[i + 1]) & 0x3F));
            ++i;
        } else {
            throw cli_error(what + " holds a character beyond \\u00ff; each character stands for one byte");
        }
    }
    return out;
}

std::string escaped(const std::string& bytes) {
    std::string out;
    for (char ch : bytes) {
        const uint8_t b = uint8_t(ch);
        if (b >= 0x20 && b < 0x7F && b != '\\' && b != '"') {
            out += ch;
        } else if (b == '\\' || b == '"') {
            // The backslash is escaped itself, so a literal \x41 in the data cannot be mistaken
            // for an escaped byte.
            out += '\\';
            out += ch;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            out += hex;
        }
    }
    return out;
}
