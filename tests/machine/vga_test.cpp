#include <cstring>
#include <string>
#include <vector>

#include "machine.h"
#include "machine/vga.h"

namespace {

using Vga = Machine;

void gc(uint8_t index, uint8_t value) { outpw(0x3CE, uint16_t(index | value << 8)); }
void map_mask(uint8_t value) { outpw(0x3C4, uint16_t(0x02 | value << 8)); }

void put_planes(uint16_t offset, const uint8_t (&bytes)[4]) {
    for (int p = 0; p < 4; ++p)
        vga.planes[p][offset] = bytes[p];
}

struct WriteCase {
    const char* what;
    uint8_t before[4];  // plane contents, loaded into the latches by a read
    uint8_t map_mask, set_reset, enable_set_reset, function, bit_mask, data;
    uint8_t after[4];
};

// clang-format off
const WriteCase write_cases[] = {
    {"plain data to all planes", {0x11, 0x22, 0x33, 0x44}, 0x0F, 0x0F, 0x00, 0x00, 0xFF, 0xA5, {0xA5, 0xA5, 0xA5, 0xA5}},
    {"set/reset on all planes ignores the data", {0x11, 0x22, 0x33, 0x44}, 0x0F, 0x05, 0x0F, 0x00, 0xFF, 0x3C, {0xFF, 0x00, 0xFF, 0x00}},
    {"set/reset on planes 0 and 1 only", {0x11, 0x22, 0x33, 0x44}, 0x0F, 0x01, 0x03, 0x00, 0xFF, 0x3C, {0xFF, 0x00, 0x3C, 0x3C}},
    {"enable set/reset FFh acts as 0Fh", {0x11, 0x22, 0x33, 0x44}, 0x0F, 0x0A, 0xFF, 0x00, 0xFF, 0x3C, {0x00, 0xFF, 0x00, 0xFF}},
    {"bit mask keeps latch bits outside it", {0x11, 0x22, 0x33, 0x44}, 0x0F, 0x0F, 0x0F, 0x00, 0x0F, 0x00, {0x1F, 0x2F, 0x3F, 0x4F}},
    {"bit mask 00h writes the latches back", {0x11, 0x22, 0x33, 0x44}, 0x0F, 0x00, 0x0F, 0x00, 0x00, 0xFF, {0x11, 0x22, 0x33, 0x44}},
    {"exclusive-or with the latches", {0x0F, 0xF0, 0x00, 0xFF}, 0x0F, 0x00, 0x00, 0x18, 0xFF, 0xFF, {0xF0, 0x0F, 0xFF, 0x00}},
    {"exclusive-or of set/reset", {0x0F, 0xF0, 0x00, 0xFF}, 0x0F, 0x0A, 0x0F, 0x18, 0xFF, 0x00, {0x0F, 0x0F, 0x00, 0x00}},
    {"exclusive-or under a bit mask", {0x0F, 0xF0, 0x00, 0xFF}, 0x0F, 0x00, 0x00, 0x18, 0x3C, 0xFF, {0x33, 0xCC, 0x3C, 0xC3}},
    {"map mask: planes 0 and 2 only", {0x11, 0x22, 0x33, 0x44}, 0x05, 0x00, 0x00, 0x00, 0xFF, 0x99, {0x99, 0x22, 0x99, 0x44}},
    {"map mask 10h reaches no plane", {0x11, 0x22, 0x33, 0x44}, 0x10, 0x0F, 0x0F, 0x00, 0xFF, 0x99, {0x11, 0x22, 0x33, 0x44}},
};
// clang-format on

void set_registers(const WriteCase& c) {
    map_mask(c.map_mask);
    gc(0, c.set_reset);
    gc(1, c.enable_set_reset);
    gc(3, c.function);
    gc(5, 0x00);
    gc(8, c.bit_mask);
}

TEST_F(Vga, WriteModeZero) {
    for (const WriteCase& c : write_cases) {
        SCOPED_TRACE(c.what);
        put_planes(0x1234, c.before);
        set_registers(c);
        vga_read(0x1234);
        vga_write(0x1234, c.data);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(vga.planes[p][0x1234], c.after[p]) << "plane " << p;
    }
}

// A run writes each byte as vga_write would: every case at three offsets in
// a row, the last across the end of the planes.
TEST_F(Vga, AWriteRunIsThatManyWrites) {
    for (const WriteCase& c : write_cases) {
        SCOPED_TRACE(c.what);
        const uint16_t start = 0xFFFE;
        for (uint16_t i = 0; i < 3; ++i)
            put_planes(uint16_t(start + i), c.before);
        set_registers(c);
        vga_read(start);
        const uint8_t data[3] = {c.data, c.data, c.data};
        vga_write_run(start, data, 3);
        for (uint16_t i = 0; i < 3; ++i)
            for (int p = 0; p < 4; ++p)
                EXPECT_EQ(vga.planes[p][uint16_t(start + i)], c.after[p]) << "offset " << i << ", plane " << p;
    }
}

TEST_F(Vga, WriteUsesTheLatchesOfTheLastReadAnywhere) {
    put_planes(100, {0xA0, 0xB0, 0xC0, 0xD0});
    put_planes(200, {0x01, 0x02, 0x03, 0x04});
    vga_read(100);
    gc(1, 0x0F);  // colour 0 from set/reset
    gc(0, 0x00);
    gc(8, 0x0F);
    vga_write(200, 0x00);  // no read of 200 first: its own bits are lost
    const uint8_t expected[4] = {0xA0, 0xB0, 0xC0, 0xD0};
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(vga.planes[p][200], expected[p]) << "plane " << p;
    // A write does not reload the latches.
    vga_write(300, 0x00);
    EXPECT_EQ(vga.planes[2][300], 0xC0);
}

TEST_F(Vga, ReadReturnsThePlaneReadMapSelectNames) {
    put_planes(5, {0x10, 0x20, 0x30, 0x40});
    const struct {
        uint8_t read_map, expected;
    } cases[] = {
        {0, 0x10}, {1, 0x20}, {2, 0x30}, {3, 0x40}, {4, 0x10}, {7, 0x40},
    };
    for (const auto& c : cases) {
        gc(4, c.read_map);
        EXPECT_EQ(vga_read(5), c.expected) << "read map " << int(c.read_map);
    }
    EXPECT_EQ(vga.latch[0], 0x10);
    EXPECT_EQ(vga.latch[3], 0x40);
}

TEST_F(Vga, ModeBitSevenIsStillWriteModeZero) {
    gc(5, 0x80);
    gc(7, 0x00);
    gc(1, 0x00);
    gc(8, 0xFF);
    vga_read(0);
    vga_write(0, 0x5A);
    EXPECT_EQ(vga.planes[3][0], 0x5A);
    EXPECT_EQ(vga.color_dont_care, 0x00);
}

TEST_F(Vga, ByteAndWordPortWritesReachTheSameRegisters) {
    outp(0x3CE, 8);
    outp(0x3CF, 0x42);
    EXPECT_EQ(vga.bit_mask, 0x42);
    outp(0x3C4, 2);
    outp(0x3C5, 0x03);
    EXPECT_EQ(vga.map_mask, 0x03);
    outpw(0x3CE, 0x0704);
    EXPECT_EQ(vga.read_map, 0x07);
    EXPECT_EQ(vga.gc_index, 0x04);
}

TEST_F(Vga, RetraceBitComesAndGoes) {
    uint8_t last = inp(0x3DA) & 0x08;
    for (int i = 0; i < 6; ++i) {
        const uint8_t now = inp(0x3DA) & 0x08;
        EXPECT_NE(now, last);
        last = now;
    }
    // The three waits of a palette load end within a few reads.
    int reads = 0;
    while (!(inp(0x3DA) & 0x08))
        ASSERT_LT(++reads, 4);
    while (inp(0x3DA) & 0x08)
        ASSERT_LT(++reads, 4);
    while (!(inp(0x3DA) & 0x08))
        ASSERT_LT(++reads, 4);
}

struct RefusedMode {
    const char* what;
    uint8_t index, value;
    bool on_read;  // the access that must refuse it
    const char* message;
};

const RefusedMode refused_modes[] = {
    {"write mode 1", 5, 0x01, false, "write mode 1"},
    {"write mode 2", 5, 0x02, false, "write mode 2"},
    {"write mode 3", 5, 0x83, false, "write mode 3"},
    {"read mode 1", 5, 0x08, true, "read mode 1"},
    {"odd/even", 5, 0x10, true, "odd/even"},
    {"function AND", 3, 0x08, false, "function AND"},
    {"function OR", 3, 0x10, false, "function OR"},
    {"rotate count", 3, 0x01, false, "rotate count 1"},
    {"rotate with exclusive-or", 3, 0x1A, false, "rotate count 2"},
};

using VgaDeathTest = Vga;

TEST_F(VgaDeathTest, UnemulatedModesStopAtTheAccessThatWouldUseThem) {
    for (const RefusedMode& c : refused_modes) {
        SCOPED_TRACE(c.what);
        gc(c.index, c.value);  // setting the register alone is harmless
        if (c.on_read)
            EXPECT_EXIT(vga_read(0), ::testing::ExitedWithCode(70), c.message);
        else
            EXPECT_EXIT(vga_write(0, 0xFF), ::testing::ExitedWithCode(70), c.message);
        gc(5, 0x00);
        gc(3, 0x00);
    }
}

TEST_F(Vga, AWriteModeDoesNotStopAReadNorAReadModeAWrite) {
    gc(5, 0x01);
    vga_read(0);
    gc(5, 0x08);
    vga_write(0, 0x00);
    gc(5, 0x00);
    SUCCEED();
}

TEST_F(VgaDeathTest, UnknownPortsAndRegistersStop) {
    EXPECT_EXIT(outpw(0x3C0, 0x0000), ::testing::ExitedWithCode(70), "port 3C0h");
    EXPECT_EXIT(outp(0x3D4, 0x00), ::testing::ExitedWithCode(70), "port 3D4h");
    EXPECT_EXIT(inp(0x3C5), ::testing::ExitedWithCode(70), "port 3C5h");
    EXPECT_EXIT(outpw(0x3C4, 0x0104), ::testing::ExitedWithCode(70), "Sequencer register 04h");
    EXPECT_EXIT(outpw(0x3CE, 0x0002), ::testing::ExitedWithCode(70), "Graphics Controller register 02h");
    EXPECT_EXIT(outpw(0x3CE, 0x0006), ::testing::ExitedWithCode(70), "Graphics Controller register 06h");
}

TEST_F(Vga, TheShownHashIsThePictureNotItsHistory) {
    gc(1, 0x0F);
    gc(0, 0x00);
    gc(8, 0xFF);
    const uint64_t blank = vga_shown_hash();
    vga_write(10, 0);  // already 0 in every plane
    vga_read(10);
    EXPECT_EQ(vga_shown_hash(), blank);
    gc(0, 0x04);
    vga_write(10, 0);
    const uint64_t red = vga_shown_hash();
    EXPECT_NE(red, blank);
    vga_write(10, 0);  // the same colour again
    EXPECT_EQ(vga_shown_hash(), red);
    map_mask(0x10);
    gc(0, 0x0F);
    vga_write(10, 0);  // reaches no plane
    EXPECT_EQ(vga_shown_hash(), red);
    map_mask(0x0F);
    gc(0, 0x04);
    vga_write(80 * 480 + 5, 0);  // off-screen storage behind the last shown row
    EXPECT_EQ(vga_shown_hash(), red);
    gc(0, 0x00);
    vga_write(10, 0);  // drawn back: the same picture as before
    EXPECT_EQ(vga_shown_hash(), blank);
    gc(0, 0x04);
    vga_write(11, 0);  // the same byte one place on is another picture
    EXPECT_NE(vga_shown_hash(), red);
    EXPECT_NE(vga_shown_hash(), blank);
}

TEST_F(Vga, TheKeptHashEqualsOneComputedAfresh) {
    // Random writes through every write path the adapter has, then the hash
    // it kept against one computed from the memory as it stands.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, uint8_t(seed >> 16); };
    for (int i = 0; i < 20000; ++i) {
        const uint16_t off = uint16_t((next() << 8 | next()) % 40000);  // some past the shown rows
        map_mask(next() & 0x0F);
        gc(0, next() & 0x0F);
        gc(1, next() & 0x0F);
        gc(3, (next() & 1) ? 0x18 : 0x00);
        gc(8, next());
        vga_read(off);
        vga_write(off, next());
    }
    gc(3, 0x00);
    const uint64_t kept = vga_shown_hash();
    vga_rehash();
    EXPECT_EQ(vga_shown_hash(), kept);
}

// The runs of rows in a set, as (first, last) pairs.
std::vector<std::pair<int, int>> spans_of(const vga_row_set& rows) {
    std::vector<std::pair<int, int>> spans;
    rows.for_each_span([&](int first, int last) { spans.emplace_back(first, last); });
    return spans;
}

using spans = std::vector<std::pair<int, int>>;

TEST_F(Vga, ChangedRowsAreTheRowsWrittenWithANewValue) {
    vga_take_changed_rows();
    gc(1, 0x0F);
    gc(8, 0xFF);
    gc(0, 0x0F);
    const struct {
        const char* what;
        std::vector<uint16_t> offsets;
        spans want;
    } cases[] = {
        {"one byte", {80 * 100 + 7}, {{100, 101}}},
        {"the same value again", {80 * 100 + 7}, {}},
        {"two rows far apart", {80 * 3, 80 * 479 + 79}, {{3, 4}, {479, 480}}},
        {"neighbours and a gap", {80 * 63, 80 * 64, 80 * 65 + 1, 80 * 67}, {{63, 66}, {67, 68}}},
        {"off-screen only", {80 * 480, 0xFFFF}, {}},
    };
    for (const auto& c : cases) {
        for (uint16_t off : c.offsets)
            vga_write(off, 0);
        EXPECT_EQ(spans_of(vga_take_changed_rows()), c.want) << c.what;
    }
}

// A long run leaves what as many single writes leave: the planes, the rows
// marked changed and the hash, for every kind of write, over rows partly
// unchanged, across the last shown row and across the end of the planes.
TEST_F(Vga, ALongRunMarksTheRowsAndHashAsSingleWritesDo) {
    struct after_writes {
        std::vector<uint8_t> planes;
        spans changed;
        uint64_t hash;
    };
    const auto write = [](const WriteCase& c, uint16_t start, const std::vector<uint8_t>& data, bool as_run) {
        for (int p = 0; p < 4; ++p)
            for (unsigned i = 0; i < 65536; ++i)
                vga.planes[p][i] = uint8_t(i * 7 + p * 61);
        vga_rehash();
        set_registers(c);
        vga_read(0x2000);
        (void)vga_shown_hash();
        vga_take_changed_rows();
        if (as_run)
            vga_write_run(start, data.data(), data.size());
        else
            for (size_t i = 0; i < data.size(); ++i)
                vga_write(uint16_t(start + i), data[i]);
        after_writes a{{}, spans_of(vga_take_changed_rows()), vga_shown_hash()};
        for (int p = 0; p < 4; ++p)
            a.planes.insert(a.planes.end(), vga.planes[p], vga.planes[p] + 65536);
        return a;
    };
    const uint16_t starts[] = {80 * 10 + 30, 80 * 478 + 5, 0xFFF0};
    for (const WriteCase& c : write_cases) {
        for (const uint16_t start : starts) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(start));
            // Bytes as the planes hold them already (no change) beside new ones.
            std::vector<uint8_t> data(300);
            for (size_t i = 0; i < data.size(); ++i)
                data[i] = (i / 80) % 2 ? uint8_t((start + i) * 7) : uint8_t(i * 13 + 1);
            const after_writes single = write(c, start, data, false), run = write(c, start, data, true);
            EXPECT_TRUE(run.planes == single.planes);
            EXPECT_EQ(run.changed, single.changed);
            EXPECT_EQ(run.hash, single.hash);
        }
    }
}

