// The reader refuses what libpng and zlib refuse, side by side with them on
// small hand-made files, and unpacks only as the data proves to be there:
// the top rows of a bomb cost what those rows take, by the reader's count.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "png/inflate.h"
#include "png/png.h"
#include "support/libpng_read.h"

namespace {

using bytes = std::vector<uint8_t>;

void put32(bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}

struct chunk {
    std::string type;
    bytes data;
};

bytes png_of(const std::vector<chunk>& chunks) {
    bytes f = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const chunk& c : chunks) {
        put32(f, uint32_t(c.data.size()));
        bytes typed(c.type.begin(), c.type.end());
        typed.insert(typed.end(), c.data.begin(), c.data.end());
        f.insert(f.end(), typed.begin(), typed.end());
        put32(f, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
    }
    return f;
}

chunk ihdr(uint32_t w, uint32_t h, uint8_t depth, uint8_t colour, uint8_t interlace = 0) {
    bytes d;
    put32(d, w);
    put32(d, h);
    d.insert(d.end(), {depth, colour, 0, 0, interlace});
    return {"IHDR", d};
}

bytes zlib_of(const bytes& raw) {
    uLongf n = compressBound(uLong(raw.size()));
    bytes out(n);
    EXPECT_EQ(compress2(out.data(), &n, raw.data(), uLong(raw.size()), 9), Z_OK);
    out.resize(n);
    return out;
}

// Deflate bits: fields least significant bit first, Huffman codes most
// significant first.
struct bit_writer {
    bytes out;
    uint32_t buf = 0;
    int count = 0;
    void bits(uint32_t v, int n) {
        for (int i = 0; i < n; ++i) {
            buf |= ((v >> i) & 1u) << count;
            if (++count == 8) {
                out.push_back(uint8_t(buf));
                buf = 0;
                count = 0;
            }
        }
    }
    void code(uint32_t c, int n) {
        for (int i = n - 1; i >= 0; --i)
            bits((c >> i) & 1u, 1);
    }
};

// A zlib stream of one dynamic block holding two zero bytes. Its literal
// code gives byte 0 one bit and the end code two; complete adds byte 255
// with two bits, else a bit pattern is left over, which zlib refuses.
bytes two_zeros(bool complete) {
    bit_writer w;
    w.bits(1, 1);   // the last block
    w.bits(2, 2);   // dynamic codes
    w.bits(0, 5);   // 257 literal/length codes
    w.bits(0, 5);   // 1 distance code
    w.bits(14, 4);  // 18 code length code lengths, in the format's order:
    for (int len : {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2})
        w.bits(uint32_t(len), 3);  // 18 gets "0", 1 "10", 2 "11"
    auto zeros = [&](int n) {      // as runs of code 18
        while (n > 0) {
            const int run = std::min(n, 138);
            w.code(0, 1);
            w.bits(uint32_t(run - 11), 7);
            n -= run;
        }
    };
    w.code(2, 2);  // byte 0: length 1
    zeros(complete ? 254 : 255);
    if (complete)
        w.code(3, 2);  // byte 255: length 2
    w.code(3, 2);      // end of block: length 2
    w.code(2, 2);      // the one distance code: one bit, as zlib allows
    // The data: byte 0 is "0", the end code "11" (complete) or "10".
    w.code(0, 1);
    w.code(0, 1);
    w.code(complete ? 3 : 2, 2);
    w.bits(0, 7);
    bytes z = {0x78, 0x01};
    z.insert(z.end(), w.out.begin(), w.out.end());
    const bytes raw(2, 0);
    put32(z, uint32_t(adler32(1, raw.data(), 2)));
    return z;
}

bool zlib_accepts(const bytes& z, bytes& out) {
    out.assign(1 << 16, 0);
    uLongf n = out.size();
    const bool ok = uncompress(out.data(), &n, z.data(), uLong(z.size())) == Z_OK;
    out.resize(ok ? n : 0);
    return ok;
}

TEST(InflateStrict, AnIncompleteCodeIsRefusedAsZlibRefusesIt) {
    for (bool complete : {true, false}) {
        SCOPED_TRACE(complete ? "complete" : "incomplete");
        const bytes z = two_zeros(complete);
        bytes theirs, ours;
        EXPECT_EQ(zlib_accepts(z, theirs), complete);
        EXPECT_EQ(zlib_inflate(z, 100, ours).empty(), complete);
        EXPECT_EQ(ours, theirs);
    }
}

TEST(PngStrict, WhatLibpngRefusesIsRefusedAndWhatItTakesIsTaken) {
    const chunk iend = {"IEND", {}};
    const chunk plte = {"PLTE", {10, 20, 30, 40, 50, 60}};
    const chunk text = {"tEXt", {'a', 0, 'b'}};
    const bytes grey_raw = {0, 7, 0, 9};  // 1 x 2, grey: two rows, no filter
    const bytes grey_z = zlib_of(grey_raw);
    const bytes half1(grey_z.begin(), grey_z.begin() + long(grey_z.size() / 2));
    const bytes half2(grey_z.begin() + long(grey_z.size() / 2), grey_z.end());
    bytes incomplete_z = two_zeros(false), complete_z = two_zeros(true);  // 1 x 1 indexed: 2 bytes
    struct file_case {
        const char* what;
        bytes file;
        bool accepted;
        int see_through = 0;  // pixels of alpha 0, or palette entries below 255
    };
    const chunk key_9 = {"tRNS", {0, 9}};  // the grey image's second pixel
    const chunk half_alpha = {"tRNS", {0x80}};
    const file_case cases[] = {
        {"a plain indexed image", png_of({ihdr(1, 1, 8, 3), plte, {"IDAT", complete_z}, iend}), true},
        {"an incomplete Huffman code", png_of({ihdr(1, 1, 8, 3), plte, {"IDAT", incomplete_z}, iend}), false},
        {"the palette after the image data", png_of({ihdr(1, 1, 8, 3), {"IDAT", complete_z}, plte, iend}), false},
        {"a second palette", png_of({ihdr(1, 1, 8, 3), plte, plte, {"IDAT", complete_z}, iend}), false},
        {"the image data split by another chunk",
         png_of({ihdr(1, 2, 8, 0), {"IDAT", half1}, text, {"IDAT", half2}, iend}), false},
        {"a chunk name that is no name", png_of({ihdr(1, 2, 8, 0), {"tE#t", {1}}, {"IDAT", grey_z}, iend}), false},
        // libpng passes over these, and so do we.
        {"the image data in two chunks", png_of({ihdr(1, 2, 8, 0), {"IDAT", half1}, {"IDAT", half2}, iend}), true},
        {"an unused palette after the data of a true-colour image",
         png_of({ihdr(1, 1, 8, 2), {"IDAT", zlib_of({0, 1, 2, 3})}, plte, iend}), true},
        {"a second palette after the image data", png_of({ihdr(1, 1, 8, 3), plte, {"IDAT", complete_z}, plte, iend}),
         true},
        {"more data chunks after the image's whole stream",
         png_of({ihdr(1, 2, 8, 0), {"IDAT", grey_z}, text, {"IDAT", half2}, iend}), true},
        {"a palette longer than the bit depth indexes, cut to its first two",
         png_of({ihdr(1, 1, 1, 3), {"PLTE", {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {"IDAT", zlib_of({0, 0})}, iend}), true},
        // The transparency chunk as libpng takes it, or passes over it.
        {"a palette entry's alpha", png_of({ihdr(1, 1, 8, 3), plte, half_alpha, {"IDAT", complete_z}, iend}), true, 1},
        {"alpha before the palette", png_of({ihdr(1, 1, 8, 3), half_alpha, plte, {"IDAT", complete_z}, iend}), true},
        {"more alpha than palette entries",
         png_of({ihdr(1, 1, 8, 3), plte, {"tRNS", {1, 2, 3}}, {"IDAT", complete_z}, iend}), true},
        {"a grey see-through value", png_of({ihdr(1, 2, 8, 0), key_9, {"IDAT", grey_z}, iend}), true, 1},
        {"only the first of two", png_of({ihdr(1, 2, 8, 0), key_9, {"tRNS", {0, 7}}, {"IDAT", grey_z}, iend}), true, 1},
        {"a see-through value after the image data", png_of({ihdr(1, 2, 8, 0), {"IDAT", grey_z}, key_9, iend}), true},
        {"a see-through value of the wrong length", png_of({ihdr(1, 2, 8, 0), {"tRNS", {9}}, {"IDAT", grey_z}, iend}),
         true},
        {"an RGB see-through colour",
         png_of({ihdr(1, 1, 8, 2), {"tRNS", {0, 1, 0, 2, 0, 3}}, {"IDAT", zlib_of({0, 1, 2, 3})}, iend}), true, 1},
        {"a 1-bit see-through value, of which only the low bit counts",
         png_of({ihdr(8, 1, 1, 0), {"tRNS", {0xFF, 0x01}}, {"IDAT", zlib_of({0, 0xA0})}, iend}), true, 2},
        {"a 16-bit see-through value",
         png_of({ihdr(2, 1, 16, 0), {"tRNS", {0x12, 0x34}}, {"IDAT", zlib_of({0, 0x12, 0x34, 0x12, 0x35})}, iend}),
         true, 1},
    };
    for (const file_case& c : cases) {
        SCOPED_TRACE(c.what);
        const libpng_side::libpng_result theirs = libpng_side::libpng_decode(c.file.data(), c.file.size());
        EXPECT_EQ(theirs.ok, c.accepted) << "libpng: " << theirs.why;
        png_decoded ours;
        const std::string why = png_decode(c.file, ours);
        EXPECT_EQ(why.empty(), c.accepted) << why;
        if (c.accepted) {
            EXPECT_EQ(ours.indices, theirs.image.indices);
            EXPECT_EQ(ours.rgba, theirs.image.rgba);
            EXPECT_EQ(ours.palette, theirs.image.palette);
            EXPECT_EQ(ours.palette_alpha, theirs.image.palette_alpha);
            int see_through = 0;
            for (size_t a = 3; a < ours.rgba.size(); a += 4)
                see_through += ours.rgba[a] == 0;
            for (uint8_t a : ours.palette_alpha)
                see_through += a < 255;
            EXPECT_EQ(see_through, c.see_through);
        }
    }
}

// An image of zeros, 8192 x 4096 with a palette: 32 MiB of rows from a
// file of some 33 KB.
bytes bomb(bool interlaced) {
    const uint32_t w = 8192, h = 4096;
    size_t raw_size = size_t(h) * (w + 1);
    if (interlaced) {
        raw_size = 0;
        for (auto [x0, y0, dx, dy] : {std::array{0, 0, 8, 8},
                                      {4, 0, 8, 8},
                                      {0, 4, 4, 8},
                                      {2, 0, 4, 4},
                                      {0, 2, 2, 4},
                                      {1, 0, 2, 2},
                                      {0, 1, 1, 2}})
            raw_size += size_t((h - y0 + dy - 1) / dy) * ((w - x0 + dx - 1) / dx + 1);
    }
    return png_of({ihdr(w, h, 8, 3, interlaced ? 1 : 0),
                   {"PLTE", {0, 0, 0}},
                   {"IDAT", zlib_of(bytes(raw_size, 0))},
                   {"IEND", {}}});
}

TEST(PngStrict, TheTopRowsOfABombCostOnlyThoseRows) {
    const bytes file = bomb(false);
    ASSERT_LT(file.size(), 64u << 10);
    png_decoded top;
    png_decode_stats stats;
    ASSERT_EQ(png_decode(file.data(), file.size(), top, 112, &stats), "");
    EXPECT_EQ(top.width, 8192);
    EXPECT_EQ(top.height, 4096);
    EXPECT_EQ(top.rows, 112);
    EXPECT_EQ(top.indices.size(), size_t(8192) * 112);
    EXPECT_LT(stats.peak_bytes, size_t(2) << 20) << "112 rows of 8 KiB, the inflate window and two rows";
    EXPECT_GE(stats.peak_bytes, size_t(8192) * 112) << "the count holds the rows kept";

    // Interlaced, the top rows need the whole stream: refused at this size.
    const bytes interlaced = bomb(true);
    png_decoded inter;
    EXPECT_NE(png_decode(interlaced.data(), interlaced.size(), inter, 112).find("interlaced"), std::string::npos);
}

TEST(PngStrict, AHugeHeaderWithoutDataCostsNothing) {
    // 100 bytes of data where the header says 8192 x 4096.
    const bytes file =
        png_of({ihdr(8192, 4096, 8, 3), {"PLTE", {0, 0, 0}}, {"IDAT", zlib_of(bytes(100, 0))}, {"IEND", {}}});
    ASSERT_LT(file.size(), 200u);
    png_decoded out;
    png_decode_stats stats;
    EXPECT_NE(png_decode(file.data(), file.size(), out, 0, &stats), "");
    EXPECT_LT(stats.peak_bytes, size_t(256) << 10);
}

}  // namespace
