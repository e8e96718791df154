// The editor among other writers of its crop: Save takes its turn on the
// folder's lock, and a start on a crop that a write in place left half
// written puts the old bytes back and says so in a box.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "crop/replaydir.h"
#include "support/otherwriters.h"
#include "support/replay.h"

namespace {

const char* START = "key x\n";
const char* TOGGLE = "click 16 216\n";  // the first status toggle
const char* SAVE = "click 584 436\nmove 620 470\n";
const char* QUIT = "key Esc\n";

std::vector<uint8_t> somecrop(unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> f(5890);
    for (auto& b : f)
        b = uint8_t(rng());
    return f;
}

class WritersReplay : public ReplayDir {};

// While another writer holds the lock, Save waits and writes nothing; once
// the holder is gone (killed), the save goes through.
TEST_F(WritersReplay, SaveWaitsForTheFoldersLock) {
    const std::vector<uint8_t> f = somecrop(1);
    write_file(path("a.crp"), f);
    const std::string script = std::string(START) + TOGGLE + SAVE + QUIT;
    write_file(path("test.replay"), std::vector<uint8_t>(script.begin(), script.end()));
    lockholder holder(dir);
    ASSERT_TRUE(holder.held());
    running editor = start_program(dir, {VORNEL_REPLAY_BIN, "--snap-dir", dir, "test.replay", "a.crp"}, path("err"));
    ASSERT_GT(editor.pid, 0);
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_TRUE(seenwaiting(editor.pid, st.st_ino)) << "Save does not wait for the lock";
    EXPECT_EQ(read_file(path("a.crp")), f);
    holder.end();
    EXPECT_EQ(editor.wait(), 0) << editor.err();
    EXPECT_NE(read_file(path("a.crp")), f) << "the toggle's change is saved";
}

// A crop left half written by a write in place that was cut off: the
// editor's start puts the old bytes back and shows a box; a crop written
// whole has nothing to undo and shows none.
TEST_F(WritersReplay, AStartPutsBackWhatAWriteCutOffLeftHalfWritten) {
    const std::vector<uint8_t> f = somecrop(2), g = somecrop(3);
    const std::vector<char> old(f.begin(), f.end()), now(g.begin(), g.end());
    write_file(path("a.crp"), f);
    const std::string script = std::string(START) + "snap shown.png\nclick 620 470\n" + QUIT;
    ASSERT_EQ(run_replay(dir, script, {"a.crp"}).status, 0);
    const IndexedImage plain = snap("shown.png");

    ASSERT_TRUE(copy_of_a_gone_writer(path("a.crp"), old, now));
    std::vector<uint8_t> half = g;
    std::copy(f.begin() + 2000, f.end(), half.begin() + 2000);
    write_file(path("a.crp"), half);
    const ReplayResult r = run_replay(dir, script, {"a.crp"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(read_file(path("a.crp")), f);
    const IndexedImage boxed = snap("shown.png");
    int changed = 0;
    for (size_t i = 0; i < plain.pixels.size() && i < boxed.pixels.size(); ++i)
        changed += plain.pixels[i] != boxed.pixels[i];
    EXPECT_GT(changed, 1000) << "the putting back is said in a box";
}

}  // namespace
