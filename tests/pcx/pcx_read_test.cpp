// Reading the first 112 lines of a PCX file into the import buffer.
#include <cstring>

#include "pcx/pcx_disp.h"
#include "pcx/pcx_fixture.h"

namespace {

constexpr uint8_t UNTOUCHED = 0xEE;

class pcx_read_test : public pcx_files {
protected:
    pcx_read_test() {
        std::memset(image_buffer, UNTOUCHED, sizeof image_buffer);
        ibuf_offset = 0xBEEF;
    }

    static bool untouched_from(size_t from) {
        for (size_t i = from; i < sizeof image_buffer; ++i)
            if (image_buffer[i] != UNTOUCHED)
                return false;
        return true;
    }
};

// Every byte value turns up, the ones of 0xC0 and more too, and runs of
// all lengths.
planar_image patterned(int height) {
    planar_image img(height);
    for (size_t i = 0; i < img.lines.size(); ++i) {
        const size_t y = i / planar_image::line_bytes, x = i % planar_image::line_bytes;
        img.lines[i] = x < 40 + y % 50 ? uint8_t(y) : uint8_t(x * 7 + y);
    }
    return img;
}

TEST_F(pcx_read_test, a_640_by_480_image_fills_112_lines_of_320_bytes) {
    const planar_image img = patterned(480);
    ASSERT_EQ(pcx_read(file("big.pcx", img.pcx()).c_str(), 18, 0), 1);
    EXPECT_EQ(ibuf_offset, 112 * 320);
    EXPECT_EQ(std::memcmp(image_buffer, img.lines.data(), 112 * 320), 0);
    EXPECT_TRUE(untouched_from(112 * 320));
    EXPECT_EQ(pcx_error, nullptr);
}

TEST_F(pcx_read_test, a_short_image_is_followed_by_what_the_file_holds_after_it) {
    // 100 lines of image, then 12 lines' worth of anything else: all 112
    // are decoded.
    planar_image img = patterned(112);
    pcx_desc d;
    d.ylr = 99;
    std::vector<uint8_t> bytes = pcx_header_bytes(d);
    for (int y = 0; y < 112; ++y)
        append_rle(bytes, &img.lines[size_t(y) * 320], 320);
    ASSERT_EQ(pcx_read(file("short.pcx", bytes).c_str(), 18, 0), 1);
    EXPECT_EQ(ibuf_offset, 112 * 320);
    EXPECT_EQ(std::memcmp(image_buffer, img.lines.data(), 112 * 320), 0);
}

TEST_F(pcx_read_test, a_file_that_ends_early_keeps_the_lines_before) {
    const planar_image img = patterned(112);
    struct ending {
        const char* what;
        int whole_lines;     // lines in the file
        size_t extra_bytes;  // of the encoded line after them
    };
    for (const ending& e :
         {ending{"a 640 x 100 image with nothing after it", 100, 0}, ending{"inside line 50", 50, 7},
          ending{"between a run's count and its data", 3, 1}, ending{"right after the header", 0, 0}}) {
        SCOPED_TRACE(e.what);
        std::memset(image_buffer, UNTOUCHED, sizeof image_buffer);
        pcx_desc d;
        d.ylr = 99;
        std::vector<uint8_t> bytes = pcx_header_bytes(d);
        for (int y = 0; y < e.whole_lines; ++y)
            append_rle(bytes, &img.lines[size_t(y) * 320], 320);
        std::vector<uint8_t> next;
        append_rle(next, &img.lines[size_t(e.whole_lines) * 320], 320);
        ASSERT_GE(next[0], 0xC0) << "the fixture's lines start with a run";
        bytes.insert(bytes.end(), next.begin(), next.begin() + long(e.extra_bytes));

        EXPECT_EQ(pcx_read(file("ends.pcx", bytes).c_str(), 18, 0), 0);
        const size_t kept = size_t(e.whole_lines) * 320;
        EXPECT_EQ(ibuf_offset, kept);
        EXPECT_EQ(std::memcmp(image_buffer, img.lines.data(), kept), 0);
        EXPECT_TRUE(untouched_from(kept)) << "the failed line is not stored";
        EXPECT_STREQ(pcx_error, "the file ends early");
    }
}

TEST_F(pcx_read_test, files_that_are_not_run_length_pcx_are_refused_untouched) {
    struct bad {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* why;
    };
    pcx_desc wrong_id, wrong_encoding, uncompressed;
    wrong_id.pcx_id = 0x0B;
    wrong_encoding.encoding = 2;
    uncompressed.encoding = 0;
    const planar_image img = patterned(112);
    auto with_lines = [&](const pcx_desc& d) {
        std::vector<uint8_t> bytes = pcx_header_bytes(d);
        for (int y = 0; y < 112; ++y)
            append_rle(bytes, &img.lines[size_t(y) * 320], 320);
        return bytes;
    };
    std::vector<uint8_t> short_header = pcx_header_bytes(pcx_desc{});
    short_header.resize(127);
    const bad cases[] = {
        {"first byte not 0x0A", with_lines(wrong_id), "not a PCX file"},
        {"third byte 2", with_lines(wrong_encoding), "not run-length encoded"},
        {"third byte 0", with_lines(uncompressed), "not run-length encoded"},
        {"a header of 127 bytes", short_header, "not a PCX file"},
        {"an empty file", {}, "not a PCX file"},
    };
    for (const bad& b : cases) {
        SCOPED_TRACE(b.what);
        EXPECT_EQ(pcx_read(file("bad.pcx", b.bytes).c_str(), 18, 0), 0);
        EXPECT_TRUE(untouched_from(0));
        EXPECT_EQ(ibuf_offset, 0xBEEF);
        EXPECT_STREQ(pcx_error, b.why);
    }
    EXPECT_EQ(pcx_read((dir + "/missing.pcx").c_str(), 18, 0), 0);
    EXPECT_TRUE(untouched_from(0));
    EXPECT_STREQ(pcx_error, "cannot open the file");
}

TEST_F(pcx_read_test, a_line_length_that_cannot_fill_the_buffer_safely_is_refused) {
    struct length {
        uint8_t nplanes;
        uint16_t bppscan;
        bool accepted;
    };
    for (const length& l : {length{0, 80, false}, length{4, 0, false}, length{4, 81, false},  // 112 x 324 > 36000
                            length{255, 65535, false},                                        // past any 16-bit product
                            length{3, 107, true},  // 321, the longest that fits
                            length{1, 1, true}}) {
        SCOPED_TRACE(testing::Message() << int(l.nplanes) << " x " << l.bppscan);
        std::memset(image_buffer, UNTOUCHED, sizeof image_buffer);
        pcx_desc d;
        d.nplanes = l.nplanes;
        d.bppscan = l.bppscan;
        std::vector<uint8_t> bytes = pcx_header_bytes(d);
        bytes.resize(bytes.size() + 40000, 0x21);  // plenty of literal bytes
        EXPECT_EQ(pcx_read(file("len.pcx", bytes).c_str(), 18, 0), l.accepted ? 1 : 0);
        if (l.accepted) {
            const size_t len = size_t(l.nplanes) * l.bppscan;
            EXPECT_EQ(ibuf_offset, 112 * len);
            EXPECT_EQ(image_buffer[112 * len - 1], 0x21);
            EXPECT_TRUE(untouched_from(112 * len));
        } else {
            EXPECT_TRUE(untouched_from(0));
            EXPECT_STREQ(pcx_error, "unsupported line length");
        }
    }
}

TEST_F(pcx_read_test, a_run_across_a_line_end_is_cut_and_the_next_line_starts_after_it) {
    // Lines of 4 bytes: line 0 is a run of 6 (two too many), line 1 the
    // literal bytes right after the run, the rest runs of 4.
    pcx_desc d;
    d.nplanes = 1;
    d.bppscan = 4;
    std::vector<uint8_t> bytes = pcx_header_bytes(d);
    for (uint8_t b : {0xC6, 0xAA, 0x11, 0x12, 0x13, 0x14})
        bytes.push_back(b);
    for (int y = 2; y < 112; ++y) {
        bytes.push_back(0xC4);
        bytes.push_back(uint8_t(y));
    }
    ASSERT_EQ(pcx_read(file("cut.pcx", bytes).c_str(), 18, 0), 1);
    const uint8_t expected[] = {0xAA, 0xAA, 0xAA, 0xAA, 0x11, 0x12, 0x13, 0x14, 2, 2, 2, 2};
    EXPECT_EQ(std::memcmp(image_buffer, expected, sizeof expected), 0);
    EXPECT_EQ(image_buffer[111 * 4], 111);
    EXPECT_TRUE(untouched_from(112 * 4));
}

TEST_F(pcx_read_test, the_256_colour_palette_of_a_mode_19_file_is_read_and_released) {
    // Runs under the leak checker: the palette must not outlive the read.
    pcx_desc d;
    d.nplanes = 1;
    d.bppscan = 320;
    d.bppixel = 8;
    std::vector<uint8_t> bytes = pcx_header_bytes(d);
    for (int y = 0; y < 112; ++y)
        for (int i = 0; i < 320; i += 63) {
            bytes.push_back(uint8_t(0xC0 | std::min(63, 320 - i)));
            bytes.push_back(uint8_t(y));
        }
    bytes.push_back(0x0C);
    bytes.resize(bytes.size() + 768, 0x3F);
    ASSERT_EQ(pcx_read(file("vga.pcx", bytes).c_str(), 19, 0), 1);
    EXPECT_EQ(image_buffer[111 * 320 + 319], 111);
}

}  // namespace
