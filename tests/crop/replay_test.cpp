// The crop definition end to end: the editor run from replay scripts on
// crops built here, checked through the files it writes and its snapshots.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "crop/asuser.h"
#include "crop/replaydir.h"
#include "state/croprecord.h"
#include "state/cropvalue.h"
#include "support/barpixels.h"
#include "support/replay.h"

namespace {

// ---- fixtures ----

struct cropfile {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(CROPFILE_SIZE);
    crop& record() { return *reinterpret_cast<crop*>(bytes.data() + CROPRECORD_AT); }
    uint8_t* text() { return bytes.data() + CROPTEXTS_AT; }
};

// Distinct bytes everywhere (pictures, reserved bytes, pad0, the two unshown
// text bytes), a printable name and texts, and bars well inside their ranges.
cropfile fixture(uint8_t seed = 0) {
    cropfile f;
    for (size_t i = 0; i < CROPPICS_BYTES; ++i)
        f.bytes[i] = uint8_t(i * 13 + i / 256 + seed);
    crop& c = f.record();
    for (size_t i = 0; i < sizeof c; ++i)
        reinterpret_cast<uint8_t*>(&c)[i] = uint8_t(i * 29 + 7 + seed);
    std::memcpy(c.cropname, "Barley\0\0\0\0\0\0\0\0\0", 16);
    c.stage_loop = 3;
    c.chill_hours = 40;
    c.degree_days = 120;
    c.harvest_yield_peracre = 40;
    c.market_value = 125;
    c.minwater = 6;
    c.maxwater = 10;
    c.stg_remove_k = 60;
    c.growth_weeks = 20;
    c.pest_resistance = 100;
    c.weed_resistance = 0;
    c.disease_resistance = 150;
    c.toxin_resistance = 200;
    c.fruitingweek = 12;
    c.harvest_method = 0x10;
    c.replant_status = 0x05;
    c.special_status = 0x00;
    for (int i = 0; i < 384; ++i)
        f.text()[i] = uint8_t('a' + i % 26);
    f.text()[384] = 0xC3;
    f.text()[385] = 0x01;
    return f;
}

// ---- the screen ----

struct box {
    int x, y;
};
const box bars[] = {{16, 326},  {16, 350},  {16, 374},  {16, 398},  {112, 312}, {112, 344},
                    {112, 376}, {112, 408}, {208, 312}, {208, 344}, {208, 376}, {208, 408}};
const box& bar(int n) { return bars[n - 14]; }
box toggle(int n) { return {8, 208 + 16 * (n - 34)}; }

// A bar's 64 x 8 pixels in the snapshot.
std::vector<uint8_t> barpixels(const IndexedImage& img, int n) {
    std::vector<uint8_t> px;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x)
            px.push_back(img.at(bar(n).x + x, bar(n).y + y));
    return px;
}

int filledcolumns(const IndexedImage& img, int n) { return bar_filled_columns(barpixels(img, n)); }

// Bars start on column boundaries, so the same number gives the same digit
// mask on any bar.
std::vector<bool> digits(const IndexedImage& img, int n) { return bar_digit_mask(barpixels(img, n)); }

std::vector<uint8_t> toggleface(const IndexedImage& img, int n) {
    std::vector<uint8_t> px;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            px.push_back(img.at(toggle(n).x + x, toggle(n).y + y));
    return px;
}

std::string center(int n) { return std::to_string(bar(n).x + 32) + " " + std::to_string(bar(n).y + 4); }

const char* SAVE = "click 584 436\n";
const char* LOAD = "click 528 436\n";
const char* START = "key x\n";  // leaves the title; the main loop only redraws the bars
const char* AWAY = "move 620 0\n";
const char* QUIT = "key Esc\n";

