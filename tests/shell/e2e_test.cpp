// The editor run end to end: start-up and its failures, the title screen,
// the main loop's keys, the dispatch of clicks, About, Load and Exit.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/planar.h"
#include "support/replay.h"

namespace fs = std::filesystem;

namespace {

const std::string BANNER = "vornel " VORNEL_VERSION
                           " - crop definition editor\n"
                           "Copyright (c) 2026 the vornel developers\n";
const char* const USAGE = "Error you must supply a filename.\nUse: vornel cropname.crp\n";

const char* const DATAFILES[] = {"tiles.til", "gralden.pal", "title.int", "mainscrn.int", "egafont.fnt"};

// The editor with no display to open, both its streams in one.
const RunOptions NO_DISPLAY{{"DISPLAY", "WAYLAND_DISPLAY"}, {}, {}, true};

ProgramResult run_editor(const std::string& dir, std::vector<std::string> args,
                         const RunOptions& options = NO_DISPLAY) {
    args.insert(args.begin(), VORNEL_EDITOR_BIN);
    return run_program(dir, args, options);
}

// VORNEL_DATA_DIR for the length of a test.
class DataDirEnv {
public:
    explicit DataDirEnv(const std::string& dir) { setenv("VORNEL_DATA_DIR", dir.c_str(), 1); }
    ~DataDirEnv() { unsetenv("VORNEL_DATA_DIR"); }
};

std::string in_dir(const std::string& dir, const std::string& name) { return dir + "/" + name; }

void copy_sample(const std::string& dir, const std::string& crop) {
    fs::copy_file(sample_crop_path(crop), in_dir(dir, crop + ".crp"), fs::copy_options::overwrite_existing);
}

// Pixels of two snapshots that differ, outside an optional rectangle.
int differing(const IndexedImage& a, const IndexedImage& b, int x0 = 0, int y0 = 0, int x1 = 0, int y1 = 0) {
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (!(x >= x0 && x < x1 && y >= y0 && y < y1) && a.at(x, y) != b.at(x, y))
                ++n;
    return n;
}

// Where the cursor is parked before a snapshot, away from everything drawn.
const char* const PARK = "move 620 10\n";

// Harvest picture pixel (x, y) in a crop file: its four planes of 16 rows.
int file_harvest_pixel(const std::vector<uint8_t>& file, int x, int y) {
    return planar_pixel(&file.at(5120), 16, 16, x, y);
}

TEST(StartUp, NoArgumentPrintsTheBannerAndTheUsageWithoutAWindow) {
    const ProgramResult r = run_editor(make_temp_dir("noarg"), {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, BANNER + USAGE);

    const std::string dir = make_temp_dir("noarg");
    const ReplayResult s = run_replay(dir, "key Esc\n", {});
    EXPECT_EQ(s.status, 1);
    EXPECT_NE(s.output.find(BANNER + USAGE), std::string::npos) << s.output;
}

TEST(StartUp, ATooLongNameIsRefusedBeforeAnyWindow) {
    const std::string dir = make_temp_dir("longname");
    const ProgramResult r = run_editor(dir, {std::string(256, 'a')});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("vornel: file name too long: at most 255 characters\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(BANNER), 0u);
}

// Options are answered or refused before anything else; none of them opens
// a crop, so none creates a file.
TEST(StartUp, OptionsAreAnsweredOrRefusedWithoutAWindowOrAFile) {
    const std::string use = "Use: vornel cropname.crp\n";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string starts;  // the output's beginning
    } cases[] = {
        {{"--help"}, 0, BANNER + use},
        {{"-h"}, 0, BANNER + use},
        {{"--version"}, 0, "vornel " VORNEL_VERSION " - crop definition editor\n"},
        {{"-x"}, 1, BANNER + "vornel: unknown option -x\n" + use},
        {{"--helpme", "wheat.crp"}, 1, BANNER + "vornel: unknown option --helpme\n" + use},
        {{"-"}, 1, BANNER + "vornel: unknown option -\n" + use},
        {{"--"}, 1, BANNER + USAGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const std::string dir = make_temp_dir("options");
        const ProgramResult r = run_editor(dir, c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out.substr(0, c.starts.size()), c.starts) << r.out;
        if (c.args[0] == "--version") {
            EXPECT_EQ(r.out, c.starts);
        } else if (c.starts != BANNER + USAGE) {
            EXPECT_NE(r.out.find("--version"), std::string::npos) << "the options are listed\n" << r.out;
        }
        EXPECT_TRUE(fs::is_empty(dir)) << "a file was created";
    }
    // Even a script that would save finds no editor to save from.
    const std::string dir = make_temp_dir("options");
    const ReplayResult r = run_replay(dir, "key x\nclick 584 436\nmove 620 470\nkey Esc\n", {"--help"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(file_exists(in_dir(dir, "--help")));
}

// vornel's own messages go to stderr; the old editor's banner, usage and
// "Error you must supply a filename." stay on stdout.
TEST(StartUp, OwnMessagesGoToStderrTheOldEditorsToStdout) {
    const std::string dir = make_temp_dir("streams");
    const std::string usage = "Use: vornel cropname.crp\n";
    const struct {
        std::vector<std::string> argv;
        std::string out_starts, err;
    } cases[] = {
        {{VORNEL_EDITOR_BIN}, BANNER + USAGE, ""},
        {{VORNEL_EDITOR_BIN, "-x"}, BANNER + usage, "vornel: unknown option -x\n"},
        {{VORNEL_EDITOR_BIN, std::string(256, 'a')}, BANNER, "vornel: file name too long: at most 255 characters\n"},
        {{VORNEL_EDITOR_BIN, "--recover", "none.crp"},
         BANNER,
         "vornel: no unsaved changes to none.crp are kept (vornel --recover lists them)\n"},
        {{VORNEL_REPLAY_BIN, "esc.replay", "new.crp"}, BANNER, "new.crp does not exist: starting a new crop\n"},
    };
    // The title screen, the box that says the crop is new, then Escape.
    const std::string leave = "key x\nclick 320 200\nkey Esc\n";
    write_file(dir + "/esc.replay", std::vector<uint8_t>(leave.begin(), leave.end()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argv.back().substr(0, 20));
        const ProgramResult r = run_program(dir, c.argv);
        EXPECT_EQ(r.out.substr(0, c.out_starts.size()), c.out_starts) << r.out;
        EXPECT_EQ(r.err, c.err);
    }
}

// Whatever follows the crop's name is ignored, options too, as the old
// editor ignored every argument after the first; one line on stderr says so.
TEST(StartUp, ArgumentsAfterTheNameAreIgnoredAndSaidSo) {
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"wheat.crp", "-x"}, "vornel: ignoring 1 argument after the crop name wheat.crp\n"},
        {{"wheat.crp", "--help", "other.crp"}, "vornel: ignoring 2 arguments after the crop name wheat.crp\n"},
        {{"--", "wheat.crp", "--version"}, "vornel: ignoring 1 argument after the crop name wheat.crp\n"},
        {{"wheat.crp"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const std::string dir = make_temp_dir("after");
        copy_sample(dir, "wheat");
        // Exit: the crop is open on the main screen, nothing was saved.
        const ReplayResult r = run_replay(dir, "key x\nclick 472 436\n", c.args);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.substr(0, BANNER.size()), BANNER);
        EXPECT_EQ(r.output.substr(BANNER.size()), c.says);
        EXPECT_FALSE(file_exists(in_dir(dir, "other.crp")));
    }
}

// After "--" a name may start with "-".
TEST(StartUp, ANameAfterTwoDashesIsOpened) {
    const std::string dir = make_temp_dir("dashname");
    fs::copy_file(sample_crop_path("wheat"), in_dir(dir, "-w.crp"));
    fs::copy_file(sample_crop_path("maize"), in_dir(dir, "maize.crp"));
    // Save writes what was read: the crop of that name, not a blank one.
    const ReplayResult r =
        run_replay(dir, "key x\nclick 584 436\nmove 620 470\nkey Esc\n", {"--", "-w.crp", "maize.crp"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(read_file(in_dir(dir, "-w.crp")), read_file(sample_crop_path("wheat")));
    EXPECT_EQ(read_file(in_dir(dir, "maize.crp")), read_file(sample_crop_path("maize")));
    EXPECT_FALSE(file_exists(in_dir(dir, "--")));
}

// The data files sit in the current folder alone (VORNEL_DATA_DIR set but
// empty), so the build's own cannot stand in. The message goes to stderr,
// after the banner on stdout, and says what was wrong with the file.
TEST(StartUp, AMissingOrShortDataFileIsNamed) {
    for (const char* missing : DATAFILES) {
        for (bool shortened : {false, true}) {
            SCOPED_TRACE(std::string(missing) + (shortened ? " short" : " missing"));
            const std::string run = make_temp_dir("run");
            std::string why = "not found in the current folder";
            for (const char* f : DATAFILES) {
                const std::string from = std::string(VORNEL_BUILD_DATA_DIR) + "/" + f;
                if (f != missing)
                    fs::copy_file(from, in_dir(run, f));
                else if (shortened) {
                    std::vector<uint8_t> bytes = read_file(from);
                    why = "too short: " + std::to_string(bytes.size() - 1) + " of " + std::to_string(bytes.size()) +
                          " bytes";
                    bytes.pop_back();
                    write_file(in_dir(run, f), bytes);
                }
            }
            const ProgramResult r = run_editor(
                run, {"any.crp"}, RunOptions{{"DISPLAY", "WAYLAND_DISPLAY"}, {{"VORNEL_DATA_DIR", ""}}, {}, false});
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, BANNER);
            EXPECT_EQ(r.err, "vornel: cannot read data file " + std::string(missing) + ": " + why + "\n");
        }
    }
}

// A copy of the program outside the build tree finds its data in
// ../share/vornel beside itself, from any folder; without it, the message
// lists every folder it looked in, and the build's is not one of them.
TEST(StartUp, AProgramMovedWithItsDataFindsIt) {
    const std::string root = make_temp_dir("moved");
    fs::create_directories(root + "/bin");
    fs::create_directories(root + "/elsewhere");
    fs::copy_file(VORNEL_REPLAY_BIN, root + "/bin/vornel-replay");
    const std::string installed = std::string(VORNEL_INSTALL_DATA_DIR) + "/tiles.til";
    if (file_exists(installed))
        GTEST_SKIP() << "an installed copy in " << VORNEL_INSTALL_DATA_DIR << " would be found";

    write_file(root + "/elsewhere/none.replay", {});
    const RunOptions no_data_dir{{"VORNEL_DATA_DIR"}, {}, {}, true};
    const ProgramResult without =
        run_program(root + "/elsewhere", {root + "/bin/vornel-replay", "none.replay", "any.crp"}, no_data_dir);
    EXPECT_EQ(without.status, 1);
    EXPECT_NE(without.out.find("vornel: cannot read data file tiles.til: not found in the current folder, " + root +
                               "/share/vornel, " + VORNEL_INSTALL_DATA_DIR + "\n"),
              std::string::npos)
        << without.out;

    fs::create_directories(root + "/share/vornel");
    for (const char* f : DATAFILES)
        fs::copy_file(std::string(VORNEL_BUILD_DATA_DIR) + "/" + f, root + "/share/vornel/" + f);
    fs::copy_file(sample_crop_path("wheat"), root + "/elsewhere/wheat.crp");
    const std::string script = "key x\nkey Esc\n";
    write_file(root + "/elsewhere/s.replay", {script.begin(), script.end()});
    const ProgramResult with =
        run_program(root + "/elsewhere", {root + "/bin/vornel-replay", "s.replay", "wheat.crp"}, no_data_dir);
    EXPECT_EQ(with.status, 0) << with.out;
}

TEST(StartUp, AllDataFilesFromTheDataDirectoryStartTheEditor) {
    const std::string data = make_temp_dir("data");
    const std::string run = make_temp_dir("run");
    for (const char* f : DATAFILES)
        fs::copy_file(std::string(VORNEL_BUILD_DATA_DIR) + "/" + f, in_dir(data, f));
    DataDirEnv env(data);
    const ReplayResult r =
        run_replay(run, "key x\nclick 620 0\nkey Esc\n", {"any.crp"});  // the click closes the new-crop box
    EXPECT_EQ(r.status, 0) << r.output;
}

// The click or key that leaves the title only leaves it: the press, still
// down when the main screen comes up, and its release act on nothing there,
// and the key is not the main loop's (Escape does not end the editor).
TEST(MainLoop, WhatLeavesTheTitleActsOnNothingElse) {
    const std::string plain = make_temp_dir("plain");
    copy_sample(plain, "wheat");
    ASSERT_EQ(run_replay(plain, std::string("key x\n") + PARK + "snap main.png\nkey Esc\n", {"wheat.crp"}).status, 0);
    const IndexedImage main = read_snapshot(in_dir(plain, "main.png"));
    const struct {
        const char* what;
        std::string leave;
    } cases[] = {
        {"a click at the centre (growth phase 4)", "click 320 240\n"},
        {"a click on Clear", "click 528 332\n"},
        {"a click on Exit", "click 472 436\n"},
        {"a click on About", "click 336 436\n"},
        {"a press held while the main screen is drawn", "move 320 240\npress left\nmove 330 250\nrelease left\n"},
        {"Escape", "key Esc\n"},
        {"a digit", "key 3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = make_temp_dir("leave");
        copy_sample(dir, "wheat");
        const ReplayResult r = run_replay(dir,
                                          "snap title.png\n" + c.leave + PARK + "snap main.png\nclick 520 60\n" + PARK +
                                              "snap painted.png\nkey Esc\n",
                                          {"wheat.crp"});
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_TRUE(file_exists(in_dir(dir, "main.png"))) << "the editor ended on the title's click";
        EXPECT_GT(differing(read_snapshot(in_dir(dir, "title.png")), main), 1000);
        EXPECT_EQ(differing(read_snapshot(in_dir(dir, "main.png")), main), 0);
        // The paint colour is still the starting 15: a digit on the title picked none.
        EXPECT_EQ(read_snapshot(in_dir(dir, "painted.png")).at(520, 60), 15);
        EXPECT_EQ(read_file(in_dir(dir, "wheat.crp")), read_file(sample_crop_path("wheat")));
    }
}

// Only the click or key that leaves the title is used up: right clicks made
// on the title step the colour once the main screen is up, and keys typed
// after the one that left reach the main loop, as they always did.
TEST(MainLoop, WhatElseIsQueuedOnTheTitleIsHandledAfterIt) {
    const char* const RIGHT = "press right\nrelease right\n";
    const struct {
        const char* what;
        std::string title;  // on the title screen, ending with what leaves it
        int colour;         // the paint colour then
    } cases[] = {
        {"a right click, then a click", std::string(RIGHT) + "click 320 240\n", 0},
        {"two right clicks, then a key", std::string(RIGHT) + RIGHT + "key x\n", 1},
        {"a right click, then a digit", std::string(RIGHT) + "key 3\n", 0},
        {"a right click, then a click on Clear", std::string(RIGHT) + "click 528 332\n", 0},
        {"a key, and a digit typed at once after it", "burst\nkey x\nkey 3\nend\n", 3},
        {"a right click while the leaving click is held",
         std::string("move 320 240\npress left\n") + RIGHT + "release left\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = make_temp_dir("queued");
        copy_sample(dir, "wheat");
        const ReplayResult r =
            run_replay(dir, c.title + "click 520 60\n" + PARK + "snap painted.png\nkey Esc\n", {"wheat.crp"});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(read_snapshot(in_dir(dir, "painted.png")).at(520, 60), c.colour);
        EXPECT_EQ(read_file(in_dir(dir, "wheat.crp")), read_file(sample_crop_path("wheat"))) << "nothing saved";
    }
}

TEST(MainLoop, TheTitleIsLeftWithAClickOrAKeyToTheSameScreen) {
    const std::string a = make_temp_dir("byclick");
    const std::string b = make_temp_dir("bykey");
    copy_sample(a, "wheat");
    copy_sample(b, "wheat");
    const ReplayResult ra = run_replay(
        a, std::string(PARK) + "snap title.png\nclick 100 20\n" + PARK + "snap main.png\nkey Esc\n", {"wheat.crp"});
    const ReplayResult rb = run_replay(b, std::string("key x\n") + PARK + "snap main.png\nkey Esc\n", {"wheat.crp"});
    ASSERT_EQ(ra.status, 0) << ra.output;
    ASSERT_EQ(rb.status, 0) << rb.output;
    const IndexedImage title = read_snapshot(in_dir(a, "title.png"));
    const IndexedImage viaclick = read_snapshot(in_dir(a, "main.png"));
    const IndexedImage viakey = read_snapshot(in_dir(b, "main.png"));
    EXPECT_EQ(differing(viaclick, viakey), 0);
    EXPECT_GT(differing(title, viaclick), 1000);
}

// A digit picks the colour. The right button then steps it; the point tool
// paints with it, and Save writes what was painted.
TEST(MainLoop, DigitsAndTheRightButtonPickThePaintColour) {
    const std::string dir = make_temp_dir("colour");
    copy_sample(dir, "wheat");
    const std::string script = std::string("key x\nkey 3\n") +
                               "click 520 60\n"  // harvest picture, point tool
                               "move 600 460\npress right\nrelease right\n"
                               "click 530 60\n"
                               "key 9\n"
                               "click 540 80\n" +
                               PARK +
                               "snap painted.png\n"
                               "click 580 436\n"  // Save
                               "key Esc\n";
    const ReplayResult r = run_replay(dir, script, {"wheat.crp"});
    ASSERT_EQ(r.status, 0) << r.output;
    const IndexedImage shot = read_snapshot(in_dir(dir, "painted.png"));
    EXPECT_EQ(shot.at(520, 60), 3);
    EXPECT_EQ(shot.at(530, 60), 4);
    EXPECT_EQ(shot.at(540, 80), 9);
    const std::vector<uint8_t> file = read_file(in_dir(dir, "wheat.crp"));
    ASSERT_EQ(file.size(), 5890u);
    EXPECT_EQ(file_harvest_pixel(file, 4, 2), 3);
    EXPECT_EQ(file_harvest_pixel(file, 9, 2), 4);
    EXPECT_EQ(file_harvest_pixel(file, 14, 12), 9);
}

TEST(MainLoop, TheRightButtonCyclesFifteenToZero) {
    const std::string dir = make_temp_dir("cycle");
    copy_sample(dir, "wheat");
    // The colour starts at 15; one right press makes it 0.
    const ReplayResult r = run_replay(dir,
                                      std::string("key x\nclick 520 60\nmove 600 460\npress right\nrelease right\n") +
                                          "click 530 60\n" + PARK + "snap s.png\nkey Esc\n",
                                      {"wheat.crp"});
    ASSERT_EQ(r.status, 0) << r.output;
    const IndexedImage shot = read_snapshot(in_dir(dir, "s.png"));
    EXPECT_EQ(shot.at(520, 60), 15);
    EXPECT_EQ(shot.at(530, 60), 0);
}

TEST(HotBoxes, ExitEndsWithoutSaving) {
    const std::string dir = make_temp_dir("exit");
    copy_sample(dir, "wheat");
    const std::vector<uint8_t> before = read_file(in_dir(dir, "wheat.crp"));
    const ReplayResult r = run_replay(dir, "key x\nclick 520 60\nclick 472 436\n", {"wheat.crp"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(read_file(in_dir(dir, "wheat.crp")), before);
}

// The About box opens over the main screen, stays inside its place, and a
// click closes it.
TEST(HotBoxes, AboutOpensAndCloses) {
    const std::string dir = make_temp_dir("about");
    copy_sample(dir, "wheat");
    const std::string script = std::string("key x\nclick 336 436\n") + PARK +
                               "snap about.png\n"
                               "click 100 20\n" +
                               PARK + "snap closed.png\nkey Esc\n";
    const ReplayResult r = run_replay(dir, script, {"wheat.crp"});
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string plain = make_temp_dir("plain");
    copy_sample(plain, "wheat");
    ASSERT_EQ(run_replay(plain, std::string("key x\n") + PARK + "snap main.png\nkey Esc\n", {"wheat.crp"}).status, 0);

    const IndexedImage about = read_snapshot(in_dir(dir, "about.png"));
    const IndexedImage closed = read_snapshot(in_dir(dir, "closed.png"));
    const IndexedImage main = read_snapshot(in_dir(plain, "main.png"));
    EXPECT_EQ(differing(about, main, 184, 128, 568, 256), 0) << "the box spills out of its place";
    EXPECT_GT(differing(about, main), 1000);
    int text = 0;
    for (int y = 135; y < 255; ++y)
        for (int x = 192; x < 560; ++x)
            text += about.at(x, y) == 0;
    EXPECT_GT(text, 500);
    EXPECT_EQ(differing(closed, main), 0);
}

// The click that closes About is queued: on the About button it opens the
// box again. With the queue full of movements that click is lost.
TEST(HotBoxes, AClickIntoAFullQueueIsLost) {
    std::string burst = "burst\n";
    for (int i = 0; i < 10; ++i)
        burst += "move " + std::to_string(100 + 10 * i) + " 20\n";
    burst += "end\n";
    const std::string tail = std::string("click 336 436\n") + PARK + "snap s.png\nclick 100 20\nkey Esc\n";

    const std::string control = make_temp_dir("notfull");
    const std::string full = make_temp_dir("full");
    const std::string plain = make_temp_dir("plain");
    for (const std::string& d : {control, full, plain})
        copy_sample(d, "wheat");
    const ReplayResult rc = run_replay(control, "key x\nclick 336 436\n" + tail, {"wheat.crp"});
    const ReplayResult rf = run_replay(full, "key x\nclick 336 436\n" + burst + tail, {"wheat.crp"});
    const ReplayResult rp = run_replay(plain, std::string("key x\n") + PARK + "snap s.png\nkey Esc\n", {"wheat.crp"});
    ASSERT_EQ(rc.status, 0) << rc.output;
    ASSERT_EQ(rf.status, 0) << rf.output;
    ASSERT_EQ(rp.status, 0) << rp.output;
    const IndexedImage main = read_snapshot(in_dir(plain, "s.png"));
    EXPECT_GT(differing(read_snapshot(in_dir(control, "s.png")), main), 1000) << "About did not open again";
    EXPECT_EQ(differing(read_snapshot(in_dir(full, "s.png")), main), 0) << "the lost click opened About";
}

TEST(HotBoxes, LoadReadsTheTypedNameAndEscapeCancels) {
    const std::string dir = make_temp_dir("load");
    copy_sample(dir, "wheat");
    copy_sample(dir, "maize");
    const std::string direct = make_temp_dir("direct");
    copy_sample(direct, "wheat");
    copy_sample(direct, "maize");

    const std::string look = std::string(PARK) + "snap %s.png\n";
    auto snap = [&](const char* name) {
        std::string s = look;
        s.replace(s.find("%s"), 2, name);
        return s;
    };
    // wheat.crp is typed over with maize.crp: the same length.
    const std::string script = "key x\nclick 528 436\ntype maize.crp\nkey Enter\n" + snap("loaded") +
                               "click 528 436\ntype wheat.crp\nkey Esc\n" + snap("cancelled") +
                               "click 580 436\nkey Esc\n";  // Save after the cancel
    const ReplayResult r = run_replay(dir, script, {"wheat.crp"});
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(run_replay(direct, "key x\n" + snap("maize") + "key Esc\n", {"maize.crp"}).status, 0);
    ASSERT_EQ(run_replay(direct, "key x\n" + snap("wheat") + "key Esc\n", {"wheat.crp"}).status, 0);

    const IndexedImage maize = read_snapshot(in_dir(direct, "maize.png"));
    const IndexedImage wheat = read_snapshot(in_dir(direct, "wheat.png"));
    ASSERT_GT(differing(maize, wheat), 0) << "the samples look alike";
    EXPECT_EQ(differing(read_snapshot(in_dir(dir, "loaded.png")), maize), 0);
    EXPECT_EQ(differing(read_snapshot(in_dir(dir, "cancelled.png")), maize), 0);
    // The cancelled name is not the file of the crop shown: Save must not
    // write maize over wheat.crp.
    EXPECT_EQ(read_file(in_dir(dir, "wheat.crp")), read_file(sample_crop_path("wheat")));
}

}  // namespace

namespace {

// A script that runs out while the editor still runs: vornel-replay's
// status, wherever the editor was waiting, and no crash on the way out.
TEST(StartUp, AScriptThatRunsOutStopsTheEditorCleanly) {
    const char* const scripts[] = {
        "",                                 // on the title
        "key x\n",                          // in the main loop
        "key x\nclick 528 436\ntype ab\n",  // in the file-name prompt
        "key x\nclick 336 436\n",           // in the About box
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        const std::string dir = make_temp_dir("runout");
        copy_sample(dir, "wheat");
        const ReplayResult r = run_replay(dir, script, {"wheat.crp"});
        EXPECT_EQ(r.status, 3) << r.output;
        EXPECT_EQ(read_file(in_dir(dir, "wheat.crp")), read_file(sample_crop_path("wheat")));
    }
}

}  // namespace
