// vornel-replay as a program: statuses, messages, snapshots, determinism.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "support/replay.h"

namespace {

bool says(const ReplayResult& r, const std::string& text) { return r.output.find(text) != std::string::npos; }

TEST(ReplayProgram, ScriptFaultsEndWithStatus3AndAMessage)
{
    const struct {
        const char* script;
        const char* says;
    } cases[] = {
        {"key x\nclick 10\n", "test.replay:2: \"click\" takes 2 arguments"},  // found before the editor starts
        {"key x\n", "the script ended while the editor still runs"},
        {"", "the script ended while the editor still runs"},
    };
    for (const auto& c : cases) {
        const std::string dir = make_temp_dir("replay");
        const ReplayResult r = run_replay(dir, c.script, {"new.crp"});
        EXPECT_EQ(r.status, 3) << c.script << r.output;
        EXPECT_TRUE(says(r, c.says)) << r.output;
    }
}

TEST(ReplayProgram, ASyntaxErrorStopsBeforeTheEditorRuns)
{
    const std::string dir = make_temp_dir("replay");
    const ReplayResult r = run_replay(dir, "key x\nwiggle\nkey Esc\n", {"new.crp"});
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(says(r, "test.replay:2: unknown step \"wiggle\"")) << r.output;
    EXPECT_FALSE(says(r, "vornel 1.0")) << "the editor started: " << r.output;
}

TEST(ReplayProgram, TheEditorsStatusComesBack)
{
    const std::string dir = make_temp_dir("replay");
    // The key leaves the title, the click closes the box that says the crop
    // is new, and Escape ends the main loop.
    ReplayResult r = run_replay(dir, "key x\nclick 620 0\nkey Esc\n", {"new.crp"});
    EXPECT_EQ(r.status, 0) << r.output;
    // Without a crop name the editor refuses to start, before any step.
    r = run_replay(dir, "key Esc\n", {});
    EXPECT_EQ(r.status, 1) << r.output;
}

TEST(ReplayProgram, SnapshotsGoToTheSnapDirAndRepeatExactly)
{
    const std::string script = "snap title.png\nkey x\nclick 210 60\nsnap main.png\nkey Esc\n";
    const std::string a = make_temp_dir("replay"), b = make_temp_dir("replay");
    for (const std::string& dir : {a, b}) {
        write_file(dir + "/wheat.crp", read_file(sample_crop_path("wheat")));
        const ReplayResult r = run_replay(dir, script, {"wheat.crp"});
        ASSERT_EQ(r.status, 0) << r.output;
    }
    for (const char* name : {"/title.png", "/main.png"}) {
        ASSERT_TRUE(file_exists(a + name)) << name;
        EXPECT_EQ(read_file(a + name), read_file(b + name)) << name;
    }
    const IndexedImage title = read_snapshot(a + "/title.png"), main = read_snapshot(a + "/main.png");
    EXPECT_EQ(title.width, 640);
    EXPECT_EQ(title.height, 480);
    EXPECT_NE(title.pixels, main.pixels);
    for (uint8_t p : main.pixels)
        ASSERT_LT(p, 16);
}

TEST(ReplayProgram, UsageAndUnreadableScript)
{
    const std::string dir = make_temp_dir("replay");
    RunOptions merged;
    merged.merge_stderr = true;
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), VORNEL_REPLAY_BIN);
        return run_program(dir, args, merged);
    };
    ProgramResult r = run({});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find("usage: vornel-replay [--snap-dir DIR] SCRIPT [ARG...]"), std::string::npos) << r.out;
    EXPECT_EQ(run({"--snap-dir"}).status, 3);
    r = run({"missing.replay", "x.crp"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find("cannot read missing.replay"), std::string::npos) << r.out;
    // Not a file that ends: refused at once, never read.
    for (const char* special : {"/dev/zero", "."}) {
        r = run({special, "x.crp"});
        EXPECT_EQ(r.status, 3) << special;
        EXPECT_NE(r.out.find(std::string(special) + " is not a regular file or a pipe"), std::string::npos) << r.out;
    }
}

// A script may come through a pipe, read as it comes.
TEST(ReplayProgram, AScriptFromAPipeRuns)
{
    RunOptions piped;
    piped.input = "key x\nclick 620 0\nkey Esc\n";  // the click closes the new-crop box
    piped.merge_stderr = true;
    const ProgramResult r = run_program(make_temp_dir("replay"), {VORNEL_REPLAY_BIN, "/dev/stdin", "new.crp"}, piped);
    EXPECT_EQ(r.status, 0) << r.out;
}

}  // namespace