class CropReplay : public ReplayDir {
protected:
    void run(const std::string& script, const std::string& file) {
        ReplayResult r = run_replay(dir, script, {file});
        ASSERT_EQ(r.status, 0) << r.output;
    }
    // A crop whose bars show the wanted numbers once read: the reference
    // for digits made by dragging.
    IndexedImage referencebars(const std::string& name, void (*set)(crop&)) {
        cropfile f = fixture();
        set(f.record());
        write_file(path(name + ".crp"), f.bytes);
        run(std::string(START) + AWAY + "snap " + name + ".png\n" + QUIT, name + ".crp");
        return snap(name + ".png");
    }
};

TEST_F(CropReplay, SavingAnUneditedCropRewritesTheSameBytes) {
    cropfile f = fixture();
    write_file(path("crop.crp"), f.bytes);
    run(std::string(START) + SAVE + "move 620 470\n" + QUIT, "crop.crp");
    EXPECT_EQ(read_file(path("crop.crp")), f.bytes);
}

// A read-only crop is shown; saving onto it is refused with a box and leaves
// it as it was.
TEST_F(CropReplay, AReadOnlyCropIsShownAndSavingOntoItIsRefused) {
    cropfile f = fixture();
    f.record().pest_resistance = 255;
    write_file(path("ro.crp"), f.bytes);
    chmod(path("ro.crp").c_str(), 0444);
    {
        asordinaryuser user;
        ASSERT_TRUE(user.ok());
        run(std::string(START) + AWAY + "snap shown.png\n" +  //
                "drag " + center(15) + " 640 330\n" + SAVE + "move 620 470\nsnap box.png\n" + "click 620 470\n" + AWAY +
                "snap after.png\n" + QUIT,
            "ro.crp");
    }
    IndexedImage shown = snap("shown.png");
    EXPECT_EQ(filledcolumns(shown, 14), 8);  // not blanked: the crop's own numbers
    EXPECT_EQ(filledcolumns(shown, 15), 0);
    EXPECT_EQ(read_file(path("ro.crp")), f.bytes);
    IndexedImage boxed = snap("box.png");
    int changed = 0;
    for (int y = 128; y < 256; ++y)
        for (int x = 184; x < 568; ++x)
            changed += boxed.at(x, y) != shown.at(x, y);
    EXPECT_GT(changed, 1000) << "the failure is shown in a box";
    IndexedImage after = snap("after.png");
    EXPECT_EQ(filledcolumns(after, 15), 8);  // the edit is still there after the box
}

// This editor has no "save as": a new name comes from the Load prompt. Loading
// a name that does not exist starts a new crop that keeps the numbers, bars
// and toggles of the crop shown (pictures, name and texts are blanked), and
// Save then creates that file. The read-only crop's record reaches it.
TEST_F(CropReplay, ARecordShownFromAReadOnlyFileReachesANewName) {
    cropfile f = fixture();
    write_file(path("a.crp"), f.bytes);
    chmod(path("a.crp").c_str(), 0444);
    // The click after the Load closes the box that says the crop is new.
    run(std::string(START) + LOAD + "type new.crp\nkey Enter\nclick 620 470\n" + SAVE + "move 620 470\n" + QUIT,
        "a.crp");
    ASSERT_TRUE(file_exists(path("new.crp")));
    std::vector<uint8_t> saved = read_file(path("new.crp"));
    ASSERT_EQ(saved.size(), size_t(CROPFILE_SIZE));
    for (size_t i = 0; i < CROPPICS_BYTES; ++i)
        ASSERT_EQ(saved[i], 0) << "picture byte " << i;
    for (size_t i = CROPRECORD_AT; i < CROPRECORD_AT + 16; ++i)
        ASSERT_EQ(saved[i], ' ') << "name byte " << i;
    for (size_t i = CROPRECORD_AT + 16; i < CROPTEXTS_AT; ++i)
        ASSERT_EQ(saved[i], f.bytes[i]) << "record byte " << i;
    for (size_t i = CROPTEXTS_AT; i < size_t(CROPFILE_SIZE); ++i)
        ASSERT_EQ(saved[i], ' ') << "text byte " << i;
    EXPECT_EQ(read_file(path("a.crp")), f.bytes);
}

