// The sample crops: each file holds what its text source says, and the
// editor shows it.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "built.h"
#include "crop/hotboxes.h"
#include "state/cropvalue.h"

namespace {

// Each name picks two files: samples/NAME.txt in the source tree and samples/NAME.crp among the
// built data. A name added here runs through every TEST_P below.
const char* const samples[] = {"wheat", "maize", "tomato"};

// The text source read back the plain way: fields by name, the name, the
// framed text lines and the picture rows.
struct SampleSource {
    std::map<std::string, long> fields;
    std::string name;
    std::vector<std::string> buy, bureau;
    std::map<std::string, std::vector<std::string>> pictures;  // "growth 3" -> rows
};

// Cuts at the first '#', wherever it stands, then trims both ends: "  maxwater 30  # mm" gives
// "maxwater 30". Without a '#', find returns npos and substr keeps the whole line.
std::string without_comment(const std::string& s) {
    size_t q = s.find('#');
    std::string t = s.substr(0, q);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back())))
        t.pop_back();
    size_t b = t.find_first_not_of(" \t");
    return b == std::string::npos ? "" : t.substr(b);
}

SampleSource read_source(const std::string& name) {
    // A source that cannot be opened gives an empty SampleSource; the check for an empty name in
    // NameAndTextsAreThoseOfTheSource then fails.
    std::ifstream in(source("samples/" + name + ".txt"));
    SampleSource s;
    std::string line;
    // The block being read, if there is one: text for framed lines, rows for a picture. Both point
    // into s, and rows stays valid as pictures are added because map elements do not move.
    std::vector<std::string>* text = nullptr;
    std::vector<std::string>* rows = nullptr;
    while (std::getline(in, line)) {
        // Tested on the raw line, before comments go, so that '#' and trailing spaces inside the
        // frame are kept.
        if (text && !line.empty() && line[0] == '|') {
            text->push_back(line.substr(1, line.rfind('|') - 1));
            continue;
        }
        // Any unframed line ends a text block, even a blank one. A picture block outlasts blank
        // and comment lines, since rows is reset only further down.
        text = nullptr;
        std::string body = without_comment(line);
        if (body.empty())
            continue;
        // Keys that start with a to f, such as buy or chill_hours, would pass for pixel rows here,
        // so they cannot come directly after a picture's rows. The next "picture" line does end
        // the block.
        if (rows && std::isxdigit(static_cast<unsigned char>(body[0]))) {
            rows->push_back(body);
            continue;
        }
        rows = nullptr;
        std::istringstream words(body);
        std::string key;
        words >> key;
        if (key == "name") {
            size_t a = body.find('"'), b = body.rfind('"');
            s.name = body.substr(a + 1, b - a - 1);
        } else if (key == "buy") {
            text = &s.buy;
        } else if (key == "bureau") {
            text = &s.bureau;
        } else if (key == "picture") {
            // Skips the 8 characters of "picture ", so "picture growth 3" is stored under "growth
            // 3". The keys must match those of picture_places() letter for letter.
            rows = &s.pictures[body.substr(8)];
        } else {
            words >> s.fields[key];
        }
    }
    return s;
}

struct PictureAt {
    std::string key;
    size_t offset;
    int w, h;
};

// A 16 x 16 picture takes 2 bytes x 16 rows x 4 planes = 128 bytes, so the eight growth pictures
// fill 0 to 1023.
std::vector<PictureAt> picture_places() {
    std::vector<PictureAt> p;
    for (int n = 0; n < 8; ++n)
        p.push_back({"growth " + std::to_string(n), size_t(128 * n), 16, 16});
    // 112 / 8 x 64 = 896 bytes a plane and 3584 for all four, which puts the first field picture
    // at 1024 + 3584 = 4608.
    p.push_back({"big", 1024, 112, 64});
    for (int n = 0; n < 4; ++n)
        p.push_back({"field " + std::to_string(n), size_t(4608 + 128 * n), 16, 16});
    p.push_back({"harvest", 5120, 16, 16});
    p.push_back({"seed", 5248, 16, 16});
    return p;
}

// Two-byte values are low byte first and unsigned whatever is_signed says: 0x2C, 0x01 gives 300.
// For one byte the flag matters: 0xFF is -1 or 255.
long record_value(const std::vector<uint8_t>& file, size_t offset, int bytes, bool is_signed) {
    const uint8_t* r = &file[CROPRECORD_AT + offset];
    if (bytes == 1)
        return is_signed ? long(int8_t(r[0])) : long(r[0]);
    return long(uint16_t(r[0] | r[1] << 8));
}

}  // namespace

class Sample : public ::testing::TestWithParam<const char*> {
protected:
    std::vector<uint8_t> file = read_file(built(std::string("samples/") + GetParam() + ".crp"));
    SampleSource src = read_source(GetParam());
};

