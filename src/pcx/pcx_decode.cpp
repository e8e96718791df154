// The PCX kinds of pcx_decode.h, from memory. Lines decode as the editor's
// reader decodes them: a run longer than the rest of the line is cut at its
// end, and the next line starts with the next byte.
#include "pcx/pcx_decode.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t HEADER_SIZE = 128;
constexpr size_t EXTPAL_SIZE = 769;  // 0x0C, then 256 RGB entries
constexpr uint8_t EXTPAL_MARK = 0x0C;

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

struct layout {
    int width, height, bits, planes;
    size_t plane_bytes;
};

layout layout_of(const uint8_t* file) {
    pcx_hdr h;
    pcx_header_from_bytes(file, h);
    return {h.xlr - h.xul + 1, h.ylr - h.yul + 1, h.bppixel, h.nplanes, h.bppscan};
}

std::string sides(const layout& l) { return std::to_string(l.width) + " x " + std::to_string(l.height); }

enum class kind { bilevel, sixteen, palette256, rgb, rgba, other };

kind kind_of(const layout& l) {
    if (l.bits == 1 && l.planes == 1)
        return kind::bilevel;
    if (l.bits == 1 && l.planes == 4)
        return kind::sixteen;
    if (l.bits == 8 && l.planes == 1)
        return kind::palette256;
    if (l.bits == 8 && l.planes == 3)
        return kind::rgb;
    if (l.bits == 8 && l.planes == 4)
        return kind::rgba;
    return kind::other;
}

// One line of plane_bytes x planes bytes; false when the data end first.
bool decode_line(const uint8_t*& p, const uint8_t* end, uint8_t* line, size_t len) {
    return pcx_unpack_line([&p, end]() -> int { return p < end ? *p++ : -1; }, line, len);
}

unsigned bit(const uint8_t* plane, int x) { return (plane[x / 8] >> (7 - x % 8)) & 1u; }

std::string decode(const uint8_t* file, size_t size, pcx_picture& out, int top_rows) {
    const layout l = layout_of(file);
    const kind k = kind_of(l);
    if (k == kind::other)
        return "the import does not read this kind of PCX";
    if (file[2] != 1)
        return "not run-length encoded";
    if (l.width <= 0 || l.height <= 0 || l.width > PCX_MAX_SIDE || l.height > PCX_MAX_SIDE)
        return "the image is larger than " + std::to_string(PCX_MAX_SIDE) + " pixels a side, or has no size";
    if (l.plane_bytes * 8 < size_t(l.width) * size_t(l.bits))
        return "the file is damaged (its lines are shorter than the image is wide)";

    const uint8_t* data = file + HEADER_SIZE;
    const uint8_t* end = file + size;
    out.width = l.width;
    out.height = l.height;
    out.bits = l.bits;
    out.planes = l.planes;
    out.indexed = k != kind::rgb && k != kind::rgba;
    if (k == kind::bilevel) {
        // Writers leave the header's palette as they like for these: the
        // two colours are black and white, as every reader shows them.
        out.palette = {{0, 0, 0}, {255, 255, 255}};
    } else if (k == kind::sixteen) {
        for (int i = 0; i < 16; ++i)
            out.palette.push_back({file[16 + 3 * i], file[17 + 3 * i], file[18 + 3 * i]});
    } else if (k == kind::palette256) {
        if (size < HEADER_SIZE + EXTPAL_SIZE || file[size - EXTPAL_SIZE] != EXTPAL_MARK)
            return "the file has no 256-colour palette at its end";
        const uint8_t* pal = file + size - EXTPAL_SIZE + 1;
        for (int i = 0; i < 256; ++i)
            out.palette.push_back({pal[3 * i], pal[3 * i + 1], pal[3 * i + 2]});
        end = file + size - EXTPAL_SIZE;
    }

    const int rows = top_rows > 0 ? std::min(top_rows, l.height) : l.height;
    const size_t len = l.plane_bytes * size_t(l.planes);
    std::vector<uint8_t> line(len);
    const size_t w = size_t(l.width);
    for (int y = 0; y < rows; ++y) {
        if (!decode_line(data, end, line.data(), len))
            return "the file ends early";
        const uint8_t* plane[4];
        for (int p = 0; p < l.planes; ++p)
            plane[p] = line.data() + size_t(p) * l.plane_bytes;
        if (out.indexed) {
            out.indices.resize((size_t(y) + 1) * w);
            uint8_t* row = &out.indices[size_t(y) * w];
            for (int x = 0; x < l.width; ++x) {
                if (k == kind::palette256) {
                    row[x] = plane[0][x];
                } else {
                    unsigned v = 0;
                    for (int p = 0; p < l.planes; ++p)
                        v |= bit(plane[p], x) << p;
                    row[x] = uint8_t(v);
                }
            }
        } else {
            out.rgba.resize((size_t(y) + 1) * w * 4);
            uint8_t* row = &out.rgba[size_t(y) * w * 4];
            for (int x = 0; x < l.width; ++x)
                for (int c = 0; c < 4; ++c)
                    row[4 * x + c] = c < l.planes ? plane[c][x] : 255;
        }
        out.rows = y + 1;
    }
    return "";
}

}  // namespace

void pcx_header_from_bytes(const uint8_t* raw, pcx_hdr& h) {
    h.pcx_id = raw[0];
    h.version = raw[1];
    h.encoding = raw[2];
    h.bppixel = raw[3];
    h.xul = le16(raw + 4);
    h.yul = le16(raw + 6);
    h.xlr = le16(raw + 8);
    h.ylr = le16(raw + 10);
    h.horz_res = le16(raw + 12);
    h.vert_res = le16(raw + 14);
    for (int i = 0; i < 16; ++i) {
        h.palette[i].red = raw[16 + 3 * i];
        h.palette[i].green = raw[17 + 3 * i];
        h.palette[i].blue = raw[18 + 3 * i];
    }
    h.reserved = raw[64];
    h.nplanes = raw[65];
    h.bppscan = le16(raw + 66);
    h.palette_type = le16(raw + 68);
    h.scrn_width = le16(raw + 70);
    h.scrn_height = le16(raw + 72);
    std::memcpy(h.filler, raw + 74, sizeof h.filler);
}

bool pcx_signature(const uint8_t* file, size_t size) {
    // The maker's mark, a version PC Paintbrush used, an encoding byte.
    return size >= HEADER_SIZE && file[0] == 0x0A && (file[1] <= 5 && file[1] != 1) && file[2] <= 1;
}

std::string pcx_kind(const uint8_t* file, size_t) {
    const layout l = layout_of(file);
    switch (kind_of(l)) {
    case kind::bilevel: return "a 1-bit PCX, 2 colours, " + sides(l);
    case kind::sixteen: return "a 16-colour PCX (4 planes of 1 bit), " + sides(l);
    case kind::palette256: return "an 8-bit PCX, 256 colours, " + sides(l);
    case kind::rgb: return "a 24-bit PCX, " + sides(l);
    case kind::rgba: return "a 32-bit PCX (colours and transparency), " + sides(l);
    case kind::other: break;
    }
    return "a PCX of " + std::to_string(l.planes) + (l.planes == 1 ? " plane" : " planes") + " of " +
           std::to_string(l.bits) + (l.bits == 1 ? " bit" : " bits") + ", " + sides(l);
}

reason pcx_decode(const uint8_t* file, size_t size, pcx_picture& out, int top_rows) {
    out = pcx_picture{};
    if (!pcx_signature(file, size))
        return "not a PCX file";
    std::string why = decode(file, size, out, top_rows);
    if (!why.empty())
        out = pcx_picture{};
    return why;
}
