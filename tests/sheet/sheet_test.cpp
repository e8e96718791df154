// vornel-crp sheet and export --animate end to end, read back with libpng
// and zlib: the pictures cell for cell, the figures and names glyph for
// glyph in the editor's font, a damaged crop's row, the order of rows, and
// the animation's frames chunk by chunk.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "cli/crp.h"
#include "sheet/contactsheet.h"
#include "state/croprecord.h"

namespace L = sheet_layout;

namespace {

// Builds crop files from seeded random bytes, runs the command-line program on them and compares
// what it wrote with those same bytes. crop_file both writes a crop and returns its bytes, so a
// test can look up an expected pixel with planar_pixel while the program reads the file. Sheets
// come back through read_snapshot, then expect_cells checks their pictures and read_text turns
// their drawn text into strings. Animations go through parse_apng, which gathers each frame's
// compressed data, and frame_pixels, which unpacks it. The last test runs no program and compares
// image files already on disk.
constexpr size_t RECORD_AT = PICTURE_PART;

// The fifteen pictures by where the file holds them.
struct pic {
    size_t at;
    int w, h;
};
// A 16 x 16 picture in four planes of one bit a pixel takes 16 * 16 * 4 / 8 = 128 bytes, hence the
// step. Growth phases 0 to 7 fill bytes 0 to 1023, so BIG follows at 1024.
constexpr pic GROWTH(int n) { return {size_t(128 * n), 16, 16}; }
// 112 x 64 pixels take 3584 bytes, which ends at 4608, where the first field picture begins.
constexpr pic BIG = {1024, 112, 64};
constexpr pic FIELD(int n) { return {size_t(4608 + 128 * n), 16, 16}; }
// Four field pictures of 128 bytes from 4608 end at 5120, and the seed follows the harvest picture
// 128 bytes on.
constexpr pic HARVEST = {5120, 16, 16}, SEED = {5248, 16, 16};

// vornel-crp in a folder of its own, and crops with a name.
class sheet : public crp {
protected:
    // Random pictures, texts and figures, with the given name.
    std::vector<uint8_t> crop_file(const std::string& file, const std::string& name, unsigned seed) const {
        // The same seed gives the same bytes on each run, so a failure can be repeated. Fields
        // that a test does not set hold random values.
        std::mt19937 rng(seed);
        std::vector<uint8_t> f(CROP_BYTES);
        for (auto& b : f)
            b = uint8_t(rng());
        // The sixteen name bytes are cleared first, so a short name is followed by zeros and not
        // by random characters. A longer name is cut at 16 bytes, and one of exactly 16 has no
        // zero after it.
        std::memset(&f[RECORD_AT], 0, 16);
        std::memcpy(&f[RECORD_AT], name.data(), std::min<size_t>(name.size(), 16));
        write_file(path(file), f);
        return f;
    }

