// A plain PNG writer for layout previews and the icon: 8-bit palette image,
// the image data in stored (uncompressed) deflate blocks, so no library is
// needed.
#include <algorithm>
#include <cstdio>

#include "mkdata.h"

namespace {

uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0xFFFFFFFFu) {
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

void put32(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

void chunk(Bytes& out, const char* type, const Bytes& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc32(body.data(), body.size()) ^ 0xFFFFFFFFu);
}

}  // namespace

void write_png(const std::string& path, int w, int h, const std::vector<uint8_t>& pixels, const Bytes& palette,
               int clear) {
    Bytes raw;  // filter byte 0, then one index per pixel
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), pixels.begin() + static_cast<long>(y) * w, pixels.begin() + static_cast<long>(y + 1) * w);
    }
    Bytes z = {0x78, 0x01};
    for (size_t at = 0; at < raw.size();) {
        size_t n = std::min<size_t>(65535, raw.size() - at);
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
        at += n;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);

    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    put32(ihdr, static_cast<uint32_t>(w));
    put32(ihdr, static_cast<uint32_t>(h));
    ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    Bytes plte;
    for (uint8_t v : palette) plte.push_back(dac_to_8bit(v));
    if (clear >= 0) plte.resize(static_cast<size_t>(3 * (clear + 1)), 0);
    chunk(png, "PLTE", plte);
    if (clear >= 0) {
        Bytes trns(static_cast<size_t>(clear + 1), 255);
        trns.back() = 0;
        chunk(png, "tRNS", trns);
    }
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(png.data(), 1, png.size(), f) != png.size() || std::fclose(f) != 0)
        throw SourceError(path + ": cannot be written");
}

void write_preview_png(const std::string& path, const Bytes& chunks, const Bytes& palette) {
    const int W = 640, H = 480;
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int c = 0;
            for (int p = 0; p < 4; ++p)
                if (chunks[static_cast<size_t>(y * 320 + p * 80 + x / 8)] & (0x80 >> (x % 8))) c |= 1 << p;
            pixels.push_back(static_cast<uint8_t>(c));
        }
    write_png(path, W, H, pixels, palette);
}
