// Undo and redo in any order move along one history: after three changes,
// each mix of the keys leaves the crop exactly at the change it counts to
// (undo steps back, redo forward, both stop at the ends), and enough undos
// after any mix give the file's own bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "crop/replaydir.h"
#include "shell/replaycrop.h"
#include "support/replay.h"

namespace {

// Three changes of different kinds: a toggle, a bar, a stroke.
const char* const CHANGES[] = {"click 16 216\n", "drag 48 354 70 354\n", "drag 230 80 330 150\n"};
constexpr int NCHANGES = 3;

class UndoSequence : public ReplayDir {
protected:
    std::vector<uint8_t> original = a_crop(12);

    // The file after the changes and then `keys` (u undo, r redo), saved.
    std::vector<uint8_t> saved_after(const std::string& keys) {
        std::string script = START;
        for (const char* c : CHANGES)
            script += c;
        for (char k : keys)
            script += k == 'u' ? "key ctrl+z\n" : "key ctrl+y\n";
        write_file(path("crop.crp"), original);
        const ReplayResult r = run_replay(dir, script + SAVE + QUIT, {"crop.crp"});
        EXPECT_EQ(r.status, 0) << r.output;
        return read_file(path("crop.crp"));
    }
};

TEST_F(UndoSequence, EveryMixOfUndoAndRedoEndsAtTheChangeItCountsTo) {
    // The crop after the first 0, 1, 2 and 3 changes.
    std::vector<std::vector<uint8_t>> state = {original};
    for (int n = 1; n <= NCHANGES; ++n)
        state.push_back(saved_after(std::string(size_t(NCHANGES - n), 'u')));
    for (int n = 1; n <= NCHANGES; ++n)
        ASSERT_NE(state[size_t(n)], state[size_t(n - 1)]) << "change " << n << " changes the file";

    struct mix {
        const char* keys;
        int at;  // the changes in force after them
    };
    const mix mixes[] = {
        {"u", 2},      {"uu", 1},     {"uuru", 1},   {"uur", 2},     {"urur", 3},       {"rr", 3},        {"uuuuu", 0},
        {"uuuuur", 1}, {"uurrrr", 3}, {"ururuu", 1}, {"uuurrru", 2}, {"uruuruuruu", 0}, {"uuuuuurrr", 3},
    };
    for (const mix& m : mixes) {
        SCOPED_TRACE(m.keys);
        EXPECT_EQ(saved_after(m.keys), state[size_t(m.at)]);
    }

    // Random mixes ended by as many undos as there are changes: the file.
    std::mt19937 rng(35);
    for (int round = 0; round < 3; ++round) {
        std::string keys;
        for (int k = 0; k < 12; ++k)
            keys += rng() % 2 ? 'u' : 'r';
        SCOPED_TRACE(keys);
        EXPECT_EQ(saved_after(keys + std::string(NCHANGES, 'u')), original);
    }
}

}  // namespace
