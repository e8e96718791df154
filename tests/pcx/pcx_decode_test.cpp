// The work block: header decoding, run-length lines, display parameters by
// video mode and the 256-colour palette.
#include <cstring>
#include <string>

#include "pcx/pcx_disp.h"
#include "pcx/pcx_fixture.h"

namespace {

// Each test writes a small file, opens it as a work block, runs one stage of the decoder on it and
// closes it. The stages build on each other: pcx_open only opens the file, pcx_read_header fills
// the header, and pcx_read_init also works out the display values and the palette.
class pcx_block_test : public pcx_files {
protected:
    // Returns the block for reading, or null after noting the failure, so callers must check it
    // before use. The caller owns the block and has to close it. The file has the same name each
    // time and is replaced by the next call.
    pcx_workblk* open(const std::vector<uint8_t>& bytes) {
        pcx_workblk* wbp = pcx_open(file("t.pcx", bytes).c_str(), 0);
        EXPECT_NE(wbp, nullptr);
        return wbp;
    }
};

TEST_F(pcx_block_test, run_length_lines_decode_and_stop_at_the_line_end) {
    struct line_case {
        const char* what;
        std::vector<uint8_t> file;
        int16_t bpline;
        int16_t result;
        std::vector<uint8_t> line;  // the decoded line, when result is 1
        long consumed;              // file bytes taken
    };
    // A byte with its top two bits set is a count in the low six bits, and the next byte is the
    // data: 0xC3 0x55 gives three times 0x55. A data byte of 0xC0 or more therefore needs a run of
    // one. In the cut run, 0x07 leaves room for two bytes, so two of the five 0xAA are written and
    // 0x11 stays in the file for the next line.
    const line_case cases[] = {
        {"a run", {0xC3, 0x55}, 3, 1, {0x55, 0x55, 0x55}, 2},
        {"a literal byte", {0x3F}, 1, 1, {0x3F}, 1},
        {"a run of 0 takes its data byte and writes nothing", {0xC0, 0x12, 0x3F}, 1, 1, {0x3F}, 3},
        {"a high byte as a run of one", {0xC1, 0xC5}, 1, 1, {0xC5}, 2},
        {"the longest run", {0xFF, 0x01}, 63, 1, std::vector<uint8_t>(63, 0x01), 2},
        {"a run ending on the last byte", {0x07, 0xC2, 0x08, 0x09}, 3, 1, {0x07, 0x08, 0x08}, 3},
        {"a run past the end is cut", {0x07, 0xC5, 0xAA, 0x11}, 3, 1, {0x07, 0xAA, 0xAA}, 3},
        {"a line of 0 bytes reads nothing", {0x11}, 0, 1, {}, 0},
        {"the file ends before the line", {0x11}, 2, 0, {}, 1},
        {"the file ends after a run's count", {0xC3}, 3, 0, {}, 1},
        {"an empty file", {}, 1, 0, {}, 0},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.what);
        // These files have no header: opening consumes nothing, so the line is read from offset 0
        // and the file position afterwards is the number of bytes taken.
        pcx_workblk* wbp = open(c.file);
        ASSERT_NE(wbp, nullptr);
        // Guard bytes after the line show any write past its end.
        std::vector<uint8_t> buf(size_t(c.bpline) + 8, 0xEE);
        EXPECT_EQ(pcx_read_line(wbp, buf.data(), c.bpline), c.result);
        // When the file ends early the content of the line is not defined by the test; only the
        // guard bytes and the position are checked.
        if (c.result == 1) {
            EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + c.bpline), c.line);
        }
        EXPECT_EQ(std::vector<uint8_t>(buf.begin() + c.bpline, buf.end()), std::vector<uint8_t>(8, 0xEE));
        // The next line starts where this one stopped, so one byte too many or too few would shift
        // the rest of the picture.
        EXPECT_EQ(std::ftell(wbp->fp), c.consumed);
        EXPECT_EQ(pcx_close(wbp), 1);
    }
}

