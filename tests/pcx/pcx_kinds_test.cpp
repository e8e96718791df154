// PCX files of every kind the import reads, decoded from memory to the
// pixels they were made from; the top rows alone when asked, and a reason
// for what cannot be read.
#include <gtest/gtest.h>

#include <random>

#include "pcx/pcx_decode.h"
#include "pcx/pcx_fixture.h"

namespace {

// Random pixels of a kind, and the file that holds them: one line of every
// plane after another, run-length encoded per line.
struct made {
    std::vector<uint8_t> file;
    std::vector<uint8_t> indices;  // the pixels, when indexed
    std::vector<uint8_t> rgba;     // when not
};

made make_pcx(int bits, int planes, int w, int h, unsigned seed) {
    pcx_desc d;
    d.bppixel = uint8_t(bits);
    d.nplanes = uint8_t(planes);
    d.xlr = uint16_t(w - 1);
    d.ylr = uint16_t(h - 1);
    const size_t plane_bytes = (size_t(w) * size_t(bits) + 15) / 16 * 2;  // even, as writers make it
    d.bppscan = uint16_t(plane_bytes);
    made m{pcx_header_bytes(d), {}, {}};
    std::mt19937 rng(seed);
    const bool indexed = bits == 1 || planes == 1;
    for (int y = 0; y < h; ++y) {
        std::vector<uint8_t> line(plane_bytes * size_t(planes), 0);
        for (int x = 0; x < w; ++x) {
            // Runs and noise, so that the encoding has both.
            const unsigned v = rng() % 3 == 0 ? rng() : unsigned(x / 7);
            if (indexed) {
                const uint8_t c = uint8_t(bits == 8 ? v & 0xFF : v & ((1u << planes) - 1));
                m.indices.push_back(c);
                for (int p = 0; p < planes; ++p) {
                    if (bits == 8)
                        line[size_t(x)] = c;
                    else if (c >> p & 1)
                        line[size_t(p) * plane_bytes + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
                }
            } else {
                for (int c = 0; c < 4; ++c) {
                    const uint8_t s = c < planes ? uint8_t(v >> (8 * c)) : 255;
                    m.rgba.push_back(s);
                    if (c < planes)
                        line[size_t(c) * plane_bytes + size_t(x)] = s;
                }
            }
        }
        append_rle(m.file, line.data(), line.size());
    }
    if (bits == 8 && planes == 1) {
        m.file.push_back(0x0C);
        for (int i = 0; i < 256; ++i)
            m.file.insert(m.file.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
    }
    return m;
}

TEST(PcxDecode, EveryKindGivesBackItsPixelsAndSaysWhatItIs) {
    struct kind {
        int bits, planes;
        const char* is;
    };
    for (const kind& k :
         {kind{1, 1, "a 1-bit PCX, 2 colours, 133 x 41"}, kind{1, 4, "a 16-colour PCX (4 planes of 1 bit), 133 x 41"},
          kind{8, 1, "an 8-bit PCX, 256 colours, 133 x 41"}, kind{8, 3, "a 24-bit PCX, 133 x 41"},
          kind{8, 4, "a 32-bit PCX (colours and transparency), 133 x 41"}}) {
        SCOPED_TRACE(k.is);
        const made m = make_pcx(k.bits, k.planes, 133, 41, unsigned(k.bits * 10 + k.planes));
        EXPECT_EQ(pcx_kind(m.file.data(), m.file.size()), k.is);
        pcx_picture p;
        ASSERT_EQ(pcx_decode(m.file.data(), m.file.size(), p), "");
        EXPECT_EQ(p.width, 133);
        EXPECT_EQ(p.height, 41);
        EXPECT_EQ(p.rows, 41);
        EXPECT_EQ(p.indices, m.indices);
        EXPECT_EQ(p.rgba, m.rgba);
        if (k.bits == 8 && k.planes == 1) {
            ASSERT_EQ(p.palette.size(), 256u);
            EXPECT_EQ(p.palette[200].red, 200);
            EXPECT_EQ(p.palette[200].green, 55);
        }
        if (k.bits == 1 && k.planes == 1) {
            EXPECT_EQ(p.palette[1].red, 255) << "black and white, whatever the header's palette";
        }
    }
}

TEST(PcxDecode, TheTopRowsNeedOnlyTheirData) {
    const made m = make_pcx(8, 3, 200, 300, 5);
    // The file cut off well past row 112 but long before row 300.
    const std::vector<uint8_t> cut(m.file.begin(), m.file.begin() + long(m.file.size() / 2));
    pcx_picture p;
    EXPECT_EQ(pcx_decode(cut.data(), cut.size(), p), "the file ends early");
    ASSERT_EQ(pcx_decode(cut.data(), cut.size(), p, 112), "");
    EXPECT_EQ(p.rows, 112);
    EXPECT_EQ(p.height, 300);
    EXPECT_EQ(p.rgba, std::vector<uint8_t>(m.rgba.begin(), m.rgba.begin() + 200 * 112 * 4));
}

TEST(PcxDecode, WhatCannotBeReadIsRefusedWithAReason) {
    const made eight = make_pcx(8, 1, 64, 8, 1);
    std::vector<uint8_t> no_palette(eight.file.begin(), eight.file.end() - 769);
    std::vector<uint8_t> huge = eight.file;
    put16(huge, 8, 9000);  // 9001 pixels wide
    std::vector<uint8_t> thin_lines = eight.file;
    put16(thin_lines, 66, 32);  // a plane line of 32 bytes for 64 pixels of 8 bits
    std::vector<uint8_t> two_planes = make_pcx(1, 2, 64, 8, 2).file;
    std::vector<uint8_t> raw = eight.file;
    raw[2] = 0;
    struct bad {
        const char* what;
        std::vector<uint8_t> file;
        const char* says;
    };
    for (const bad& b :
         {bad{"no palette", no_palette, "no 256-colour palette"}, bad{"too wide", huge, "larger than 8192"},
          bad{"short lines", thin_lines, "shorter than the image is wide"},
          bad{"another kind", two_planes, "does not read this kind"},
          bad{"not encoded", raw, "not run-length encoded"}}) {
        SCOPED_TRACE(b.what);
        pcx_picture p;
        EXPECT_NE(pcx_decode(b.file.data(), b.file.size(), p).find(b.says), std::string::npos);
        EXPECT_TRUE(p.indices.empty() && p.rgba.empty() && p.width == 0);
    }
    EXPECT_EQ(pcx_kind(two_planes.data(), two_planes.size()), "a PCX of 2 planes of 1 bit, 64 x 8");
}

// A run longer than what is left of its line is cut at the line's end: the
// next line starts with the next byte of the file, not with the run's rest,
// and nothing is written past the picture.
TEST(PcxDecode, ARunPastItsLineIsCutAtTheLineEnd) {
    pcx_desc d;  // 16 colours: 16 pixels, two bytes a plane, two lines
    d.xlr = 15;
    d.ylr = 1;
    d.bppscan = 2;
    std::vector<uint8_t> file = pcx_header_bytes(d);
    // Line 0: planes 0-2 zero, then a run of five 0xAA where two bytes are left.
    file.insert(file.end(), {0xC6, 0x00, 0xC5, 0xAA});
    // Line 1: every plane 0x11.
    file.insert(file.end(), {0xC8, 0x11});
    pcx_picture p;
    ASSERT_EQ(pcx_decode(file.data(), file.size(), p), "");
    ASSERT_EQ(p.rows, 2);
    std::vector<uint8_t> want;
    for (int x = 0; x < 16; ++x)
        want.push_back(x % 2 == 0 ? 8 : 0);  // plane 3 alone: 0xAA
    for (int x = 0; x < 16; ++x)
        want.push_back(x % 4 == 3 ? 15 : 0);  // all four planes: 0x11
    EXPECT_EQ(p.indices, want);
}

}  // namespace