TEST_F(CropReplay, LoadReadsTheTypedNameAndEscapeCancels) {
    cropfile a = fixture(), c = fixture(5);
    a.record().pest_resistance = 0;
    c.record().pest_resistance = 255;
    write_file(path("a.crp"), a.bytes);
    write_file(path("c.crp"), c.bytes);

    // Cancelled: the prompt's typing is dropped and Save still goes to a.crp.
    run(std::string(START) + LOAD + "type zz\nkey Esc\n" + "click 16 216\n" + SAVE + "move 620 470\n" + QUIT, "a.crp");
    EXPECT_FALSE(file_exists(path("zz.crp")));
    EXPECT_FALSE(file_exists(path("zzcrp")));
    std::vector<uint8_t> flipped = a.bytes;
    flipped[CROPRECORD_AT + offsetof(crop, replant_status)] ^= 0x01;
    EXPECT_EQ(read_file(path("a.crp")), flipped);
    EXPECT_EQ(read_file(path("c.crp")), c.bytes);

    // Confirmed: c.crp is read and becomes the file Save writes.
    write_file(path("a.crp"), a.bytes);
    run(std::string(START) + LOAD + "type c.crp\nkey Enter\n" + AWAY + "snap loaded.png\n" + "click 16 216\n" + SAVE +
            "move 620 470\n" + QUIT,
        "a.crp");
    EXPECT_EQ(filledcolumns(snap("loaded.png"), 14), 8);
    EXPECT_EQ(read_file(path("a.crp")), a.bytes);
    flipped = c.bytes;
    flipped[CROPRECORD_AT + offsetof(crop, replant_status)] ^= 0x01;
    EXPECT_EQ(read_file(path("c.crp")), flipped);
}

// Presses at even pointer offsets (the driver reports even x only).
TEST_F(CropReplay, APressSetsTheBarFromThePointerOffset) {
    write_file(path("crop.crp"), fixture().bytes);
    struct presscase {
        int bar, offset, columns;
    };
    const presscase cases[] = {{14, 0, 0}, {16, 2, 0}, {17, 4, 1}, {19, 10, 1}, {20, 12, 2}, {24, 60, 8}, {25, 62, 8}};
    std::string script = START;
    for (const auto& pc : cases)
        script += "click " + std::to_string(bar(pc.bar).x + pc.offset) + " " + std::to_string(bar(pc.bar).y + 3) + "\n";
    run(script + AWAY + "snap pressed.png\n" + QUIT, "crop.crp");
    IndexedImage img = snap("pressed.png");
    for (const auto& pc : cases)
        EXPECT_EQ(filledcolumns(img, pc.bar), pc.columns) << pc.bar;

    IndexedImage ref = referencebars("ref", [](crop& c) {
        c.pest_resistance = 0;    // shown on 14
        c.weed_resistance = 248;  // 62 x 1024 on a divisor-256 bar
        c.disease_resistance = 8;
        c.toxin_resistance = 16;
        c.degree_days = 40;
        c.chill_hours = 48;
        c.stg_remove_k = 240;
        c.growth_weeks = 46;  // 62 x 1024 / 1366
    });
    EXPECT_EQ(digits(img, 14), digits(ref, 14));  // "0", no fill
    EXPECT_EQ(digits(img, 16), digits(ref, 16));
    EXPECT_EQ(digits(img, 17), digits(ref, 17));
    EXPECT_EQ(digits(img, 19), digits(ref, 19));
    EXPECT_EQ(digits(img, 20), digits(ref, 20));
    EXPECT_EQ(digits(img, 24), digits(ref, 24));
    EXPECT_EQ(digits(img, 25), digits(ref, 25));
}