TEST_F(pcx_block_test, the_header_is_read_little_endian_field_by_field) {
    // Each byte holds its offset plus one, so a field read from the wrong place or in the wrong
    // byte order gives a wrong number. xul at offset 4 holds 5 and 6, low byte first, which is
    // 0x0605.
    std::vector<uint8_t> h(128);
    for (size_t i = 0; i < h.size(); ++i)
        h[i] = uint8_t(i + 1);
    // Bytes 0 and 2 keep the values the PCX format gives them, the file mark and run-length
    // coding, so the header is accepted.
    h[0] = 0x0A;
    h[2] = 1;
    pcx_workblk* wbp = open(h);
    ASSERT_NE(wbp, nullptr);
    ASSERT_EQ(pcx_read_header(wbp), 1);
    const pcx_hdr& r = wbp->header;
    EXPECT_EQ(r.version, 2);
    EXPECT_EQ(r.bppixel, 4);
    EXPECT_EQ(r.xul, 0x0605);
    EXPECT_EQ(r.yul, 0x0807);
    EXPECT_EQ(r.xlr, 0x0A09);
    EXPECT_EQ(r.ylr, 0x0C0B);
    EXPECT_EQ(r.horz_res, 0x0E0D);
    EXPECT_EQ(r.vert_res, 0x100F);
    EXPECT_EQ(r.palette[0].red, 17);
    EXPECT_EQ(r.palette[0].green, 18);
    EXPECT_EQ(r.palette[15].blue, 64);
    EXPECT_EQ(r.reserved, 65);
    EXPECT_EQ(r.nplanes, 66);
    EXPECT_EQ(r.bppscan, 0x4443);
    EXPECT_EQ(r.palette_type, 0x4645);
    EXPECT_EQ(r.scrn_width, 0x4847);
    EXPECT_EQ(r.scrn_height, 0x4A49);
    EXPECT_EQ(r.filler[0], 75);
    // The filler starts at offset 74, so its element 53 is offset 127, the last byte of the
    // header.
    EXPECT_EQ(r.filler[53], 128);
    EXPECT_EQ(pcx_close(wbp), 1);
}

