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
    const std::string bin = VORNEL_REPLAY_BIN;
    const auto run = [&](const std::string& args) {
        return std::system(("cd " + dir + " && " + bin + " " + args + " >out.txt 2>&1").c_str());
    };
    const auto out = [&] {
        const std::vector<uint8_t> b = read_file(dir + "/out.txt");
        return std::string(b.begin(), b.end());
    };
    EXPECT_EQ(WEXITSTATUS(run("")), 3);
    EXPECT_NE(out().find("usage: vornel-replay [--snap-dir DIR] SCRIPT [ARG...]"), std::string::npos) << out();
    EXPECT_EQ(WEXITSTATUS(run("--snap-dir")), 3);
    EXPECT_EQ(WEXITSTATUS(run("missing.replay x.crp")), 3);
    EXPECT_NE(out().find("cannot read missing.replay"), std::string::npos) << out();
    // Not a file that ends: refused at once, never read.
    for (const char* special : {"/dev/zero", "."}) {
        EXPECT_EQ(WEXITSTATUS(run(std::string(special) + " x.crp")), 3) << special;
        EXPECT_NE(out().find(std::string(special) + " is not a regular file or a pipe"), std::string::npos) << out();
    }
}

// A script may come through a pipe, read as it comes.
TEST(ReplayProgram, AScriptFromAPipeRuns)
{
    const std::string dir = make_temp_dir("replay");
    const std::string cmd = "cd " + dir + " && printf 'key x\\nclick 620 0\\nkey Esc\\n' | " + VORNEL_REPLAY_BIN +
                            " /dev/stdin new.crp >out.txt 2>&1";
    const int status = std::system(cmd.c_str());
    const std::vector<uint8_t> b = read_file(dir + "/out.txt");
    EXPECT_EQ(WEXITSTATUS(status), 0) << std::string(b.begin(), b.end());
}

}  // namespace
