// The paint tools end to end: the editor run from replay scripts on a crop
// built here, checked through the file that Save writes and through snapshots.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "state/cropvalue.h"
#include "support/planar.h"
#include "support/replay.h"

namespace {

constexpr size_t PICTURES_SIZE = CROPPICS_BYTES;
constexpr size_t RECORD_AT = CROPRECORD_AT, TEXTS_AT = CROPTEXTS_AT, FILE_SIZE = 5890;

struct slot {
    size_t at;  // file offset of the picture
    int w, h;   // the picture's own size
    int x, y;   // where it shows on the screen, at double size
};

// The fifteen pictures: file offset and screen place.
// clang-format off
const slot SLOTS[15] = {
    {1024, 112, 64, 200, 56},                    // big picture
    {4608 + 512, 16, 16, 512, 56},               // harvest
    {4608 + 512 + 128, 16, 16, 512, 144},        // seed
    {4608, 16, 16, 72, 88},       {4608 + 128, 16, 16, 104, 88},   // field 0, 1
    {4608 + 256, 16, 16, 72, 120}, {4608 + 384, 16, 16, 104, 120}, // field 2, 3
    {0, 16, 16, 160, 224},        {128, 16, 16, 200, 224},  {256, 16, 16, 240, 224},
    {384, 16, 16, 280, 224},      {512, 16, 16, 320, 224},  {640, 16, 16, 360, 224},
    {768, 16, 16, 400, 224},      {896, 16, 16, 440, 224},  // growth 0-7
};
// clang-format on

int pixelof(const std::vector<uint8_t>& file, const slot& s, int i, int j) {
    return planar_pixel(&file[s.at], s.w, s.h, i, j);
}

void setpixelof(std::vector<uint8_t>& file, const slot& s, int i, int j, uint8_t c) {
    set_planar_pixel(&file[s.at], s.w, s.h, i, j, c);
}

// A crop whose fifteen pictures all differ: picture n is colour n + 1 with
// a stripe of colour 0 down its first column, named, with texts and figures.
std::vector<uint8_t> fixturecrop() {
    std::vector<uint8_t> file(FILE_SIZE, 0);
    for (int n = 0; n < 15; ++n)
        for (int j = 0; j < SLOTS[n].h; ++j)
            for (int i = 0; i < SLOTS[n].w; ++i)
                setpixelof(file, SLOTS[n], i, j, i == 0 ? 0 : uint8_t(n + 1));
    std::memcpy(&file[RECORD_AT], "TESTCROP", 8);
    for (size_t i = 16; i < 128; ++i)
        file[RECORD_AT + i] = uint8_t(i * 7);
    for (size_t i = 0; i < 386; ++i)
        file[TEXTS_AT + i] = uint8_t('a' + i % 26);
    return file;
}

// Leaves the title screen, runs the steps, saves and quits.
const char* const START = "click 620 10\n";
const char* const SAVE_AND_QUIT = "click 580 436\nkey Esc\n";

class PaintReplay : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        dir = make_temp_dir("pictures");
        write_file(dir + "/test.crp", fixturecrop());
    }
    // Runs the script on the fixture and returns the saved file.
    std::vector<uint8_t> run(const std::string& steps) {
        ReplayResult r = run_replay(dir, std::string(START) + steps + SAVE_AND_QUIT, {"test.crp"});
        EXPECT_EQ(r.status, 0) << r.output;
        std::vector<uint8_t> saved = read_file(dir + "/test.crp");
        EXPECT_EQ(saved.size(), FILE_SIZE);
        saved.resize(FILE_SIZE);
        return saved;
    }
    // The file a plain Save writes: what every other run is compared with.
    std::vector<uint8_t> plainsave() {
        write_file(dir + "/test.crp", fixturecrop());
        std::vector<uint8_t> saved = run("");
        write_file(dir + "/test.crp", fixturecrop());
        return saved;
    }
    IndexedImage snapshot(const std::string& name) { return read_snapshot(dir + "/" + name); }
};

// Pictures as the fixture has them, with the given pixels changed.
struct change {
    int slot, i, j;
    uint8_t color;
};
void expectpictures(const std::vector<uint8_t>& saved, const std::vector<change>& changes) {
    std::vector<uint8_t> want = fixturecrop();
    for (const change& c : changes)
        setpixelof(want, SLOTS[c.slot], c.i, c.j, c.color);
    for (int n = 0; n < 15; ++n)
        for (int j = 0; j < SLOTS[n].h; ++j)
            for (int i = 0; i < SLOTS[n].w; ++i)
                ASSERT_EQ(pixelof(saved, SLOTS[n], i, j), pixelof(want, SLOTS[n], i, j))
                    << "picture " << n << " pixel " << i << "," << j;
}