TEST_F(pcx_block_test, display_parameters_follow_the_video_mode) {
    struct mode_case {
        int16_t vmode;
        uint16_t xul, xlr;
        int16_t page;
        int16_t result;
        int16_t num_bytes, mask;
        uint32_t page_offset;
    };
    // num_bytes is the width in bits rounded up to bytes, and mask marks the bits used in the last
    // one, 0xFF when it is full. In mode 4 a pixel has 2 bits: 0 to 6 is 7 pixels, 14 bits, so 2
    // bytes with 6 bits used, 0xFC. Mode 19 has a byte for each pixel and mask 0. The high half of
    // page_offset is the page times a step of the mode: 200h in 13, 400h in 14, 800h in 15, 16 and
    // 255.
    const mode_case cases[] = {
        {18, 0, 639, 0, 1, 80, 0xFF, 0},
        {18, 0, 99, 0, 1, 13, 0xF0, 0},    // 100 pixels: 4 left over
        {18, 0, 999, 0, 1, 80, 0xFF, 0},   // limited to 640
        {18, 10, 5, 0, 1, 80, 0xFF, 0},    // the width wraps in 16 bits, then the limit
        {18, 100, 100, 0, 1, 1, 0x80, 0},  // one pixel
        {17, 0, 638, 3, 1, 80, 0xFE, 0},   // no pages in 480-line modes
        {4, 0, 319, 0, 1, 80, 0xFF, 0},
        {4, 0, 6, 0, 1, 2, 0xFC, 0},  // 3 pixels of 2 bits left over
        {5, 0, 4, 0, 1, 2, 0xC0, 0},
        {5, 0, 400, 0, 1, 80, 0xFF, 0},  // limited to 320
        {6, 0, 632, 0, 1, 80, 0x80, 0},
        {13, 0, 319, 1, 1, 40, 0xFF, 0x02000000},
        {14, 0, 639, 2, 1, 80, 0xFF, 0x08000000},
        {15, 0, 639, 1, 1, 80, 0xFF, 0x08000000},
        {16, 0, 639, 2, 1, 80, 0xFF, 0x10000000},
        {15, 0, 639, 32, 1, 80, 0xFF, 0},  // 32 x 800h wraps to 0 in 16 bits
        {19, 0, 299, 0, 1, 300, 0, 0},
        {19, 0, 639, 0, 1, 320, 0, 0},
        {255, 0, 719, 1, 1, 90, 0xFF, 0x08000000},
        {255, 0, 714, 0, 1, 90, 0xE0, 0},
        {255, 0, 999, 0, 1, 90, 0xFF, 0},
        {0, 0, 639, 0, 0, 0, 0, 0},
        {3, 0, 639, 0, 0, 0, 0, 0},
        {7, 0, 639, 0, 0, 0, 0, 0},
        {12, 0, 639, 0, 0, 0, 0, 0},
        {20, 0, 639, 0, 0, 0, 0, 0},
        {254, 0, 639, 0, 0, 0, 0, 0},
        {-1, 0, 639, 0, 0, 0, 0, 0},
    };
    for (const mode_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.vmode << ", " << c.xul << " to " << c.xlr << ", page "
                                        << c.page);
        pcx_desc d;
        // Version 3 keeps the 256-colour palette out of this test. With version 5, mode 19 would
        // look for it at the end of a file that is only a header, and fail.
        d.version = 3;
        d.xul = c.xul;
        d.xlr = c.xlr;
        pcx_workblk* wbp = open(pcx_header_bytes(d));
        ASSERT_NE(wbp, nullptr);
        EXPECT_EQ(pcx_read_init(wbp, c.vmode, c.page), c.result);
        if (c.result == 1) {
            EXPECT_EQ(wbp->num_bytes, c.num_bytes);
            EXPECT_EQ(wbp->mask, c.mask);
            EXPECT_EQ(wbp->page_offset, c.page_offset);
            EXPECT_EQ(wbp->palettep, wbp->header.palette);
            EXPECT_EQ(wbp->epal_flag, 0);
            // No line function is set by this call; it stays null.
            EXPECT_EQ(wbp->pcx_funcp, nullptr);
        } else {
            // On failure only the message is checked, so the zeros in the refused rows of the
            // table stand for nothing.
            EXPECT_STREQ(pcx_error, "unsupported display mode");
        }
        EXPECT_EQ(pcx_close(wbp), 1);
    }
}

