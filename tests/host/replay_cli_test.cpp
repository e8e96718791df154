// vornel-replay as a program: statuses, messages, snapshots, determinism.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "support/replay.h"

namespace {

bool says(const ReplayResult& r, const std::string& text) { return r.output.find(text) != std::string::npos; }

TEST(ReplayProgram, ScriptFaultsEndWithStatus3AndAMessage) {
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

TEST(ReplayProgram, ASyntaxErrorStopsBeforeTheEditorRuns) {
    const std::string dir = make_temp_dir("replay");
    const ReplayResult r = run_replay(dir, "key x\nwiggle\nkey Esc\n", {"new.crp"});
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(says(r, "test.replay:2: unknown step \"wiggle\"")) << r.output;
    EXPECT_FALSE(says(r, "vornel 1.0")) << "the editor started: " << r.output;
}

TEST(ReplayProgram, TheEditorsStatusComesBack) {
    const std::string dir = make_temp_dir("replay");
    // The key leaves the title, the click closes the box that says the crop
    // is new, and Escape ends the main loop.
    ReplayResult r = run_replay(dir, "key x\nclick 620 0\nkey Esc\n", {"new.crp"});
    EXPECT_EQ(r.status, 0) << r.output;
    // Without a crop name the editor refuses to start, before any step.
    r = run_replay(dir, "key Esc\n", {});
    EXPECT_EQ(r.status, 1) << r.output;
}

TEST(ReplayProgram, SnapshotsGoToTheSnapDirAndRepeatExactly) {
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

TEST(ReplayProgram, UsageAndUnreadableScript) {
    const std::string dir = make_temp_dir("replay");
    RunOptions merged;
    merged.merge_stderr = true;
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), VORNEL_REPLAY_BIN);
        return run_program(dir, args, merged);
    };
    const struct {
        std::vector<std::string> args;
        const char* says;
    } refused[] = {
        {{}, "vornel-replay: no SCRIPT given\nusage: vornel-replay [--snap-dir DIR] SCRIPT [ARG...]\n"},
        {{"--snap-dir"}, "vornel-replay: --snap-dir needs a folder\nusage: vornel-replay"},
        {{"--bogus", "x.replay"}, "vornel-replay: unknown option --bogus\nusage: vornel-replay"},
        {{"--", "-x.replay"}, "vornel-replay: cannot read -x.replay: No such file or directory\n"},
        {{"missing.replay", "x.crp"}, "vornel-replay: cannot read missing.replay"},
    };
    ProgramResult r;
    for (const auto& c : refused) {
        r = run(c.args);
        EXPECT_EQ(r.status, 3) << c.says;
        EXPECT_EQ(r.out.rfind(c.says, 0), 0u) << r.out;
    }
    // Not a file that ends: refused at once, never read.
    for (const char* special : {"/dev/zero", "."}) {
        r = run({special, "x.crp"});
        EXPECT_EQ(r.status, 3) << special;
        EXPECT_NE(r.out.find(std::string(special) + " is not a regular file or a pipe"), std::string::npos) << r.out;
    }
}

TEST(ReplayProgram, HelpAndVersionAreAnsweredAsByTheOtherPrograms) {
    const std::string dir = make_temp_dir("replay");
    const ProgramResult help = run_program(dir, {VORNEL_REPLAY_BIN, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: vornel-replay [--snap-dir DIR] SCRIPT [ARG...]\n", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(run_program(dir, {VORNEL_REPLAY_BIN, "-h"}).out, help.out);
    const ProgramResult version = run_program(dir, {VORNEL_REPLAY_BIN, "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("vornel-replay ") + VORNEL_VERSION + "\n");
    // After SCRIPT every argument is the editor's.
    write_file(dir + "/esc.replay", {'k', 'e', 'y', ' ', 'x', '\n'});
    const ProgramResult editor = run_program(dir, {VORNEL_REPLAY_BIN, "esc.replay", "--version"});
    EXPECT_EQ(editor.status, 0);
    EXPECT_EQ(editor.out, std::string("vornel ") + VORNEL_VERSION + " - crop definition editor\n");
}

// A script's steps are made as they run: 10,000 drags of 32,767 moves each
// (327 million steps) are checked whole and run in far less memory than
// storing them would take (some 30 GB). The first drag is run to its end.
TEST(ReplayProgram, LongDragsRunInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit allows";
#endif
    const std::string dir = make_temp_dir("replay");
    write_file(dir + "/w.crp", read_file(sample_crop_path("wheat")));
    std::string script = "key x\ndrag 20 330 70 330 32767\nclick 584 436\nkey Esc\n";
    for (int i = 0; i < 10000; ++i)
        script += "drag 0 0 639 479 32767\n";
    write_file(dir + "/drags.replay", std::vector<uint8_t>(script.begin(), script.end()));
    constexpr int LIMIT_KIB = 256 * 1024;
    const ProgramResult r = run_program(
        dir, {"/bin/sh", "-c",
              "ulimit -v " + std::to_string(LIMIT_KIB) + " && exec " VORNEL_REPLAY_BIN " drags.replay w.crp"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const ProgramResult shown = run_program(dir, {VORNEL_CRP_BIN, "show", "w.crp"});
    EXPECT_NE(shown.out.find("bars pest=216 "), std::string::npos) << "the drag ran to x = 70: " << shown.out;
}

// Memory that runs out is one message and status 3, not an abort: a script
// of 48 MiB of text to type cannot be held in 64 MiB of address space.
TEST(ReplayProgram, MemoryThatRunsOutIsOneMessage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit allows";
#endif
    const std::string dir = make_temp_dir("replay");
    const std::string line = "type " + std::string(1019, 'x') + "\n";
    std::string script;
    for (int i = 0; i < 48 * 1024; ++i)
        script += line;
    write_file(dir + "/fat.replay", std::vector<uint8_t>(script.begin(), script.end()));
    const ProgramResult r =
        run_program(dir, {"/bin/sh", "-c", "ulimit -v 65536 && exec " VORNEL_REPLAY_BIN " fat.replay w.crp"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "vornel-replay: out of memory; stopped\n");
}

// A script may come through a pipe, read as it comes.
TEST(ReplayProgram, AScriptFromAPipeRuns) {
    RunOptions piped;
    piped.input = "key x\nclick 620 0\nkey Esc\n";  // the click closes the new-crop box
    piped.merge_stderr = true;
    const ProgramResult r = run_program(make_temp_dir("replay"), {VORNEL_REPLAY_BIN, "/dev/stdin", "new.crp"}, piped);
    EXPECT_EQ(r.status, 0) << r.out;
}

}  // namespace