TEST_F(CropReplay, DraggedPastTheEndsBarsShowTheirTopsAndZero) {
    write_file(path("crop.crp"), fixture().bytes);
    std::string right = START, left;
    for (int n = 14; n <= 25; ++n)
        right += "drag " + center(n) + " 639 " + std::to_string(bar(n).y + 40) + "\n";
    for (int n = 14; n <= 25; ++n)
        left += "drag " + center(n) + " 0 " + std::to_string(bar(n).y - 30) + "\n";
    run(right + AWAY + "snap right.png\n" + left + AWAY + "snap left.png\n" + QUIT, "crop.crp");

    IndexedImage tops = referencebars("tops", [](crop& c) {
        c.pest_resistance = c.weed_resistance = c.disease_resistance = c.toxin_resistance = 255;
        c.degree_days = c.chill_hours = 255;
        c.stg_remove_k = 255;
        c.market_value = 10;
        c.harvest_yield_peracre = 65535;  // 65535 on the divisor-1 bar
        c.minwater = c.maxwater = 31;
        c.stage_loop = 7;
        c.fruitingweek = c.growth_weeks = 47;
    });
    IndexedImage right_img = snap("right.png"), left_img = snap("left.png");
    IndexedImage zeros = referencebars("zeros", [](crop& c) { c.weed_resistance = 0; });
    for (int n = 14; n <= 25; ++n) {
        EXPECT_EQ(filledcolumns(right_img, n), 8) << n;
        EXPECT_EQ(digits(right_img, n), digits(tops, n)) << n;
        EXPECT_EQ(filledcolumns(left_img, n), 0) << n;
        // Five digits shrank to one with nothing left over.
        EXPECT_EQ(digits(left_img, n), digits(zeros, 15)) << n;
    }
}

TEST_F(CropReplay, APressReleasedBeforeItsTurnAndTwoToggleClicksChangeNothing) {
    write_file(path("crop.crp"), fixture().bytes);
    std::string script = std::string(START) + AWAY + "snap before.png\n" + "move " + center(19) +
                         "\nburst\npress left\nrelease left\nend\n" + "click 16 232\n" + AWAY + "snap once.png\n" +
                         "click 16 232\n";
    for (int n = 34; n <= 38; ++n)
        script +=
            "click 16 " + std::to_string(toggle(n).y + 8) + "\nclick 16 " + std::to_string(toggle(n).y + 8) + "\n";
    run(script + AWAY + "snap after.png\n" + QUIT, "crop.crp");
    IndexedImage before = snap("before.png"), once = snap("once.png"), after = snap("after.png");
    EXPECT_EQ(digits(after, 19), digits(before, 19));
    EXPECT_EQ(filledcolumns(after, 19), filledcolumns(before, 19));
    EXPECT_NE(toggleface(once, 35), toggleface(before, 35));
    for (int n = 34; n <= 38; ++n)
        EXPECT_EQ(toggleface(after, n), toggleface(before, n)) << n;
}

// A stage_loop of -1 is sign-extended as in the old editor: -8192 keeps its
// low 16 bits, 7 x 8192, so the bar shows 7, filled as far as a 7 read from
// a file; Save leaves the byte as it was unless the bar is moved.
TEST_F(CropReplay, ANegativeStageLoopShowsSignExtendedAndSavesBackAsItWas) {
    cropfile f = fixture();
    f.record().stage_loop = -1;
    write_file(path("neg.crp"), f.bytes);
    run(std::string(START) + AWAY + "snap neg.png\n" + SAVE + "move 620 470\n" + QUIT, "neg.crp");
    const IndexedImage seven = referencebars("seven", [](crop& c) { c.stage_loop = 7; });
    const IndexedImage neg = snap("neg.png");
    EXPECT_EQ(filledcolumns(neg, 22), filledcolumns(seven, 22));
    EXPECT_EQ(filledcolumns(neg, 22), 7);
    EXPECT_EQ(digits(neg, 22), digits(seven, 22));
    EXPECT_EQ(read_file(path("neg.crp")), f.bytes) << "the byte stays 0xFF";
    const ProgramResult shown = run_program(dir, {VORNEL_CRP_BIN, "show", "--json", "neg.crp"});
    EXPECT_NE(shown.out.find("\"stage_loop\":-1,"), std::string::npos) << shown.out;

    // Moved, the bar stores what it shows.
    run(std::string(START) + "drag " + center(22) + " " + std::to_string(bar(22).x + 20) + " " +
            std::to_string(bar(22).y + 2) + "\n" + SAVE + "move 620 470\n" + QUIT,
        "neg.crp");
    EXPECT_EQ(int(read_file(path("neg.crp"))[CROPRECORD_AT + offsetof(crop, stage_loop)]), 20 * 1024 / 8192);
}