TEST(VgaRowSet, SpansCrossWordsAndStopAtTheLastRow) {
    const struct {
        const char* what;
        spans added;  // ranges given to add_range
        spans want;
        int count;
    } cases[] = {
        {"none", {}, {}, 0},
        {"every row", {{0, 480}}, {{0, 480}}, 480},
        {"a run over three words", {{60, 200}}, {{60, 200}}, 140},
        {"word edges", {{63, 64}, {64, 65}, {127, 129}}, {{63, 65}, {127, 129}}, 4},
        {"clamped to the screen", {{-5, 2}, {470, 600}}, {{0, 2}, {470, 480}}, 12},
        {"empty and backwards ranges", {{5, 5}, {9, 3}}, {}, 0},
    };
    for (const auto& c : cases) {
        vga_row_set rows;
        for (const auto& [first, last] : c.added)
            rows.add_range(first, last);
        EXPECT_EQ(spans_of(rows), c.want) << c.what;
        EXPECT_EQ(rows.count(), c.count) << c.what;
        EXPECT_EQ(rows.empty(), c.count == 0) << c.what;
    }
}

// Row 0: pixels 0-15 in colours 0-15; pixel (639, 1) in colour 9.
void draw_pattern() {
    for (int x = 0; x < 16; ++x)
        for (int p = 0; p < 4; ++p)
            if ((x >> p) & 1)
                vga.planes[p][x / 8] |= uint8_t(0x80 >> (x % 8));
    vga.planes[0][80 + 79] |= 0x01;
    vga.planes[3][80 + 79] |= 0x01;
}