TEST_F(pcx_block_test, the_256_colour_palette_is_read_for_mode_19_version_5_only) {
    // Builds the header, DATA_BYTES of picture data, the mark and 256 colours of 3 bytes. The mark
    // is thus always 769 bytes before the end of the file, whatever the amount of data.
    auto with_palette = [](uint8_t version, uint8_t mark, size_t data_bytes) {
        pcx_desc d;
        d.version = version;
        // This value in the header's palette tells below which of the two palettes is in use: the
        // extended one starts with red 0.
        d.palette[0] = 0x77;
        std::vector<uint8_t> f = pcx_header_bytes(d);
        f.resize(f.size() + data_bytes, 0x01);
        f.push_back(mark);
        for (int i = 0; i < 256; ++i)
            for (int k = 0; k < 3; ++k)
                f.push_back(uint8_t(i + k));
        return f;
    };
    struct pal_case {
        const char* what;
        std::vector<uint8_t> file;
        int16_t vmode;
        int16_t result;
        bool extended;
    };
    std::vector<uint8_t> too_short = with_palette(5, 0x0C, 0);
    // The whole file would be 128 + 1 + 768 = 897 bytes. Cut to 768 it is one byte too short to
    // hold the mark and the colours, so there is no place 769 bytes before its end. This must
    // fail, unlike a missing mark, which only means the header's palette is used.
    too_short.resize(768);
    const pal_case cases[] = {
        {"version 5, mode 19", with_palette(5, 0x0C, 100), 19, 1, true},
        {"the palette right after the header", with_palette(5, 0x0C, 0), 19, 1, true},
        {"no 0x0C mark", with_palette(5, 0x0B, 100), 19, 1, false},
        {"version 4", with_palette(4, 0x0C, 100), 19, 1, false},
        {"mode 18", with_palette(5, 0x0C, 100), 18, 1, false},
        {"a file shorter than the palette", too_short, 19, 0, false},
    };
    for (const pal_case& c : cases) {
        SCOPED_TRACE(c.what);
        pcx_workblk* wbp = open(c.file);
        ASSERT_NE(wbp, nullptr);
        EXPECT_EQ(pcx_read_init(wbp, c.vmode, 0), c.result);
        EXPECT_EQ(wbp->epal_flag, c.extended ? 1 : 0);
        if (c.extended) {
            // This has to stop the test, because the header's palette has just 16 entries and
            // reading entry 255 through it would run past its end.
            ASSERT_NE(wbp->palettep, wbp->header.palette);
            EXPECT_EQ(wbp->palettep[0].red, 0);
            EXPECT_EQ(wbp->palettep[0].blue, 2);
            EXPECT_EQ(wbp->palettep[255].red, 255);
            EXPECT_EQ(wbp->palettep[255].green, 0);  // 256 in a byte
        } else {
            EXPECT_EQ(wbp->palettep, wbp->header.palette);
            EXPECT_EQ(wbp->palettep[0].red, 0x77);
        }
        EXPECT_EQ(pcx_close(wbp), 1);  // releases the palette; the leak checker watches
    }
}

TEST_F(pcx_block_test, a_block_initialised_twice_keeps_no_stale_palette) {
    pcx_desc d;
    std::vector<uint8_t> f = pcx_header_bytes(d);
    f.push_back(0x0C);
    f.resize(f.size() + 768, 0x05);
    pcx_workblk* wbp = open(f);
    ASSERT_NE(wbp, nullptr);
    ASSERT_EQ(pcx_read_init(wbp, 19, 0), 1);
    // The first call must really have loaded the extended palette, or the second would have
    // nothing stale to clear.
    ASSERT_EQ(wbp->epal_flag, 1);
    // Mode 18 uses the header's palette, so this call has to drop the one loaded before. Otherwise
    // the flag and the pointer would still describe the 256 colours of the earlier mode.
    ASSERT_EQ(pcx_read_init(wbp, 18, 0), 1);
    EXPECT_EQ(wbp->epal_flag, 0);
    EXPECT_EQ(wbp->palettep, wbp->header.palette);
    EXPECT_EQ(pcx_close(wbp), 1);
}

TEST_F(pcx_block_test, open_fails_cleanly_and_writes_on_request) {
    // The directory does not exist, so the open fails and there is no block to close.
    EXPECT_EQ(pcx_open((dir + "/none/x.pcx").c_str(), 0), nullptr);
    EXPECT_STREQ(pcx_error, "cannot open the file");
    // Closing a null block is allowed and reports 0, so the result of a failed open can be passed
    // on.
    EXPECT_EQ(pcx_close(nullptr), 0);

    pcx_workblk* wbp = pcx_open((dir + "/new.pcx").c_str(), 1);
    ASSERT_NE(wbp, nullptr);
    EXPECT_EQ(std::fputc(0x0A, wbp->fp), 0x0A);
    // The byte was written through a buffered stream and is sure to be in the file only after the
    // close, so the file is read after it.
    EXPECT_EQ(pcx_close(wbp), 1);
    EXPECT_EQ(read_file(dir + "/new.pcx"), std::vector<uint8_t>{0x0A});
}

}  // namespace