// Every bar dragged and every toggle flipped, saved, and read again: the
// same numbers and the same faces.
TEST_F(CropReplay, DraggedBarsAndFlippedTogglesSurviveASave) {
    cropfile f = fixture();
    f.record().minwater = 40000;  // the stored sum leaves 16 bits
    f.record().maxwater = 40010;
    write_file(path("crop.crp"), f.bytes);
    std::string script = START;
    const int offsets[] = {40, 6, 62, 20, 30, 50, 8, 16, 44, 58, 26, 36};
    for (int n = 14; n <= 25; ++n)
        script += "drag " + center(n) + " " + std::to_string(bar(n).x + offsets[n - 14]) + " " +
                  std::to_string(bar(n).y + 2) + "\n";
    for (int t = 34; t <= 38; ++t)
        script += "click 16 " + std::to_string(toggle(t).y + 8) + "\n";
    run(script + AWAY + "snap edited.png\n" + SAVE + "move 620 470\n" + QUIT, "crop.crp");
    run(std::string(START) + AWAY + "snap reread.png\n" + QUIT, "crop.crp");
    IndexedImage edited = snap("edited.png"), reread = snap("reread.png");
    for (int b = 14; b <= 25; ++b)
        EXPECT_EQ(digits(reread, b), digits(edited, b)) << b;
    for (int t = 34; t <= 38; ++t)
        EXPECT_EQ(toggleface(reread, t), toggleface(edited, t)) << t;

    std::vector<uint8_t> saved = read_file(path("crop.crp"));
    const crop& c = *reinterpret_cast<const crop*>(saved.data() + CROPRECORD_AT);
    EXPECT_EQ(c.pest_resistance, 160);
    EXPECT_EQ(c.weed_resistance, 24);
    EXPECT_EQ(c.market_value, 10 * (30 * 1024 / 40));  // the yield 40 is kept
    EXPECT_EQ(c.harvest_yield_peracre, 40);
    EXPECT_EQ(c.minwater, offsets[21 - 14] * 1024 / 2048);  // both the dragged mean
    EXPECT_EQ(c.maxwater, offsets[21 - 14] * 1024 / 2048);
    EXPECT_EQ(c.replant_status, 0x05 ^ 0x07);
    EXPECT_EQ(c.harvest_method, 0x11);
    EXPECT_EQ(c.special_status, 0x20);
    // Nothing outside the record's edited fields changed.
    for (size_t i = 0; i < CROPPICS_BYTES; ++i)
        ASSERT_EQ(saved[i], f.bytes[i]) << i;
    for (size_t i = CROPTEXTS_AT; i < size_t(CROPFILE_SIZE); ++i)
        ASSERT_EQ(saved[i], f.bytes[i]) << i;
}

// ---- the editors: each journey ends with Save and the file's bytes ----

TEST_F(CropReplay, BuyTextJourney) {
    cropfile f = fixture();
    write_file(path("crop.crp"), f.bytes);
    run(std::string(START) + "click 548 220\n" +
            "key Backspace\n"  // (0,0) blank, stays
            "key Down\nkey Down\n"
            "key Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\n"
            "key Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\n"
            "type AB\n"                                           // (15,2) A, (0,3) B
            "key Down\nkey Down\nkey Down\nkey Down\nkey Down\n"  // line 7, not beyond
            "key Left\nkey Left\n"                                // column 0, not beyond
            "key Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\n"
            "key Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\n"
            "type CD\n"                // (15,7) C, (0,7) D
            "key Tab\nkey {\nkey ~\n"  // (1..3,7)
            "key Up\nkey Up\nkey Up\nkey Up\nkey Up\nkey Up\nkey Up\nkey Up\nkey Up\n"
            "type E\n"  // (4,0)
            "key Esc\n" +
            SAVE + "move 620 470\n" + QUIT,
        "crop.crp");
    std::vector<uint8_t> want = f.bytes;
    uint8_t* text = want.data() + CROPTEXTS_AT;
    text[0] = ' ';
    text[2 * 16 + 15] = 'A';
    text[3 * 16 + 0] = 'B';
    text[7 * 16 + 15] = 'C';
    text[7 * 16 + 0] = 'D';
    text[7 * 16 + 1] = 0x09;
    text[7 * 16 + 2] = '{';
    text[7 * 16 + 3] = '~';
    text[4] = 'E';
    EXPECT_EQ(read_file(path("crop.crp")), want);
}