    template <class T>
    static void set(std::vector<uint8_t>& f, size_t offset, T value) {
        // Offsets count from the start of the record, not of the file. Copying bytes avoids any
        // need for the field to be aligned in the vector. Only the vector changes: the caller has
        // to write the file again before the program can see the value.
        std::memcpy(&f[RECORD_AT + offset], &value, sizeof value);
    }
};

// The font file's glyphs: plane 0's eight rows of each (all planes are
// alike in the editor's font).
struct font {
    // A glyph takes 32 bytes, eight for each of four planes, and the first glyph is that of code
    // 32. Row y of 'A' (65) in plane 0 is therefore byte 32 * 33 + y = 1056 + y, with the leftmost
    // pixel in the highest bit.
    std::vector<uint8_t> bytes = read_file(std::string(VORNEL_BUILD_DATA_DIR) + "/egafont.fnt");
    bool bit(int code, int x, int y) const { return bytes[size_t(32 * (code - 32) + y)] & (0x80 >> x); }
};

// The characters of `cells` cells from (x, y) at sheet scale `scale`: each
// cell compared with every glyph, ink where the glyph has a bit and
// background elsewhere; '?' where none fits.
std::string read_text(const IndexedImage& img, int scale, int x, int y, int cells, uint8_t ink, uint8_t ground) {
    // Static, so the font file is read on the first call and kept for the later ones.
    static const font f;
    std::string s;
    for (int k = 0; k < cells; ++k) {
        char got = '?';
        // The lowest code that fits wins, because the loop stops once got is no longer '?'. A real
        // question mark also ends up as '?', so that character in a result does not by itself mean
        // that nothing fitted.
        for (int code = 32; code <= 125 && got == '?'; ++code) {
            bool fits = true;
            // Coordinates are in unscaled sheet pixels, and only the top left pixel of each scaled
            // block is looked at. A pixel in any colour other than ink or ground makes the glyph
            // fail, so reading text also checks its colours.
            for (int r = 0; r < 8 && fits; ++r)
                for (int b = 0; b < 8 && fits; ++b)
                    fits = img.at(scale * (x + 8 * k + b), scale * (y + r)) == (f.bit(code, b, r) ? ink : ground);
            if (fits)
                got = char(code);
        }
        s += got;
    }
    return s;
}

std::string trimmed(std::string s) {
    // Only the padding on the right goes; a name drawn too far to the right keeps its leading
    // spaces and fails the comparison.
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

int row_top(int row) { return L::HEADER_HEIGHT + L::ROW_HEIGHT * row + L::TOP; }

std::string row_name(const IndexedImage& img, int scale, int row) {
    return trimmed(read_text(img, scale, L::NAME_X, row_top(row), L::NAME_CELLS, L::NAME_INK, L::NAME_PLATE));
}

// Every pixel of the picture as a scale x scale block of its colour.
void expect_cells(const IndexedImage& img, int scale, int x, int y, const std::vector<uint8_t>& f, pic p,
                  const std::string& what) {
    SCOPED_TRACE(what);
    // At scale 3 with x = 10, picture column 2 must fill sheet columns 36 to 38. ASSERT_EQ leaves
    // only this function at the first wrong pixel, so one bad picture gives one failure and the
    // caller goes on to the next.
    for (int j = 0; j < p.h; ++j)
        for (int i = 0; i < p.w; ++i)
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    ASSERT_EQ(img.at(scale * (x + i) + dx, scale * (y + j) + dy),
                              planar_pixel(&f[p.at], p.w, p.h, i, j))
                        << "pixel " << i << "," << j;
}

TEST_F(sheet, picture_cells_are_the_crops_pictures_pixel_for_pixel) {
    std::vector<std::vector<uint8_t>> crops;
    for (unsigned seed : {1u, 2u, 3u})
        crops.push_back(crop_file("c" + std::to_string(seed) + ".crp", "crop " + std::to_string(seed), seed));
    for (int scale : {1, 3}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        // Sorting by file makes row n show crops[n], which the lookup below relies on.
        const ProgramResult r = vcrp(
            {"sheet", "--sort", "file", "--scale", std::to_string(scale), "-o", "s.png", "c1.crp", "c2.crp", "c3.crp"});
        ASSERT_EQ(r.status, 0) << r.err;
        const IndexedImage img = read_snapshot(path("s.png"));
        // The size is asserted before any pixel is read, so the loops below stay inside the image.
        ASSERT_EQ(img.width, L::WIDTH * scale);
        ASSERT_EQ(img.height, (L::HEADER_HEIGHT + 3 * L::ROW_HEIGHT) * scale);
        for (int row = 0; row < 3; ++row) {
            const std::vector<uint8_t>& f = crops[size_t(row)];
            const int y = row_top(row);
            expect_cells(img, scale, L::BIG_X, y, f, BIG, "big");
            // The four field pictures stand two by two: n = 1 is top right, n = 2 bottom left.
            for (int n = 0; n < 4; ++n)
                expect_cells(img, scale, L::FIELDS_X + L::FIELD_STEP * (n % 2), y + L::FIELD_STEP * (n / 2), f,
                             FIELD(n), "field " + std::to_string(n));
            expect_cells(img, scale, L::HARVEST_X, y, f, HARVEST, "harvest");
            expect_cells(img, scale, L::SEED_X, y, f, SEED, "seed");
            for (int n = 0; n < 8; ++n)
                expect_cells(img, scale, L::GROWTH_X + L::GROWTH_STEP * n, y, f, GROWTH(n),
                             "growth " + std::to_string(n));
        }
    }
}

TEST_F(sheet, figures_and_name_read_back_in_the_font_as_the_bars_and_toggles_show_them) {
    // The name is expected to end at the '@', so only "Rye" shows. The file written here is
    // replaced once the fields below are set.
    std::vector<uint8_t> f = crop_file("f.crp", "Rye@hidden", 7);
    set<uint8_t>(f, offsetof(crop, pest_resistance), 120);
    set<uint8_t>(f, offsetof(crop, weed_resistance), 0);
    set<uint8_t>(f, offsetof(crop, disease_resistance), 255);
    set<uint8_t>(f, offsetof(crop, toxin_resistance), 7);
    set<uint16_t>(f, offsetof(crop, market_value), 100);  // price 10 a unit
    // Value/acre multiplies price by yield: 10 * 42 = 420.
    set<uint16_t>(f, offsetof(crop, harvest_yield_peracre), 42);
    // 300 * 256 = 76800, which leaves 11264 in 16 bits, and 11264 / 256 = 44 is the figure
    // expected on the sheet.
    set<uint16_t>(f, offsetof(crop, degree_days), 300);  // x 256 wraps in 16 bits
    set<uint16_t>(f, offsetof(crop, chill_hours), 5);
    set<uint16_t>(f, offsetof(crop, minwater), 10);
    set<uint16_t>(f, offsetof(crop, maxwater), 30);
    // -1 becomes 65535, and times 8192 that leaves 57344 in 16 bits; 57344 / 8192 = 7.
    set<int8_t>(f, offsetof(crop, stage_loop), -1);  // sign-extended, x 8192, wraps
    set<uint8_t>(f, offsetof(crop, fruitingweek), 12);
    set<uint8_t>(f, offsetof(crop, stg_remove_k), 60);
    // 48 * 1366 = 65568, and the 32 left after the wrap is less than one step of 1366, so the
    // sheet shows 0.
    set<uint8_t>(f, offsetof(crop, growth_weeks), 48);      // x 1366 wraps to 32
    set<uint8_t>(f, offsetof(crop, replant_status), 0x04);  // replant (bit clear) and tree on
    set<uint8_t>(f, offsetof(crop, harvest_method), 0x01);
    set<uint8_t>(f, offsetof(crop, special_status), 0x00);
    write_file(path("f.crp"), f);
    ASSERT_EQ(vcrp({"sheet", "-o", "s.png", "f.crp"}).status, 0);
    const IndexedImage img = read_snapshot(path("s.png"));

    EXPECT_EQ(row_name(img, 1, 0), "Rye");
    // The file name is placed from the top of the row itself, without the TOP margin that row_top
    // adds, and is drawn straight on the background, not on the name plate.
    EXPECT_EQ(trimmed(read_text(img, 1, L::NAME_X, L::HEADER_HEIGHT + L::FILE_Y, L::NAME_CELLS, L::INK, L::BACKGROUND)),
              "f.crp");
    // One inner list for each column of L::FIGURES, in the same order, with its lines from top to
    // bottom.
    const std::vector<std::vector<std::pair<std::string, std::string>>> want = {
        {{"Pest", "120"},
         {"Weed", "0"},
         {"Disease", "255"},
         {"Toxin", "7"},
         {"Value/acre", "420"},
         {"Degree days", "44"}},
        {{"Chill hours", "5"},
         {"Water", "20"},
         {"Stage loop", "7"},
         {"Fruit week", "12"},
         {"Potassium removal", "60"},
         {"Growth weeks", "0"}},
        {{"Replant", "on"}, {"Tree", "on"}, {"Manual harvest", "on"}, {"Crop circle", "off"}, {"Illegal", "off"}},
    };
    for (size_t c = 0; c < want.size(); ++c)
        for (size_t line = 0; line < want[c].size(); ++line) {
            const auto& [label, value] = want[c][line];
            const int cells = L::FIGURES[c].cells;
            // A line is read at the full width of its column, with the label flush left, the value
            // flush right and spaces between. The column must have room for both, since the count
            // of spaces is unsigned: "Potassium removal" and "60" need at least 19 cells.
            const std::string shown =
                read_text(img, 1, L::FIGURES[c].x, row_top(0) + L::LINE * int(line), cells, L::INK, L::BACKGROUND);
            EXPECT_EQ(shown, label + std::string(size_t(cells) - label.size() - value.size(), ' ') + value);
        }
}

TEST_F(sheet, a_folder_with_a_damaged_crop_still_gives_a_sheet_whose_row_says_why) {
    const std::vector<uint8_t> good = crop_file("good.crp", "Good", 11);
    write_file(path("short.crp"), std::vector<uint8_t>(100, 0x55));
    crop_file("other.txt", "not on the sheet", 12);  // only *.crp files of a folder
    // A folder whose name ends in .crp matches like a file but cannot be read as one, so it gets a
    // row of its own with an error.
    std::filesystem::create_directory(path("sub.crp"));
    const ProgramResult r = vcrp({"sheet", "--sort", "file", "-o", "s.png", "."});
    // Status 3 goes with a sheet that was still written but has unreadable crops on it.
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("./short.crp: not a crop file: 100 bytes long"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("./sub.crp: cannot be read: "), std::string::npos) << r.err;  // a folder
    const IndexedImage img = read_snapshot(path("s.png"));
    // Three rows for good, short and sub: other.txt has none.
    ASSERT_EQ(img.height, L::HEADER_HEIGHT + 3 * L::ROW_HEIGHT);
    EXPECT_EQ(row_name(img, 1, 0), "Good");
    expect_cells(img, 1, L::BIG_X, row_top(0), good, BIG, "the good crop's picture");
    // With no name to be read from the crop, the row shows the file's name without its folder.
    EXPECT_EQ(row_name(img, 1, 1), "short.crp");
    const std::string why = "./short.crp: not a crop file: 100 bytes long, a crop file has 5890";
    // The reason stands where the big picture would begin and in an ink of its own.
    EXPECT_EQ(read_text(img, 1, L::BIG_X, row_top(1), int(why.size()), L::TROUBLE_INK, L::BACKGROUND), why);
    EXPECT_EQ(row_name(img, 1, 2), "sub.crp");
}

TEST_F(sheet, rows_sort_by_name_any_case_with_unreadable_crops_last_or_by_file) {
    crop_file("a.crp", "gamma", 1);
    crop_file("b.crp", "Alpha", 2);
    crop_file("c.crp", "beta", 3);
    // Three bytes are too few for a crop, so this row goes by its file name.
    write_file(path("0.crp"), {1, 2, 3});
    struct order_case {
        std::vector<std::string> args;
        std::vector<std::string> names;
    };
    // Without --sort the order must be the same as with --sort name. By name the unreadable crop
    // comes last although '0' sorts before letters; by file it takes its ordinary place.
    const order_case cases[] = {
        {{}, {"Alpha", "beta", "gamma", "0.crp"}},
        {{"--sort", "name"}, {"Alpha", "beta", "gamma", "0.crp"}},
        {{"--sort", "file"}, {"0.crp", "gamma", "Alpha", "beta"}},
    };
    for (const order_case& c : cases) {
        // The files are given in an order that matches none of the expected ones, so a sheet that
        // kept the order of the command line would fail.
        std::vector<std::string> args = {"sheet", "-o", "s.png", "c.crp", "a.crp", "0.crp", "b.crp"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(vcrp(args).status, 3);
        const IndexedImage img = read_snapshot(path("s.png"));
        for (size_t row = 0; row < c.names.size(); ++row)
            EXPECT_EQ(row_name(img, 1, int(row)), c.names[row]) << "row " << row;
    }
}

// Names as a file manager orders them: case does not count, and numbers go
// by their value (leading zeros and all), the exact name breaking a tie.
TEST_F(sheet, names_sort_as_a_file_manager_sorts_them) {
    const std::vector<std::string> names = {"crop10", "Crop9", "beta", "crop2", "Alpha", "crop010b", "ALPHA", "crop1"};
    std::vector<std::string> args = {"sheet", "-o", "s.png"};
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string file = "f" + std::to_string(i) + ".crp";
        crop_file(file, names[i], uint8_t(i + 1));
        args.push_back(file);
    }
    ASSERT_EQ(vcrp(args).status, 0);
    const IndexedImage img = read_snapshot(path("s.png"));
    // ALPHA and Alpha tie when case is ignored, and the exact bytes put 'L' before 'l'. 010 counts
    // as 10, so crop10 and crop010b are equal up to the number, and the one that ends there comes
    // first.
    const std::vector<std::string> sorted = {"ALPHA", "Alpha", "beta", "crop1", "crop2", "Crop9", "crop10", "crop010b"};
    for (size_t row = 0; row < sorted.size(); ++row)
        EXPECT_EQ(row_name(img, 1, int(row)), sorted[row]) << "row " << row;
}

TEST_F(sheet, refusals_write_no_sheet) {
    std::filesystem::create_directory(path("empty"));
    // A good crop, so that the later cases can fail only for their options.
    crop_file("c.crp", "c", 1);
    const std::vector<std::vector<std::string>> refused = {
        {"sheet", "-o", "s.png", "empty"},                  // nothing to draw
        {"sheet", "-o", "s.png", "--scale", "9", "c.crp"},  // out of range
        {"sheet", "--sort", "size", "-o", "s.png", "c.crp"},
        {"sheet", "c.crp"},  // no -o
    };
    for (const auto& args : refused) {
        const ProgramResult r = vcrp(args);
        EXPECT_NE(r.status, 0) << args.back();
        EXPECT_FALSE(r.err.empty());
        // All the cases share one folder and none may make s.png, so a file left by any of them
        // also fails those after it.
        EXPECT_FALSE(file_exists(path("s.png")));
    }
}

// A crop file where OUT.png belongs (as `sheet -o *.crp` puts the first
// crop there) is a wrong command line: nothing is written over, nothing made.
TEST_F(sheet, an_output_not_named_png_is_refused_before_anything_is_written) {
    crop_file("c.crp", "c", 1);
    // Its bytes are kept to show that the refused output was not touched.
    const std::vector<uint8_t> other = crop_file("other.crp", "other", 2);
    const std::vector<std::vector<std::string>> refused = {
        {"sheet", "-o", "other.crp", "c.crp"},
        {"export", "--animate", "other.crp", "c.crp"},
        {"export", "c.crp", "out", "--animate", "other.crp"},  // the folder neither
    };
    for (const auto& args : refused) {
        SCOPED_TRACE(args.front() + " " + args[1]);
        const ProgramResult r = vcrp(args);
        // Status 2 is for a wrong command line, unlike the 3 given for crops that cannot be read.
        EXPECT_EQ(r.status, 2) << r.err;
        // The message is searched in two parts, which leaves open what it calls the output, so one
        // check serves both sheet and export.
        EXPECT_NE(r.err.find("other.crp: the "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(" is written as .png; name it so"), std::string::npos) << r.err;
        EXPECT_EQ(read_file(path("other.crp")), other);
        EXPECT_FALSE(file_exists(path("out")));
    }
    // Any case of .png will do.
    EXPECT_EQ(vcrp({"sheet", "-o", "S.PNG", "c.crp"}).status, 0);
    // The extension is accepted in mixed case for the animation as well as for the sheet.
    EXPECT_EQ(vcrp({"export", "--animate", "A.Png", "c.crp"}).status, 0);
}

// ---- the animation ----

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// What parse_apng collects from a file. frame_data and delays gain one entry at each fcTL, so the
// same index in both means the same frame.
struct apng {
    // plays starts at 99 because 0 is a meaningful value, to repeat without end: a file with no
    // acTL chunk cannot pass for one that loops.
    uint32_t frames = 0, plays = 99, width = 0, height = 0;
    std::vector<std::vector<uint8_t>> frame_data;  // the packed rows of each frame, in order
    std::vector<std::pair<int, int>> delays;       // numerator, denominator
    bool first_frame_is_image = false;
};

// The chunks in order, each checksum checked, the sequence numbers running
// 0, 1, 2, ... over fcTL and fdAT as the format demands.
apng parse_apng(const std::vector<uint8_t>& file) {
    apng a;
    // Steps over the eight bytes of the PNG signature.
    size_t at = 8;
    uint32_t sequence = 0;
    bool in_frame = false, seen_idat = false;
    // A chunk takes at least 12 bytes: four each for length, type and checksum, with the data
    // between the last two.
    while (at + 12 <= file.size()) {
        const uint32_t len = be32(&file[at]);
        const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const uint8_t* d = &file[at + 8];
        // The checksum covers the type and the data but not the length, hence len + 4 from the
        // type on.
        EXPECT_EQ(crc32(0, &file[at + 4], len + 4), be32(d + len)) << type;
        if (type == "IHDR") {
            a.width = be32(d);
            a.height = be32(d + 4);
        } else if (type == "acTL") {
            // The format wants acTL before the image data, or a viewer would take the file for a
            // still picture.
            EXPECT_FALSE(seen_idat);
            a.frames = be32(d);
            a.plays = be32(d + 4);
        } else if (type == "fcTL") {
            // fcTL and fdAT share one counter. With one fdAT for each frame after the first, eight
            // frames use the numbers 0 to 14.
            EXPECT_EQ(be32(d), sequence++);
            // Each frame must cover the whole image at offset 0,0. That lets the test unpack every
            // frame with the file's width and height, with no need to lay one over another.
            EXPECT_EQ(be32(d + 4), a.width);
            EXPECT_EQ(be32(d + 8), a.height);
            EXPECT_EQ(be32(d + 12), 0u);
            EXPECT_EQ(be32(d + 16), 0u);
            // Two 16-bit numbers with the high byte first: 500 is stored as 1 and 244.
            a.delays.push_back({d[20] << 8 | d[21], d[22] << 8 | d[23]});
            a.frame_data.emplace_back();
            in_frame = true;
            if (!seen_idat)
                a.first_frame_is_image = true;
        } else if (type == "IDAT") {
            seen_idat = true;
            // IDAT data belongs to the animation only if an fcTL came before it; it is then the
            // first frame.
            if (in_frame && a.frame_data.size() == 1)
                a.frame_data.back().insert(a.frame_data.back().end(), d, d + len);
        } else if (type == "fdAT") {
            EXPECT_EQ(be32(d), sequence++);
            // The first four bytes are the sequence number; the rest is what an IDAT would hold. A
            // frame may be spread over several chunks, which join into one zlib stream.
            a.frame_data.back().insert(a.frame_data.back().end(), d + 4, d + len);
        }
        at += 12 + len;
        if (type == "IEND")
            break;
    }
    // Fails if bytes follow IEND or the file stops short of a whole chunk.
    EXPECT_EQ(at, file.size());
    return a;
}

// A frame's packed rows as colour indices (8-bit, unfiltered as written,
// but any filter 0 row is taken as it is and others fail the test).
std::vector<uint8_t> frame_pixels(const std::vector<uint8_t>& packed, uint32_t w, uint32_t h) {
    // Each row has one filter byte before its pixels, so a 16 x 16 frame unpacks to 16 * 17 = 272
    // bytes.
    std::vector<uint8_t> raw(size_t(h) * (w + 1));
    // Goes in as the room available and comes back as the number of bytes unpacked, so the check
    // below also catches a stream with too few rows.
    uLongf n = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &n, packed.data(), packed.size()), Z_OK);
    EXPECT_EQ(n, raw.size());
    std::vector<uint8_t> px;
    for (uint32_t y = 0; y < h; ++y) {
        EXPECT_EQ(raw[y * (w + 1)], 0) << "row filter";
        // Drops the filter byte. At width 16, row 2 has its filter at byte 34 and its pixels at 35
        // to 50.
        px.insert(px.end(), raw.begin() + long(y * (w + 1) + 1), raw.begin() + long((y + 1) * (w + 1)));
    }
    return px;
}

TEST_F(sheet, animation_has_the_eight_growth_phases_in_order_and_plain_viewers_see_phase_0) {
    const std::vector<uint8_t> f = crop_file("g.crp", "g", 21);
    // The first pair is the default delay and the second differs in both values. The second run
    // writes over the first one's grow.png.
    for (const auto& [scale, delay] : {std::pair{1, 500}, std::pair{3, 120}}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        std::vector<std::string> args = {"export", "g.crp", "--animate", "grow.png", "--scale", std::to_string(scale)};
        // --delay is left out for 500, so that round checks the default.
        if (delay != 500)
            args.insert(args.end(), {"--delay", std::to_string(delay)});
        const ProgramResult r = vcrp(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<uint8_t> file = read_file(path("grow.png"));
        const apng a = parse_apng(file);
        EXPECT_EQ(a.frames, 8u);
        // 0 plays means that the animation repeats for ever.
        EXPECT_EQ(a.plays, 0u);
        // Asserted, since the loop below indexes eight frames.
        ASSERT_EQ(a.frame_data.size(), 8u);
        EXPECT_TRUE(a.first_frame_is_image);
        ASSERT_EQ(a.width, uint32_t(16 * scale));
        for (int n = 0; n < 8; ++n) {
            SCOPED_TRACE("phase " + std::to_string(n));
            // The delay is a fraction of a second, so milliseconds go over 1000.
            EXPECT_EQ(a.delays[size_t(n)], (std::pair{delay, 1000}));
            const std::vector<uint8_t> px = frame_pixels(a.frame_data[size_t(n)], a.width, a.height);
            for (int y = 0; y < 16 * scale; ++y)
                for (int x = 0; x < 16 * scale; ++x)
                    ASSERT_EQ(px[size_t(y * 16 * scale + x)],
                              planar_pixel(&f[GROWTH(n).at], 16, 16, x / scale, y / scale));
        }
        // libpng, which knows no animation, reads it as a valid PNG of phase 0.
        const IndexedImage img = read_snapshot(path("grow.png"));
        // Dividing by the scale maps each pixel of a block back to its source: at scale 3, columns
        // 3 to 5 all come from column 1.
        for (int y = 0; y < 16 * scale; ++y)
            for (int x = 0; x < 16 * scale; ++x)
                ASSERT_EQ(img.at(x, y), planar_pixel(&f[GROWTH(0).at], 16, 16, x / scale, y / scale));
    }
    EXPECT_FALSE(file_exists(path("g")));  // no folder unless DIR is named
}

TEST_F(sheet, export_takes_a_folder_an_animation_or_both_but_not_neither) {
    crop_file("g.crp", "g", 22);
    EXPECT_EQ(vcrp({"export", "g.crp"}).status, 2);
    EXPECT_EQ(vcrp({"export", "g.crp", "out", "--delay", "100"}).status, 2);  // a delay of no animation
    EXPECT_EQ(vcrp({"export", "g.crp", "--animate", "a.png", "--delay", "0"}).status, 2);
    // Has to stand before the next run, which does make a.png.
    EXPECT_FALSE(file_exists(path("a.png")));
    const ProgramResult both = vcrp({"export", "g.crp", "out", "--animate", "a.png"});
    EXPECT_EQ(both.status, 0) << both.err;
    EXPECT_TRUE(file_exists(path("out/crop.json")));
    EXPECT_TRUE(file_exists(path("a.png")));
}

}  // namespace

namespace {

// The README shows the pictures the build makes, not older ones: make
// docs-images puts the build's into docs/images.
TEST(readme_images, the_committed_contact_sheet_and_animation_are_what_the_build_makes) {
    // The build's pictures lie in docs/images beside its data folder.
    const std::string built = std::filesystem::path(VORNEL_BUILD_DATA_DIR).parent_path().string() + "/docs/images/";
    const std::string committed = std::string(VORNEL_SOURCE_DIR) + "/docs/images/";
    for (const char* name : {"samples-sheet.png", "wheat-growth.png"}) {
        SCOPED_TRACE(name);
        // Asserted first, so that a picture that was never built is reported as such and not as an
        // outdated one.
        ASSERT_TRUE(file_exists(built + name));
        // Whole files are compared, so a change in how the PNG is packed fails too, even with the
        // same pixels. EXPECT_TRUE on the comparison keeps the bytes out of the failure message.
        EXPECT_TRUE(read_file(committed + name) == read_file(built + name))
            << "docs/images is behind the build: run make docs-images";
    }
}

}  // namespace
