// The history of changes on its own: deltas give back exactly the states
// they were made from, and the bound holds.
#include <gtest/gtest.h>

#include <random>

#include "history/edithistory.h"

namespace {

// The generator is the caller's and starts from a fixed seed, so a failing run repeats exactly.
statebytes randomstate(std::mt19937& rng, size_t size = 5926) {
    statebytes s(size);
    for (auto& b : s)
        b = uint8_t(rng());
    return s;
}

// A change of a few scattered bytes, of a run, or of everything.
statebytes changed(const statebytes& from, std::mt19937& rng) {
    statebytes s = from;
    switch (rng() % 3) {
    case 0:
        // The mask is 1 to 255, never 0, so each hit alters its byte; two hits on one byte may
        // still cancel out.
        for (int i = 0; i < 5; ++i)
            s[rng() % s.size()] ^= uint8_t(1 + rng() % 255);
        break;
    case 1: {
        const size_t at = rng() % s.size(), len = 1 + rng() % 700;
        // The run is clipped at the end of the state: at 5900 with len 700 it changes only the
        // last 26 of 5926 bytes.
        for (size_t i = at; i < at + len && i < s.size(); ++i)
            s[i] = uint8_t(~s[i]);
        break;
    }
    default:
        // The sum wraps, 255 to 0, so every byte differs from before.
        for (auto& b : s)
            b = uint8_t(b + 1);
    }
    return s;
}

TEST(EditHistory, UndoAndRedoWalkBackAndForthThroughEveryState) {
    std::mt19937 rng(5);
    std::vector<statebytes> states{randomstate(rng)};
    edithistory h;
    for (int i = 0; i < 300; ++i) {
        states.push_back(changed(states.back(), rng));
        h.push(states[states.size() - 2], states.back());
    }
    statebytes now = states.back();
    // 300 changes make 301 states; the loop stops at i = 1, whose undo gives states[0].
    for (size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(h.undo(now));
        ASSERT_EQ(now, states[i - 1]) << "undo to state " << i - 1;
    }
    // With nothing left to undo the call must fail and leave the state it was given as it was.
    EXPECT_FALSE(h.undo(now));
    EXPECT_EQ(now, states.front());
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(h.redo(now));
        ASSERT_EQ(now, states[i]) << "redo to state " << i;
    }
    EXPECT_FALSE(h.redo(now));
}

TEST(EditHistory, AChangeAfterAnUndoDropsWhatCouldBeRedone) {
    const statebytes a(100, 1), b(100, 2), c(100, 3);
    edithistory h;
    h.push(a, b);
    statebytes now = b;
    ASSERT_TRUE(h.undo(now));
    // After the undo the history stands at a, so the new change has to start from a, not from b.
    h.push(a, c);
    now = c;
    EXPECT_EQ(h.redoable(), 0u);
    EXPECT_FALSE(h.redo(now));
    ASSERT_TRUE(h.undo(now));
    EXPECT_EQ(now, a);
}

TEST(EditHistory, ChangesAtTheEdgesOfTheStateAndLongRunsComeBack) {
    // Runs longer than a run header holds, and changes at the first and the
    // last byte.
    const struct {
        // The 65535 case changes bytes 65535 and 65536, either side of the 16-bit limit; the last
        // leaves just the first and last byte alone.
        size_t size, from, len;
    } cases[] = {{10, 0, 1}, {10, 9, 1}, {70000, 0, 70000}, {70000, 65535, 2}, {70000, 1, 69998}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, " << c.len << " from " << c.from);
        statebytes before(c.size, 0x55), after = before;
        for (size_t i = c.from; i < c.from + c.len; ++i)
            after[i] = uint8_t(i);
        edithistory h;
        h.push(before, after);
        statebytes now = after;
        ASSERT_TRUE(h.undo(now));
        EXPECT_EQ(now, before);
        ASSERT_TRUE(h.redo(now));
        EXPECT_EQ(now, after);
    }
}

TEST(EditHistory, ASmallChangeCostsLittleAndTheBoundKeepsTheNewest) {
    std::mt19937 rng(9);
    statebytes a = randomstate(rng), b = a;
    b[100] ^= 0xFF;
    edithistory h;
    h.push(a, b);
    EXPECT_LT(h.bytes(), 16u) << "one byte changed";

    // Whole-state changes: 1,000 always fit in the bound; further ones push
    // out the oldest, never the newest.
    edithistory full;
    std::vector<statebytes> states{a};
    // Fifty pushes past the limit on the number of changes, so the oldest must have gone by the
    // end, whichever bound is met first.
    for (size_t i = 0; i < edithistory::MAX_CHANGES + 50; ++i) {
        statebytes next = states.back();
        for (auto& x : next)
            x = uint8_t(x + 1);
        full.push(states.back(), next);
        states.push_back(next);
        // Only the newest 2000 states are held for comparison; the check below needs the last
        // 1001.
        if (states.size() > 2000)
            states.erase(states.begin());
        ASSERT_LE(full.bytes(), edithistory::MAX_BYTES);
    }
    EXPECT_GE(full.undoable(), 1000u);
    statebytes now = states.back();
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(full.undo(now));
    // The newest state is at size - 1, so 1000 undos lead to size - 1001: with 2000 held,
    // states[999].
    EXPECT_EQ(now, states[states.size() - 1001]);
}

}  // namespace
