// Undo and redo end to end: every kind of change, undone, gives back the
// bytes Save wrote before it and the screen before it; redone, the bytes and
// the screen after it. Many random changes undone one by one end at the file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "crop/replaydir.h"
#include "cropdata/cropfields.h"
#include "shell/replaycrop.h"
#include "state/croprecord.h"
#include "state/cropvalue.h"
#include "support/replay.h"

namespace {

const char* UNDO = "key ctrl+z\n";
const char* REDO = "key ctrl+y\n";

class UndoReplay : public ReplayDir {
protected:
    void SetUp() override {
        ReplayDir::SetUp();
        write_file(path("other.crp"), a_crop(99));
        const ProgramResult r = run_program(dir, {VORNEL_CRP_BIN, "template", "other.crp", "t.png"});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    void run(const std::string& script) {
        const ReplayResult r = run_replay(dir, script, {"crop.crp"});
        ASSERT_EQ(r.status, 0) << r.output;
    }
};

// Each kind of change: the steps before it that are no change (a tool
// picked), and the change itself.
struct changekind {
    const char* name;
    const char* before;
    const char* change;
    std::string title_tail = "";  // what the title adds once the change is made (the picture an import follows)
};
const changekind kinds[] = {
    {"stroke", "", "drag 230 80 330 150\n"},
    {"stroke in a growth phase", "key 3\n", "drag 165 228 185 250 4\n"},
    {"fill", "click 456 328\nkey 4\n", "click 300 120\n"},
    {"clear", "", "click 528 332\n"},
    {"import", "", "click 300 320\ntype t.png\nkey Enter\n", " - following t.png"},
    {"bar", "", "drag 48 354 70 354\n"},
    {"value per acre", "", "drag 144 316 170 316\n"},
    {"toggle", "", "click 16 216\n"},
    {"name", "", "click 260 282\ntype Rye\nkey Enter\n"},
    {"buy text", "", "click 540 210\ntype cheap\nkey Esc\n"},
    {"bureau text", "", "click 540 260\ntype sown late\nkey Enter\n"},
};

TEST_F(UndoReplay, EachKindOfChangeUndoneAndRedone) {
    const std::vector<uint8_t> original = a_crop(1);
    for (const changekind& k : kinds) {
        SCOPED_TRACE(k.name);
        const std::string lead = std::string(START) + k.before + AWAY + "snap before.png\ntitle t0.txt\n";
        // The change saved: the bytes after it.
        write_file(path("crop.crp"), original);
        run(lead + k.change + AWAY + "snap after.png\n" + SAVE + QUIT);
        const std::vector<uint8_t> after = read_file(path("crop.crp"));
        ASSERT_NE(after, original) << "the change changes the file";

        // Undone: the file's bytes, the screen and the title from before.
        write_file(path("crop.crp"), original);
        run(lead + k.change + AWAY + "title t1.txt\n" + UNDO + AWAY + "snap undone.png\ntitle tu.txt\n" + SAVE + QUIT);
        EXPECT_EQ(read_file(path("crop.crp")), original);
        EXPECT_TRUE(same_screen(snap("undone.png"), snap("before.png")));
        EXPECT_EQ(title_in(path("t0.txt")), "vornel - crop.crp");
        EXPECT_EQ(title_in(path("t1.txt")), "*vornel - crop.crp" + k.title_tail);
        EXPECT_EQ(title_in(path("tu.txt")), "vornel - crop.crp" + k.title_tail) << "back to what the file holds";

        // Redone: the state after it.
        write_file(path("crop.crp"), original);
        run(lead + k.change + UNDO + REDO + AWAY + "snap redone.png\n" + SAVE + QUIT);
        EXPECT_EQ(read_file(path("crop.crp")), after);
        EXPECT_TRUE(same_screen(snap("redone.png"), snap("after.png")));
    }
}

// The title's "*" follows each change at once, with the pointer still: the
// title is taken at the very next wait after the change (the end of a stroke
// or a drag, whose moves may still be queued), and after the undo that
// brings the crop back to its file.
TEST_F(UndoReplay, TheTitlesStarComesWithTheChangeAndGoesWithItsUndo) {
    const std::vector<uint8_t> original = a_crop(9);
    for (const changekind& k : kinds) {
        SCOPED_TRACE(k.name);
        write_file(path("crop.crp"), original);
        run(std::string(START) + k.before + AWAY + k.change + "title t1.txt\n" + UNDO + "title tu.txt\n" + REDO +
            "title tr.txt\n" + QUIT);
        EXPECT_EQ(title_in(path("t1.txt")), "*vornel - crop.crp" + k.title_tail);
        EXPECT_EQ(title_in(path("tu.txt")), "vornel - crop.crp" + k.title_tail);
        EXPECT_EQ(title_in(path("tr.txt")), "*vornel - crop.crp" + k.title_tail);
    }
}

// Ctrl+Z inside a text editor or a prompt undoes nothing there (and types
// nothing), and the edit is one change.
TEST_F(UndoReplay, InsideAnEditorTheKeysStayTextAndTheEditIsOneChange) {
    const std::vector<uint8_t> original = a_crop(2);
    write_file(path("crop.crp"), original);
    run(std::string(START) + "click 16 216\n" +                      // a change before
        "click 260 282\ntype Ry\nkey ctrl+z\ntype e\nkey Enter\n" +  // Ctrl+Z inside the name editor
        UNDO + SAVE + QUIT);                                         // undoes the name as a whole
    std::vector<uint8_t> toggled = original;
    toggled[CROPRECORD_AT + offsetof(crop, replant_status)] ^= 0x01;
    EXPECT_EQ(read_file(path("crop.crp")), toggled);
}

// The "Rye" journey: the undo keys typed in the middle of a name, a text
// or a file name write nothing there, and nothing else moves: the saved
// crop holds what was typed and no byte below 32 that was not there. The
// crop's own control bytes (in its texts) load and save as they are.
TEST_F(UndoReplay, TheUndoKeysTypeNothingInsideTheEditorsAndPrompts) {
    const size_t BUY_AT = CROPTEXTS_AT + CROP_TEXTS[0].at, BURO_AT = CROPTEXTS_AT + CROP_TEXTS[1].at;
    std::vector<uint8_t> original = a_crop(7);
    const uint8_t controls[] = {0x1a, 0x19, 0x01, 0x09, 0x00};
    for (size_t i = 0; i < sizeof controls; ++i) {
        original[BUY_AT + 40 + i] = controls[i];    // buy text, line 2
        original[BURO_AT + 100 + i] = controls[i];  // bureau text, line 3
    }
    // Ctrl+Z, Ctrl+Y, both, and Ctrl+Shift+Z (which comes as Ctrl+Y's code).
    const char* const undokeys[] = {"key ctrl+z\n", "key ctrl+y\n", "key ctrl+z\nkey ctrl+y\n", "key 0x1519\n"};
    const struct {
        const char* what;
        const char* open;  // the click that opens the editor
        size_t at;         // where the typed "Rye" lands in the file
    } editors[] = {{"name", "click 260 282\n", CROPRECORD_AT + offsetof(crop, cropname)},
                   {"buy text", "click 540 210\n", BUY_AT},
                   {"bureau text", "click 540 260\n", BURO_AT}};
    for (const auto& e : editors)
        for (const char* u : undokeys) {
            SCOPED_TRACE(std::string(e.what) + " with " + u);
            write_file(path("crop.crp"), original);
            run(std::string(START) + e.open + u + "type R\n" + u + "type y\n" + u + "type e\n" + u + "key Enter\n" +
                SAVE + QUIT);
            std::vector<uint8_t> want = original;
            std::memcpy(&want[e.at], "Rye", 3);
            EXPECT_EQ(read_file(path("crop.crp")), want);
        }
    // In the Load prompt: the name typed is the one loaded.
    write_file(path("crop.crp"), original);
    write_file(path("b.crp"), a_crop(8));
    run(std::string(START) + "click 528 436\ntype b.c\n" + UNDO + REDO + "key 0x1519\ntype rp\nkey Enter\n" + AWAY +
        "title t.txt\n" + QUIT);
    EXPECT_EQ(title_in(path("t.txt")), "vornel - b.crp");
}

// Nothing to undo or redo (at the start, after the last undo) does nothing,
// and a new change after an undo drops the redo.
TEST_F(UndoReplay, AtTheEndsOfTheHistoryTheKeysDoNothing) {
    const std::vector<uint8_t> original = a_crop(3);
    write_file(path("crop.crp"), original);
    run(std::string(START) + AWAY + "snap s0.png\n" + UNDO + REDO + AWAY + "snap s1.png\n" +  //
        "click 16 216\n" + UNDO + UNDO + "click 16 232\n" + REDO + SAVE + QUIT);
    EXPECT_TRUE(same_screen(snap("s0.png"), snap("s1.png")));
    std::vector<uint8_t> expect = original;
    expect[CROPRECORD_AT + offsetof(crop, replant_status)] ^= 0x04;  // only the second toggle
    EXPECT_EQ(read_file(path("crop.crp")), expect);
}

// Load starts a new history: an undo after it does not reach the crop before.
TEST_F(UndoReplay, LoadStartsANewHistory) {
    write_file(path("crop.crp"), a_crop(4));
    write_file(path("b.crp"), a_crop(5));
    run(std::string(START) + "click 16 216\n" + SAVE + "click 528 436\ntype b.crp\nkey Enter\n" + UNDO + SAVE + QUIT);
    EXPECT_EQ(read_file(path("b.crp")), a_crop(5));
}

// Many random changes of every kind, then as many undos: the file's bytes
// and no "*", as at the start.
TEST_F(UndoReplay, AThousandRandomChangesUndoneEndAtTheFile) {
    const std::vector<uint8_t> original = a_crop(6);
    write_file(path("crop.crp"), original);
    std::mt19937 rng(2026);
    auto num = [&](int lo, int hi) { return std::to_string(lo + int(rng() % unsigned(hi - lo + 1))); };
    std::string script = std::string(START) + AWAY + "snap s0.png\n";
    constexpr int CHANGES = 1000;
    for (int i = 0; i < CHANGES; ++i) {
        switch (rng() % 6) {
        case 0:
            script += "key " + num(0, 9) + "\ndrag " + num(200, 420) + " " + num(56, 180) + " " + num(200, 420) + " " +
                      num(56, 180) + " 2\n";
            break;
        case 1: script += "drag " + num(16, 78) + " " + num(326, 332) + " " + num(0, 100) + " 330 2\n"; break;
        case 2: script += "click 16 " + num(208, 286) + "\n"; break;
        case 3: script += "click 300 " + num(60, 180) + "\n"; break;  // a dot in the big picture
        case 4: script += "click 260 282\ntype " + num(10, 99) + "\nkey Enter\n"; break;
        default: script += "drag " + num(112, 174) + " " + num(408, 414) + " " + num(100, 200) + " 410 2\n"; break;
        }
    }
    script += "title changed.txt\n";
    for (int i = 0; i < CHANGES + 5; ++i)
        script += UNDO;
    script += AWAY + std::string("snap end.png\ntitle end.txt\n") + SAVE + QUIT;
    run(script);
    EXPECT_EQ(title_in(path("changed.txt")), "*vornel - crop.crp");
    EXPECT_EQ(title_in(path("end.txt")), "vornel - crop.crp");
    EXPECT_EQ(read_file(path("crop.crp")), original);
    // The paint colour is no part of the crop: the swatch may show another.
    const IndexedImage end = snap("end.png"), s0 = snap("s0.png");
    EXPECT_EQ(differing_in(end, s0, 0, 0, 640, 480) - differing_in(end, s0, 400, 372, 424, 396), 0);
}

}  // namespace