TEST_P(Sample, RecordHoldsTheNamedFields) {
    ASSERT_EQ(file.size(), 5890u);
    // The fields the editor shows, at their file places; a field that the
    // source does not name must be 0.
    const struct {
        const char* name;
        size_t offset;
        int bytes;
        bool is_signed;
    } cases[] = {
        {"stage_loop", 18, 1, true},          {"chill_hours", 28, 2, false},
        {"degree_days", 30, 2, false},        {"harvest_yield_peracre", 32, 2, false},
        {"market_value", 34, 2, false},       {"minwater", 40, 2, false},
        {"maxwater", 42, 2, false},           {"stg_remove_k", 52, 1, false},
        {"growth_weeks", 56, 1, false},       {"harvest_method", 57, 1, false},
        {"pest_resistance", 58, 1, false},    {"weed_resistance", 59, 1, false},
        {"disease_resistance", 60, 1, false}, {"toxin_resistance", 61, 1, false},
        {"replant_status", 62, 1, false},     {"special_status", 63, 1, false},
        {"fruitingweek", 76, 1, false},       {"tree3word", 88, 2, false},
    };
    for (const auto& c : cases) {
        long want = src.fields.count(c.name) ? src.fields.at(c.name) : 0;
        EXPECT_EQ(record_value(file, c.offset, c.bytes, c.is_signed), want) << c.name;
    }
    // The last named field, tree3word, takes bytes 88 and 89; the rest of the 128-byte record must
    // be zero.
    for (int i = 90; i < 128; ++i)
        EXPECT_EQ(file[CROPRECORD_AT + i], 0) << "pad0 byte " << i - 90;
}

TEST_P(Sample, NameAndTextsAreThoseOfTheSource) {
    ASSERT_FALSE(src.name.empty());
    // One byte more than the field, so that a name filling all 16 still ends in a zero.
    char name[17] = {};
    std::memcpy(name, &file[CROPRECORD_AT], 16);
    EXPECT_EQ(std::string(name), src.name);

    // Eight buy lines of 16 characters take 128 bytes, which is where the bureau lines of 32
    // begin.
    const struct {
        const std::vector<std::string>* lines;
        size_t at;
        int width;
    } texts[] = {{&src.buy, CROPTEXTS_AT, 16}, {&src.bureau, CROPTEXTS_AT + 128, 32}};
    for (const auto& t : texts) {
        ASSERT_EQ(t.lines->size(), 8u);
        int written = 0;
        for (int r = 0; r < 8; ++r) {
            std::string want = (*t.lines)[r];
            // The file holds fixed-width lines without terminators, so a shorter source line is
            // filled up with spaces before comparing.
            want.resize(size_t(t.width), ' ');
            std::string got(reinterpret_cast<const char*>(&file[t.at + size_t(r * t.width)]), size_t(t.width));
            EXPECT_EQ(got, want) << "line " << r;
            written += got.find_first_not_of(' ') != std::string::npos;
        }
        EXPECT_GE(written, 4) << "a sample's texts are written";
    }
    EXPECT_EQ(file[5888], 0);
    EXPECT_EQ(file[5889], 0);
}

TEST_P(Sample, EveryPictureIsDrawnAndStoredPlanar) {
    for (const PictureAt& p : picture_places()) {
        ASSERT_TRUE(src.pictures.count(p.key)) << "picture " << p.key;
        const std::vector<std::string>& rows = src.pictures.at(p.key);
        ASSERT_EQ(rows.size(), size_t(p.h)) << p.key;
        std::set<int> colours;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                // One hex digit is one pixel: 'c' is colour 12. In a row that is too short, stoi
                // gets an empty string and throws, which fails the test.
                int want = std::stoi(rows[y].substr(size_t(x), 1), nullptr, 16);
                colours.insert(want);
                ASSERT_EQ(planar_pixel(&file[p.offset], p.w, p.h, x, y), want) << p.key << " at " << x << "," << y;
            }
        EXPECT_GE(colours.size(), 2u) << "picture " << p.key << " is one flat colour";
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, Sample, ::testing::ValuesIn(samples));

TEST(SampleInTheEditor, ShowsItsPicturesWithinTheMainScreen) {
    std::string dir = make_temp_dir("data-wheat");
    write_file(dir + "/wheat.crp", read_file(built("samples/wheat.crp")));
    // A key ends the title screen; the main loop takes it and only redraws the bars.
    ReplayResult r = run_replay(dir, "key a\nsnap main.png\nkey Esc\n", {"wheat.crp"});
    ASSERT_EQ(r.status, 0) << r.output;
    IndexedImage shot = read_snapshot(dir + "/main.png");
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);

    std::vector<uint8_t> file = read_file(built("samples/wheat.crp"));
    // The picture is shown at double size from (200, 56). One screen pixel of each 2 x 2 cell is
    // compared, the right one of its upper row: picture pixel (3, 5) is looked up at (207, 66).
    for (int j = 0; j < 64; ++j)
        for (int i = 0; i < 112; ++i)
            ASSERT_EQ(shot.at(200 + 2 * i + 1, 56 + 2 * j), planar_pixel(&file[1024], 112, 64, i, j)) << i << "," << j;

    // Around the controls, the screen is the main screen picture as built:
    // the program's drawing stays inside its places.
    Screen main = decode_chunks(read_file(built("mainscrn.int")));
    auto inside_a_control = [](int x, int y) {
        for (int n = 0; n < numhotsdefined; ++n) {
            const hotboxes& hb = hboxlist[n];
            if (x >= hb.xloc && x < hb.xloc + hb.xsize && y >= hb.yloc && y < hb.yloc + hb.ysize)
                return true;
        }
        // Two places the program draws in that are tested apart from the hot boxes: the 24 x 24
        // colour swatch and the 128 x 8 strip of the crop's name.
        return (x >= 400 && x < 424 && y >= 372 && y < 396) || (y >= 45 && y < 53 && x >= 248 && x < 376);
    };
    int differ = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (!inside_a_control(x, y) && shot.at(x, y) != main.at(x, y))
                ++differ;
    // The mouse cursor is the only other drawing: 16 x 16 at most.
    EXPECT_LE(differ, 256);
}