TEST_F(Vga, RenderIndicesCombinesThePlanes) {
    draw_pattern();
    std::vector<uint8_t> out(640 * 3, 0xEE);
    vga_render_indices(out.data(), 3);
    for (int i = 0; i < 640 * 3; ++i) {
        const int x = i % 640, y = i / 640;
        const int expected = (y == 0 && x < 16) ? x : (y == 1 && x == 639) ? 9 : 0;
        ASSERT_EQ(out[i], expected) << "pixel " << x << "," << y;
    }
}

TEST_F(Vga, RenderRgbShowsWhatEachIndexShows) {
    draw_pattern();
    std::vector<uint32_t> out(640 * 2, 0xDEADBEEF);
    vga_render_rgb(out.data(), 2);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(out[x], vga_index_rgb(x)) << "pixel " << x;
    EXPECT_EQ(out[16], vga_index_rgb(0));
    EXPECT_EQ(out[640 + 639], vga_index_rgb(9));
    // The BIOS colours of mode 12h: index 6 is brown, 15 white, 0 black.
    EXPECT_EQ(out[6], 0xAA5500u);
    EXPECT_EQ(out[15], 0xFFFFFFu);
    EXPECT_EQ(out[0], 0x000000u);
    // The picture follows a palette change.
    vga.dac[0x3F][0] = 0;
    vga_render_rgb(out.data(), 2);
    EXPECT_EQ(out[15], 0x00FFFFu);
}

