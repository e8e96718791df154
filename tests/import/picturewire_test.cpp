// What a decoder that runs elsewhere hands back (the page's worker) reads
// back as what it found, and bytes that are not a whole answer are refused
// rather than read as a picture.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "import/imagecut.h"
#include "import/picturewire.h"
#include "import/pngimport.h"

namespace {

picture_source indexed_picture() {
    picture_source s;
    s.kind = "an 8-bit PCX, 256 colours, 3 x 2";
    s.by_index = true;
    s.peak_bytes = 1234;
    s.image.width = 3;
    s.image.height = 5;
    s.image.rows = 2;
    s.image.indexed = true;
    s.image.indices = {0, 1, 2, 3, 4, 255};
    s.image.palette = {{1, 2, 3}, {250, 251, 252}};
    s.image.palette_alpha = {7};
    return s;
}

picture_source rgba_picture() {
    picture_source s;
    s.kind = "an RGBA PNG, 1 x 2";
    s.image.width = 1;
    s.image.height = 2;
    s.image.rows = 2;
    s.image.rgba = {1, 2, 3, 4, 5, 6, 7, 8};
    return s;
}

void expect_same(const picture_source& a, const picture_source& b) {
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.by_index, b.by_index);
    EXPECT_EQ(a.peak_bytes, b.peak_bytes);
    EXPECT_EQ(a.image.width, b.image.width);
    EXPECT_EQ(a.image.height, b.image.height);
    EXPECT_EQ(a.image.rows, b.image.rows);
    EXPECT_EQ(a.image.indexed, b.image.indexed);
    EXPECT_EQ(a.image.indices, b.image.indices);
    EXPECT_EQ(a.image.palette, b.image.palette);
    EXPECT_EQ(a.image.palette_alpha, b.image.palette_alpha);
    EXPECT_EQ(a.image.rgba, b.image.rgba);
}

TEST(PictureWire, WhatWasFoundReadsBackAsItWas) {
    struct found {
        const char* what;
        std::string fault;
        picture_source source;
    };
    picture_source refused;
    refused.kind = "a GIF image, 4000 x 4000";
    const found cases[] = {
        {"indexed pixels with a palette", "", indexed_picture()},
        {"RGBA pixels", "", rgba_picture()},
        {"a refusal naming the kind", "more than 1048576 pixels", refused},
    };
    for (const found& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> wire = picture_to_wire(c.fault, c.source);
        std::string fault = "untouched";
        picture_source back;
        ASSERT_TRUE(picture_from_wire(wire.data(), wire.size(), fault, back));
        EXPECT_EQ(fault, c.fault);
        expect_same(back, c.source);
    }
}

TEST(PictureWire, BytesThatAreNoWholeAnswerAreRefused) {
    const std::vector<uint8_t> whole = picture_to_wire("", indexed_picture());
    picture_source fewer_pixels = indexed_picture();
    fewer_pixels.image.indices.pop_back();
    picture_source rows_past_height = rgba_picture();
    rows_past_height.image.rows = 3;
    rows_past_height.image.rgba.resize(12);
    struct bad {
        const char* what;
        std::vector<uint8_t> wire;
    };
    std::vector<uint8_t> longer = whole;
    longer.push_back(0);
    std::vector<uint8_t> huge_size = whole;
    huge_size[3] = 0x7F;  // the fault's size: far past the end
    const bad cases[] = {
        {"nothing", {}},
        {"cut short", std::vector<uint8_t>(whole.begin(), whole.end() - 1)},
        {"a byte too many", longer},
        {"a size past the end", huge_size},
        {"fewer pixels than the sides say", picture_to_wire("", fewer_pixels)},
        {"more rows than the height", picture_to_wire("", rows_past_height)},
    };
    for (const bad& c : cases) {
        SCOPED_TRACE(c.what);
        std::string fault = "untouched";
        picture_source out;
        out.kind = "untouched";
        EXPECT_FALSE(picture_from_wire(c.wire.data(), c.wire.size(), fault, out));
        EXPECT_EQ(fault, "untouched");
        EXPECT_EQ(out.kind, "untouched");
    }
}

// A picture of w x rows random pixels (indices 0-15, or RGBA).
picture_source random_picture(int w, int rows, bool indexed) {
    std::mt19937 rng(uint32_t(w * 7 + rows));
    picture_source s;
    s.image.width = w;
    s.image.height = rows + 5;
    s.image.rows = rows;
    s.image.indexed = indexed;
    std::vector<uint8_t>& px = indexed ? s.image.indices : s.image.rgba;
    px.resize(size_t(w) * size_t(rows) * (indexed ? 1 : 4));
    for (auto& b : px)
        b = uint8_t(indexed ? rng() % 16 : rng());
    return s;
}

TEST(PictureWire, TheTopLeftKeptIsAllTheCutReads) {
    // Taken by index, the indices the cut takes show every pixel it read.
    picture_source whole = random_picture(300, 140, true);
    std::vector<uint8_t> from_whole, from_kept;
    ASSERT_EQ(template_indices(whole.image, true, from_whole), "");
    picture_source kept = whole;
    picture_keep_top_left(kept, TEMPLATE_WIDTH, TEMPLATE_HEIGHT);
    EXPECT_EQ(kept.image.indices.size(), size_t(TEMPLATE_WIDTH) * TEMPLATE_HEIGHT);
    EXPECT_EQ(kept.image.height, whole.image.height);
    ASSERT_EQ(template_indices(kept.image, true, from_kept), "");
    EXPECT_EQ(from_kept, from_whole);

    // RGBA: every pixel of the top left where it was.
    const picture_source rgba = random_picture(129, 113, false);
    picture_source rgba_kept = rgba;
    picture_keep_top_left(rgba_kept, TEMPLATE_WIDTH, TEMPLATE_HEIGHT);
    ASSERT_EQ(rgba_kept.image.rgba.size(), size_t(4) * TEMPLATE_WIDTH * TEMPLATE_HEIGHT);
    for (int y = 0; y < TEMPLATE_HEIGHT; ++y)
        ASSERT_EQ(0, std::memcmp(&rgba_kept.image.rgba[size_t(4) * TEMPLATE_WIDTH * y],
                                 &rgba.image.rgba[size_t(4) * 129 * y], size_t(4) * TEMPLATE_WIDTH))
            << "row " << y;

    // Too small either way: left as it is, to be refused as it is.
    for (const picture_source& small : {random_picture(127, 200, true), random_picture(200, 111, false)}) {
        picture_source left = small;
        picture_keep_top_left(left, TEMPLATE_WIDTH, TEMPLATE_HEIGHT);
        expect_same(left, small);
    }
}

}  // namespace