TEST_F(PaintReplay, APointClickPaintsOnePicturePixel) { expectpictures(run("click 200 56\n"), {{0, 0, 0, 15}}); }

TEST_F(PaintReplay, TheLastCellOfASmallAreaStaysInside) { expectpictures(run("click 542 86\n"), {{1, 15, 15, 15}}); }

TEST_F(PaintReplay, ThePaletteBoxPicksAndShowsTheColour) {
    run("click 600 400\nmove 300 450\nsnap a.png\n"
        "click 432 360\nmove 300 450\nsnap b.png\n"
        "click 456 384\nmove 300 450\nsnap c.png\n"
        "click 210 60\n");
    const std::pair<const char*, uint8_t> swatches[] = {{"a.png", 15}, {"b.png", 0}, {"c.png", 9}};
    for (auto [name, color] : swatches) {
        IndexedImage img = snapshot(name);
        for (int y = 372; y < 396; ++y)
            for (int x = 400; x < 424; ++x)
                ASSERT_EQ(img.at(x, y), color) << name << " at " << x << "," << y;
    }
}

TEST_F(PaintReplay, SwitchingToolsChangesTheCursorAndKeepsTheColour) {
    std::vector<uint8_t> saved =
        run("click 456 384\n"  // colour 9
            "move 600 10\nsnap bare.png\n"
            "click 452 324\nmove 300 300\nsnap fill.png\n"
            "click 436 324\nmove 300 300\nsnap point.png\n"
            "click 210 60\n");
    expectpictures(saved, {{0, 5, 2, 9}});
    // Pixels where only one of the two shapes draws, in its own colours;
    // the other shows the screen there as it is without a pointer.
    IndexedImage bare = snapshot("bare.png");
    IndexedImage fill = snapshot("fill.png");
    IndexedImage point = snapshot("point.png");
    EXPECT_EQ(fill.at(305, 305), 15);
    EXPECT_EQ(fill.at(303, 305), 0);
    EXPECT_EQ(point.at(305, 305), bare.at(305, 305));
    EXPECT_EQ(point.at(304, 301), 15);
    EXPECT_EQ(point.at(305, 301), 0);
    EXPECT_EQ(fill.at(304, 301), bare.at(304, 301));
}

TEST_F(PaintReplay, DraggingOutAndBackPaintsOnlyInsideTheFirstArea) {
    std::vector<uint8_t> saved =
        run("move 210 60\npress left\nmove 180 60\nmove 214 60\n"
            "move 520 60\nmove 520 100\nrelease left\n");
    expectpictures(saved, {{0, 5, 2, 15}, {0, 7, 2, 15}});
}

TEST_F(PaintReplay, ClearBlanksPicturesTextsAndNameAndKeepsTheRest) {
    const std::vector<uint8_t> plain = plainsave();
    std::vector<uint8_t> saved = run("click 520 330\nmove 300 450\nsnap clear.png\n");
    for (size_t i = 0; i < PICTURES_SIZE; ++i)
        ASSERT_EQ(saved[i], 0) << "picture byte " << i;
    EXPECT_EQ(std::string(saved.begin() + RECORD_AT, saved.begin() + RECORD_AT + 16), std::string(16, ' '));
    for (size_t i = 16; i < 128; ++i)
        ASSERT_EQ(saved[RECORD_AT + i], plain[RECORD_AT + i]) << "record byte " << i;
    for (size_t i = TEXTS_AT; i < FILE_SIZE; ++i)
        ASSERT_EQ(saved[i], ' ') << "text byte " << i - TEXTS_AT;
    IndexedImage img = snapshot("clear.png");
    for (const slot& s : SLOTS)
        for (int y = s.y; y < s.y + 2 * s.h; ++y)
            for (int x = s.x; x < s.x + 2 * s.w; ++x)
                ASSERT_EQ(img.at(x, y), 0) << x << "," << y;
}

TEST_F(PaintReplay, UndoChangesNothing) {
    const std::vector<uint8_t> plain = plainsave();
    EXPECT_EQ(run("click 580 330\n"), plain);
}

// Far more moves than the event queue holds while the button is down: the
// release is dropped, and the stroke must still be saved.
TEST_F(PaintReplay, AStrokeLongerThanTheEventQueueIsSaved) {
    std::string steps = "move 202 100\npress left\n";
    std::vector<change> painted{{0, 1, 22, 15}};
    for (int k = 1; k <= 40; ++k) {
        steps += "move " + std::to_string(202 + 4 * k) + " 100\n";
        painted.push_back({0, 1 + 2 * k, 22, 15});
    }
    steps += "release left\n";
    expectpictures(run(steps), painted);
}

}  // namespace