TEST_F(Vga, IndexGoesThroughPaletteColourSelectAndDac) {
    // clang-format off
    const struct {
        uint8_t attr_mode, color_select, palreg;
        int dac_index;
    } cases[] = {
        {0x01, 0x00, 0x14, 0x14},  // four blocks of 64, block 0
        {0x01, 0x04, 0x3F, 0x7F},  // block 1 adds 40h
        {0x01, 0x0C, 0x05, 0xC5},
        {0x01, 0x03, 0x05, 0x05},  // bits 0-1 of colour select unused here
        {0x81, 0x00, 0x3A, 0x0A},  // sixteen blocks of 16: palette bits 4-5 dropped
        {0x81, 0x02, 0x05, 0x25},
        {0x81, 0x0F, 0x03, 0xF3},
    };
    // clang-format on
    for (int i = 0; i < 256; ++i) {
        vga.dac[i][0] = uint8_t(i & 0x3F);
        vga.dac[i][1] = uint8_t(i >> 2);
        vga.dac[i][2] = 0x3F;
    }
    for (const auto& c : cases) {
        vga.attr_mode = c.attr_mode;
        vga.attr_color_select = c.color_select;
        vga.attr_palette[7] = c.palreg;
        const uint8_t r = uint8_t(c.dac_index & 0x3F), g = uint8_t(c.dac_index >> 2);
        const uint32_t expected = uint32_t((r << 2 | r >> 4) << 16 | (g << 2 | g >> 4) << 8 | 0xFF);
        EXPECT_EQ(vga_index_rgb(7), expected) << "DAC " << std::hex << c.dac_index;
    }
}

TEST_F(Vga, MemoryWrapsAt64KWhenRenderingManyRows) {
    // 820 rows of 80 bytes run past 64 KiB: the last row is read from the start.
    vga.planes[0][0] = 0x80;
    std::vector<uint8_t> out(640 * 820);
    vga_render_indices(out.data(), 820);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[size_t(640) * 819 + 128], 1);  // offset 65520 + 16 wraps to 0
}

}  // namespace