TEST_F(CropReplay, BureauTextJourney) {
    cropfile f = fixture();
    write_file(path("crop.crp"), f.bytes);
    std::string rights;
    for (int i = 0; i < 35; ++i)
        rights += "key Right\n";
    run(std::string(START) + "click 548 268\n" + "key Down\nkey Down\n" + rights + "type AB\nkey Enter\n" + SAVE +
            "move 620 470\n" + QUIT,
        "crop.crp");
    std::vector<uint8_t> want = f.bytes;
    want[CROPTEXTS_AT + 128 + 2 * 32 + 31] = 'A';
    want[CROPTEXTS_AT + 128 + 3 * 32] = 'B';
    EXPECT_EQ(read_file(path("crop.crp")), want);
}

TEST_F(CropReplay, NameJourneys) {
    cropfile f = fixture();
    write_file(path("crop.crp"), f.bytes);
    // 17 characters: the 17th replaces the 1st.
    run(std::string(START) + "click 312 284\ntype abcdefghijklmnopq\nkey Enter\n" + SAVE + "move 620 470\n" + QUIT,
        "crop.crp");
    std::vector<uint8_t> want = f.bytes;
    std::memcpy(want.data() + CROPRECORD_AT, "qbcdefghijklmnop", 16);
    EXPECT_EQ(read_file(path("crop.crp")), want);

    // A cursor key stores 0; the at sign is stored; the box shows only "x".
    run(std::string(START) + "click 312 284\ntype x\nkey Right\ntype y@\nkey Enter\n" + AWAY + "snap name.png\n" +
            SAVE + "move 620 470\n" + QUIT,
        "crop.crp");
    std::memcpy(want.data() + CROPRECORD_AT, "x\0y@efghijklmnop", 16);
    EXPECT_EQ(read_file(path("crop.crp")), want);
    IndexedImage img = snap("name.png");
    for (int cell = 0; cell < 16; ++cell) {
        int ink = 0;
        for (int y = 280; y < 288; ++y)
            for (int x = 248 + 8 * cell; x < 256 + 8 * cell; ++x)
                ink += img.at(x, y) == 0;
        EXPECT_EQ(ink > 0, cell == 0) << cell;
    }
}

// ---- the Load prompt, the swatch and the title line ----

