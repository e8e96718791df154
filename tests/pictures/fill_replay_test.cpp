// Fills of the big picture run through vornel-replay with nothing between
// the click and the snapshot: the click's step must come only when the fill
// is done, however long its search runs without painting. The expected
// picture comes from the fill routine itself, run here on the same screen.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "pictures/floodfill.h"
#include "pictures/screen.h"
#include "support/layouts.h"
#include "support/replay.h"

namespace {

using namespace layouts;

constexpr uint8_t FILL = 9;

// The fill routine on the screen the editor showed before the click (the
// big picture and the column right of it, which the search reaches), as
// the cells the read-back would take.
layout fill_here(const IndexedImage& before, int cx, int cy) {
    screen_mode12h();
    for (int y = BIG_Y; y < BIG_Y + 2 * BIG_H; ++y)
        for (int x = BIG_X; x <= BIG_X + 2 * BIG_W; ++x)
            paintrect(x, y, 1, 1, before.at(x, y));
    floodfill(BIG_X, BIG_Y, 2 * BIG_W, 2 * BIG_H, int16_t(BIG_X + 2 * cx), int16_t(BIG_Y + 2 * cy), FILL);
    layout l = filled_with(0);
    for (int j = 0; j < BIG_H; ++j)
        for (int i = 0; i < BIG_W; ++i)
            l[size_t(j)][size_t(i)] = uint8_t(readpoint(int16_t(BIG_X + 2 * i + 1), int16_t(BIG_Y + 2 * j)));
    return l;
}

struct fillcase {
    const char* name;
    std::function<layout()> make;
    bool all_open_joined;  // every open cell is reachable from the click
};

void PrintTo(const fillcase& c, std::ostream* os) { *os << c.name; }

class FillReplay : public ::testing::TestWithParam<fillcase> {};

TEST_P(FillReplay, TheStepAfterTheClickSeesTheFinishedFill) {
    const fillcase& c = GetParam();
    const layout big = c.make();
    const std::string dir = make_temp_dir("fill");
    write_file(dir + "/test.crp", crop_with(big));
    const ReplayResult r = run_replay(dir,
                                      "click 620 10\n"   // past the title screen
                                      "click 452 324\n"  // the fill tool
                                      "key 9\n"          // colour 9
                                      "move 600 10\nsnap before.png\n"
                                      "click 200 56\n"  // the fill, at cell (0, 0)
                                      "snap after.png\n"
                                      "key 5\n"
                                      "click 580 436\n"  // Save
                                      "key Esc\n",
                                      {"test.crp"});
    ASSERT_EQ(r.status, 0) << r.output;

    const layout want = fill_here(read_snapshot(dir + "/before.png"), 0, 0);
    if (c.all_open_joined) {
        for (int j = 0; j < BIG_H; ++j)
            for (int i = 0; i < BIG_W; ++i)
                ASSERT_EQ(want[size_t(j)][size_t(i)], opened_in(big, FILL)[size_t(j)][size_t(i)])
                    << "expected picture, cell " << i << "," << j;
    }

    // The snapshot right after the click: every cell as the finished fill
    // leaves it, but where the pointer stands (at the click, 16 x 16).
    const IndexedImage after = read_snapshot(dir + "/after.png");
    for (int j = 0; j < BIG_H; ++j)
        for (int i = 0; i < BIG_W; ++i) {
            const int x = BIG_X + 2 * i, y = BIG_Y + 2 * j;
            if (x < BIG_X + 16 && y < BIG_Y + 16)
                continue;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    ASSERT_EQ(after.at(x + dx, y + dy), want[size_t(j)][size_t(i)])
                        << "snapshot, cell " << i << "," << j;
        }

    const std::vector<uint8_t> saved = read_file(dir + "/test.crp");
    ASSERT_EQ(saved.size(), CROP_SIZE);
    std::vector<uint8_t> want_file = crop_with(want);
    for (size_t i = 0; i < PICTURES_SIZE; ++i)  // the other pictures as loaded
        if (i < BIG_AT || i >= BIG_END) {
            ASSERT_EQ(saved[i], want_file[i]) << "byte " << i;
        }
    EXPECT_EQ(big_of(saved), want);
}

INSTANTIATE_TEST_SUITE_P(Layouts, FillReplay,
                         ::testing::Values(fillcase{"plain", [] { return filled_with(OPEN); }, true},
                                           fillcase{"serpentine", serpentine, true},
                                           fillcase{"comb_joined_left", [] { return comb(true); }, true},
                                           fillcase{"comb_joined_right", [] { return comb(false); }, true},
                                           fillcase{"vertical_maze", vertical_maze, true},
                                           fillcase{"random_two_colours", [] { return random_two_colours(2024); },
                                                    false}),
                         [](const ::testing::TestParamInfo<fillcase>& p) { return std::string(p.param.name); });

}  // namespace
