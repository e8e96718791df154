// Telling picture files apart by their first bytes, and each kind's
// decoder behind one call.
#include "import/picturefile.h"

#include <cstring>

#include "import/stbimage.h"
#include "pcx/pcx_decode.h"

namespace {

std::string png_kind(const uint8_t* file, size_t size) {
    uint32_t w = 0, h = 0;
    if (size < 33 || !png_header_sides(file, size, w, h))
        return "a PNG image";
    const std::string sides = std::to_string(w) + " x " + std::to_string(h);
    switch (file[25]) {
    case 0: return "a greyscale PNG, " + sides;
    case 2: return "an RGB PNG, " + sides;
    case 3: return "an indexed PNG, " + sides;
    case 4: return "a greyscale PNG with transparency, " + sides;
    case 6: return "an RGBA PNG, " + sides;
    default: return "a PNG image, " + sides;
    }
}

// Kinds that are known but not read, with why not and what to do instead.
struct refused_kind {
    const char* kind;
    const char* why;
};

bool starts(const std::vector<uint8_t>& f, size_t at, const char* s) {
    const size_t n = std::strlen(s);
    return f.size() >= at + n && std::memcmp(f.data() + at, s, n) == 0;
}

const refused_kind* refused_kind_of(const std::vector<uint8_t>& f) {
    static const refused_kind jpeg = {"a JPEG photo",
                                      "JPEG changes colours slightly as it packs them, so they are never exactly "
                                      "the game's 16; save the picture as PNG in the 16 colours"};
    static const refused_kind tiff = {"a TIFF image", "the import does not read TIFF; save the picture as PNG"};
    static const refused_kind webp = {"a WebP image", "the import does not read WebP; save the picture as PNG"};
    if (f.size() >= 3 && f[0] == 0xFF && f[1] == 0xD8 && f[2] == 0xFF)
        return &jpeg;
    if (starts(f, 0, "II*") || starts(f, 0, "MM"))
        return f.size() >= 4 && (f[2] == '*' || f[3] == '*') ? &tiff : nullptr;
    if (starts(f, 0, "RIFF") && starts(f, 8, "WEBP"))
        return &webp;
    return nullptr;
}

void from_pcx(const pcx_picture& p, png_decoded& out) {
    out.width = p.width;
    out.height = p.height;
    out.rows = p.rows;
    out.indexed = p.indexed;
    out.indices = p.indices;
    for (const pcx_pal& c : p.palette)
        out.palette.push_back({c.red, c.green, c.blue});
    out.rgba = p.rgba;
}

}  // namespace

reason decode_picture(const std::vector<uint8_t>& file, int top_rows, picture_source& out) {
    out = picture_source{};
    const uint8_t* bytes = file.data();
    const size_t size = file.size();
    std::string why;
    // changed[picture-import]: PNG, PCX of every common kind, GIF and BMP
    if (png_signature(bytes, size)) {
        out.kind = png_kind(bytes, size);
        png_decode_stats stats;
        why = png_decode(bytes, size, out.image, top_rows, &stats);
        out.peak_bytes = stats.peak_bytes;
    } else if (gif_signature(bytes, size) || bmp_signature(bytes, size)) {
        out.kind = stb_kind(bytes, size);
        stb_picture p;
        why = stb_decode(bytes, size, p);
        out.peak_bytes = p.peak_bytes;
        out.image.width = p.width;
        out.image.height = out.image.rows = p.height;
        out.image.rgba = std::move(p.rgba);
    } else if (pcx_signature(bytes, size)) {
        out.kind = pcx_kind(bytes, size);
        pcx_picture p;
        why = pcx_decode(bytes, size, p, top_rows);
        from_pcx(p, out.image);
        out.by_index = p.bits == 1 && p.planes == 4;
        out.peak_bytes = p.indices.capacity() + p.rgba.capacity();
    } else if (const refused_kind* r = refused_kind_of(file)) {
        out.kind = r->kind;
        why = r->why;
    } else {
        why = "not a picture the import reads (PNG, PCX, GIF or BMP)";
    }
    if (!why.empty())
        out.image = png_decoded{};
    return why;
}