std::set<std::string> filesin(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// Each Load opens exactly the name typed, whatever name was shown before:
// Save right after it writes back the same bytes (a name that could not be
// read would be saved blank), and no file of a mixed-up name appears.
TEST_F(CropReplay, LoadOpensExactlyTheTypedName) {
    const std::string longname = "a-long-name-for-the-first-crop.crp";
    const std::string longer = "an-even-longer-name-for-the-third-crop.crp";
    const std::string deep = "crops/autumn-sowing/early-fields/m12.crp";
    ASSERT_EQ(deep.size(), 40u);
    std::filesystem::create_directories(path("crops/autumn-sowing/early-fields"));
    const cropfile first = fixture(1), second = fixture(2), third = fixture(3), fourth = fixture(4);
    write_file(path(longname), first.bytes);
    write_file(path("b.crp"), second.bytes);
    write_file(path(longer), third.bytes);
    write_file(path(deep), fourth.bytes);
    run(std::string(START) +                                                     //
            LOAD + "type b.crpp\nkey Backspace\nkey Enter\n" + SAVE +            // shorter, Backspace shortens
            LOAD + "type " + longer + "\nkey Enter\n" + SAVE +                   // longer
            LOAD + "type " + deep + "\nkey Enter\n" + SAVE +                     // a path
            LOAD + "key Enter\n" + "click 16 216\n" + SAVE + "move 620 470\n" +  // Enter keeps the name
            QUIT,
        longname);
    EXPECT_EQ(filesin(dir), (std::set<std::string>{longname, "b.crp", longer, "crops", "test.replay"}));
    EXPECT_EQ(read_file(path(longname)), first.bytes);
    EXPECT_EQ(read_file(path("b.crp")), second.bytes);
    EXPECT_EQ(read_file(path(longer)), third.bytes);
    std::vector<uint8_t> flipped = fourth.bytes;
    flipped[CROPRECORD_AT + offsetof(crop, replant_status)] ^= 0x01;
    EXPECT_EQ(read_file(path(deep)), flipped);
    EXPECT_EQ(filesin(path("crops/autumn-sowing/early-fields")), std::set<std::string>{"m12.crp"});
}

bool swatchis(const IndexedImage& img, uint8_t colour) {
    for (int y = 372; y < 396; ++y)
        for (int x = 400; x < 424; ++x)
            if (img.at(x, y) != colour)
                return false;
    return true;
}

// The swatch shows the paint colour after whatever changed or repainted it.
TEST_F(CropReplay, TheSwatchShowsThePaintColour) {
    write_file(path("crop.crp"), fixture().bytes);
    write_file(path("other.crp"), fixture(7).bytes);
    run(std::string(START) + AWAY + "snap start.png\n" +                         // 15 at start
            "key 5\n" + AWAY + "snap digit.png\n" +                              // a digit key
            "move 620 10\npress right\nrelease right\n" + "snap right.png\n" +   // the right button
            SAVE + "move 620 470\nsnap saved.png\n" +                            // a Save repaints
            LOAD + "type other.crp\nkey Enter\n" + AWAY + "snap loaded.png\n" +  // so does a Load
            "click 548 220\nkey Esc\n" + AWAY + "snap text.png\n" +              // and a text edit
            QUIT,
        "crop.crp");
    EXPECT_TRUE(swatchis(snap("start.png"), 15));
    EXPECT_TRUE(swatchis(snap("digit.png"), 5));
    EXPECT_TRUE(swatchis(snap("right.png"), 6));
    EXPECT_TRUE(swatchis(snap("saved.png"), 6));
    EXPECT_TRUE(swatchis(snap("loaded.png"), 6));
    EXPECT_TRUE(swatchis(snap("text.png"), 6));
}

// The title line after a shorter name is typed shows that name alone: the
// same pixels as a start on the crop saved with it.
TEST_F(CropReplay, TheTitleLineShowsOnlyTheNewName) {
    cropfile f = fixture();
    std::memcpy(f.record().cropname, "Winterweizen\0\0\0\0", 16);
    write_file(path("crop.crp"), f.bytes);
    // Two spaces blank the rest of the name field's shown part.
    run(std::string(START) + "click 312 284\ntype Oat         \nkey Enter\n" + AWAY + "snap typed.png\n" + SAVE +
            "move 620 470\n" + QUIT,
        "crop.crp");
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(read_file(path("crop.crp")).data() + CROPRECORD_AT), 12),
              "Oat         ");
    run(std::string(START) + AWAY + "snap reread.png\n" + QUIT, "crop.crp");
    IndexedImage typed = snap("typed.png"), reread = snap("reread.png");
    for (int y = 38; y < 56; ++y)
        for (int x = 199; x < 425; ++x)
            ASSERT_EQ(typed.at(x, y), reread.at(x, y)) << x << "," << y;
    int ink = 0;
    for (int y = 45; y < 53; ++y)
        for (int x = 248; x < 376; ++x)
            ink += typed.at(x, y) == 15;
    EXPECT_GT(ink, 20) << "the new name is shown";
}

}  // namespace
