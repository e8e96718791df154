// Little-endian 32-bit sizes and numbers, each block its size first; the
// reader checks every size against what is left.
#include "import/picturewire.h"

#include <cstring>

namespace {

class writer {
public:
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    }
    void block(const void* p, size_t n) {
        u32(uint32_t(n));
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    std::vector<uint8_t> out;
};

class reader {
public:
    reader(const uint8_t* b, size_t n) : at_(b), left_(n) {}
    bool u32(uint32_t& v) {
        if (left_ < 4)
            return false;
        v = uint32_t(at_[0]) | uint32_t(at_[1]) << 8 | uint32_t(at_[2]) << 16 | uint32_t(at_[3]) << 24;
        at_ += 4;
        left_ -= 4;
        return true;
    }
    bool i32(int& v) {
        uint32_t u = 0;
        if (!u32(u) || u > 0x7FFFFFFF)
            return false;
        v = int(u);
        return true;
    }
    template <typename T>
    bool block(T& into, size_t unit = 1) {
        uint32_t n = 0;
        if (!u32(n) || n > left_ || n % unit != 0)
            return false;
        into.resize(n / unit);
        if (n != 0)
            std::memcpy(&into[0], at_, n);
        at_ += n;
        left_ -= n;
        return true;
    }
    bool done() const { return left_ == 0; }

private:
    const uint8_t* at_;
    size_t left_;
};

}  // namespace

void picture_keep_top_left(picture_source& s, int width, int height) {
    png_decoded& im = s.image;
    if (im.width < width || im.rows < height)
        return;  // too small: refused as it is
    const size_t unit = im.indexed ? 1 : 4;
    std::vector<uint8_t>& px = im.indexed ? im.indices : im.rgba;
    for (int y = 0; y < height; ++y)
        std::memmove(&px[size_t(y) * size_t(width) * unit], &px[size_t(y) * size_t(im.width) * unit],
                     size_t(width) * unit);
    px.resize(size_t(width) * size_t(height) * unit);
    px.shrink_to_fit();
    im.width = width;
    im.rows = height;
}

std::vector<uint8_t> picture_to_wire(const std::string& fault, const picture_source& s) {
    writer w;
    const png_decoded& im = s.image;
    w.block(fault.data(), fault.size());
    w.block(s.kind.data(), s.kind.size());
    w.u32(s.by_index ? 1 : 0);
    w.u32(uint32_t(s.peak_bytes));
    w.u32(uint32_t(im.width));
    w.u32(uint32_t(im.height));
    w.u32(im.indexed ? 1 : 0);
    w.u32(uint32_t(im.rows));
    w.block(im.indices.data(), im.indices.size());
    w.block(im.palette.data(), im.palette.size() * sizeof(png_rgb));
    w.block(im.palette_alpha.data(), im.palette_alpha.size());
    w.block(im.rgba.data(), im.rgba.size());
    return std::move(w.out);
}

bool picture_from_wire(const uint8_t* bytes, size_t size, std::string& fault, picture_source& out) {
    reader r(bytes, size);
    std::string f;
    picture_source s;
    png_decoded& im = s.image;
    uint32_t by_index = 0, peak = 0, indexed = 0;
    if (!r.block(f) || !r.block(s.kind) || !r.u32(by_index) || !r.u32(peak) || !r.i32(im.width) || !r.i32(im.height) ||
        !r.u32(indexed) || !r.i32(im.rows) || !r.block(im.indices) || !r.block(im.palette, sizeof(png_rgb)) ||
        !r.block(im.palette_alpha) || !r.block(im.rgba) || !r.done() || by_index > 1 || indexed > 1 ||
        im.rows > im.height)
        return false;
    // The pixels the sides say, no more and no fewer: the cut reads them so.
    const uint64_t pixels = uint64_t(im.width) * uint64_t(im.rows);
    if (f.empty() && (indexed ? im.indices.size() != pixels || !im.rgba.empty()
                              : im.rgba.size() != 4 * pixels || !im.indices.empty()))
        return false;
    s.by_index = by_index != 0;
    s.peak_bytes = peak;
    im.indexed = indexed != 0;
    fault = std::move(f);
    out = std::move(s);
    return true;
}
