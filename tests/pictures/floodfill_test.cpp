// The flood fill against a plain recursive scan-line fill written out here,
// run on a copy of the screen: the same pixels must be painted, and the same
// runs in the same order.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pictures/floodfill.h"
#include "screen.h"

namespace {

struct run {
    int16_t x1, x2, y;
    bool operator==(const run& o) const { return x1 == o.x1 && x2 == o.x2 && y == o.y; }
};

std::ostream& operator<<(std::ostream& os, const run& r) {
    return os << "(" << r.x1 << ".." << r.x2 << ", " << r.y << ")";
}

// The recursive fill, call for call, on its own copy of the screen.
struct recursivefill {
    std::vector<uint8_t> px;
    int16_t wl = 0, wr = 0, wt = 0, wb = 0;
    int16_t base = 0, value = 0;
    std::vector<run> runs;

    uint8_t read(int x, int y) const { return px[size_t(y) * 640 + x]; }
    bool outside(int x, int y) const { return x < wl || x > wr || y < wt || y >= wb; }
    bool fillable(int x, int y) const { return read(x, y) == base && read(x, y) != value; }

    void hline(int16_t x1, int16_t x2, int16_t y, int16_t c) {
        if (x2 < wl || x1 > wr || y < wt || y >= wb)
            return;
        if (x2 > wr)
            x2 = wr;
        if (x1 < wl)
            x1 = wl;
        if (x2 < x1)
            std::swap(x1, x2);
        for (int x = x1; x < x2; ++x)
            px[size_t(y) * 640 + x] = uint8_t(c);
    }
    void scanleft(int16_t& x, int16_t y) {
        for (;;) {
            if (outside(x, y))
                return;
            --x;
            if (!fillable(x, y)) {
                ++x;
                return;
            }
        }
    }
    void scanright(int16_t& x, int16_t y) {
        for (;;) {
            if (outside(x, y))
                return;
            ++x;
            if (!fillable(x, y))
                return;
        }
    }
    int16_t lineadjfill(int16_t seedx, int16_t seedy, int16_t d, int16_t prevxl, int16_t prevxr) {
        int16_t y = seedy, xl = seedx, xr = seedx;
        scanleft(xl, y);
        scanright(xr, y);
        runs.push_back({xl, xr, y});
        hline(xl, xr, y, value);
        for (int16_t x = xl; x <= xr; ++x)
            if (!outside(x, y + d) && fillable(x, y + d))
                x = lineadjfill(x, int16_t(y + d), d, xl, xr);
        for (int16_t x = xl; x < prevxl; ++x)
            if (!outside(x, y - d) && fillable(x, y - d))
                x = lineadjfill(x, int16_t(y - d), int16_t(-d), xl, xr);
        for (int16_t x = prevxr; x < xr; ++x)
            if (!outside(x, y - d) && fillable(x, y - d))
                x = lineadjfill(x, int16_t(y - d), int16_t(-d), xl, xr);
        return xr;
    }
    void fill(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t mx, int16_t my, uint8_t color) {
        wl = xloc, wr = int16_t(xloc + xsize), wt = yloc, wb = int16_t(yloc + ysize);
        if (mx < wl || mx >= wr || my < wt || my >= wb)
            return;
        base = read(mx, my);
        value = color;
        int16_t xl = mx, xr = mx;
        scanleft(xl, my);
        scanright(xr, my);
        lineadjfill(mx, my, -1, xl, xr);
        lineadjfill(mx, my, +1, xl, xr);
    }
};

// The maze nests thousands of calls deep: give the recursion room.
void onbigstack(const std::function<void()>& work) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, size_t(256) << 20);
    pthread_t thread;
    auto body = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&work)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

std::vector<run>* watched = nullptr;
void watchrun(int16_t x1, int16_t x2, int16_t y) { watched->push_back({x1, x2, y}); }

struct area {
    int16_t x, y, w, h;
};
constexpr area BIG{200, 56, 224, 128};
constexpr area FIELDS{72, 88, 64, 64};
constexpr area HARVEST{512, 56, 32, 32};

int hexdigit(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

// Paints picture cells (2 x 2 screen pixels) from rows of hex digits, the
// first cell's top-left pixel at (x, y); '.' leaves a cell as it is.
void paintcells(int x, int y, const std::vector<std::string>& rows) {
    for (size_t j = 0; j < rows.size(); ++j)
        for (size_t i = 0; i < rows[j].size(); ++i)
            if (rows[j][i] != '.')
                paintrect(x + 2 * int(i), y + 2 * int(j), 2, 2, uint8_t(hexdigit(rows[j][i])));
}

// Colour 0 for about two in three, so that its regions wind far; the other
// colours share the rest.
uint8_t randomcolor(std::mt19937& rng, int colors) { return rng() % 100 < 65 ? 0 : uint8_t(1 + rng() % (colors - 1)); }

void randomcells(const area& a, unsigned seed, int colors) {
    std::mt19937 rng(seed);
    for (int j = 0; j < a.h / 2; ++j)
        for (int i = 0; i < a.w / 2; ++i)
            paintrect(a.x + 2 * i, a.y + 2 * j, 2, 2, randomcolor(rng, colors));
}

void randompixels(int x, int y, int w, int h, unsigned seed, int colors) {
    std::mt19937 rng(seed);
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            paintrect(i, j, 1, 1, randomcolor(rng, colors));
}

// Corridors one cell wide in the even cell columns, joined alternately at
// the bottom and at the top: one winding path through the whole area.
void maze(const area& a) {
    int cols = a.w / 2, rows = a.h / 2;
    paintrect(a.x, a.y, a.w, a.h, 0);
    for (int i = 1; i < cols; i += 2) {
        int gap = (i / 2) % 2 == 0 ? rows - 1 : 0;
        for (int j = 0; j < rows; ++j)
            if (j != gap)
                paintrect(a.x + 2 * i, a.y + 2 * j, 2, 2, 1);
    }
}

struct fillcase {
    const char* name;
    area where;
    std::function<void()> content;
    int16_t mx, my;
    uint8_t color;  // SAME: the colour the clicked pixel has
};
constexpr uint8_t SAME = 0xFF;

const std::vector<fillcase>& fillcases() {
    static const std::vector<fillcase> cases = {
        {"one colour, also around the area", BIG, [] { paintrect(0, 0, 640, 480, 0); }, 300, 100, 5},
        {"colour of the click", BIG, [] { randomcells(BIG, 7, 3); }, 250, 80, SAME},
        {"corner pair, left clicked", HARVEST,
         [] {
             paintrect(HARVEST.x, HARVEST.y, HARVEST.w, HARVEST.h, 0);
             paintcells(HARVEST.x + 6, HARVEST.y + 6, {"2.", ".2"});
         },
         518, 62, 9},
        {"corner pair, right clicked", HARVEST,
         [] {
             paintrect(HARVEST.x, HARVEST.y, HARVEST.w, HARVEST.h, 0);
             paintcells(HARVEST.x + 6, HARVEST.y + 6, {".2", "2."});
         },
         520, 62, 9},
        {"U shape", BIG,
         [] {
             paintrect(BIG.x, BIG.y, BIG.w, BIG.h, 0);
             std::vector<std::string> u(12, "333......333");
             u.push_back("333333333333");
             u.push_back("333333333333");
             paintcells(BIG.x + 20, BIG.y + 10, u);
         },
         220, 66, 7},
        {"field pictures", FIELDS, [] { randomcells(FIELDS, 11, 2); }, 100, 118, 6},
        {"right-edge column", HARVEST,
         [] {
             paintrect(HARVEST.x, HARVEST.y, HARVEST.w, HARVEST.h, 1);
             paintrect(HARVEST.x + HARVEST.w, 40, 1, 60, 0);
             paintcells(HARVEST.x + 24, HARVEST.y, {"0000", "0000", "0000"});
             paintcells(HARVEST.x + 20, HARVEST.y + 20, {"000000", "000000", "000000"});
         },
         536, 58, 4},
        {"random cells, big", BIG, [] { randomcells(BIG, 1, 2), paintrect(310, 120, 2, 2, 0); }, 310, 120, 8},
        {"random cells, three colours", BIG, [] { randomcells(BIG, 5, 3), paintrect(300, 120, 2, 2, 0); }, 300, 120, 8},
        {"random cells, growth phase", area{280, 224, 32, 32},
         [] {
             randomcells(area{280, 224, 32, 32}, 3, 2);
         },
         290, 240, 12},
        {"random pixels", BIG, [] { randompixels(190, 50, 244, 140, 5, 2); }, 301, 101, 3},
        {"random pixels at the window's edges", HARVEST, [] { randompixels(500, 40, 60, 60, 9, 2); }, 512, 87, 3},
        {"maze", BIG, [] { maze(BIG); }, 200, 56, 2},
    };
    return cases;
}

class FloodFill : public PictureScreen, public ::testing::WithParamInterface<size_t> {
protected:
    void TearDown() override {
        fillrunwatch = nullptr;
        PictureScreen::TearDown();
    }
};

TEST_P(FloodFill, PaintsTheRunsOfTheRecursiveFillInItsOrder) {
    const fillcase& c = fillcases()[GetParam()];
    SCOPED_TRACE(c.name);
    c.content();
    const std::vector<uint8_t> before = screenpixels();
    const uint8_t color = c.color == SAME ? screenat(before, c.mx, c.my) : c.color;

    recursivefill ref;
    ref.px = before;
    onbigstack([&] { ref.fill(c.where.x, c.where.y, c.where.w, c.where.h, c.mx, c.my, color); });

    std::vector<run> runs;
    watched = &runs;
    fillrunwatch = watchrun;
    floodfill(c.where.x, c.where.y, c.where.w, c.where.h, c.mx, c.my, color);
    fillrunwatch = nullptr;

    ASSERT_EQ(runs.size(), ref.runs.size());
    for (size_t i = 0; i < runs.size(); ++i)
        ASSERT_EQ(runs[i], ref.runs[i]) << "run " << i;
    const std::vector<uint8_t> after = screenpixels();
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(screenat(after, x, y), screenat(ref.px, x, y)) << "pixel " << x << "," << y;
    // The window stays on the area until drawinarea puts it back.
    EXPECT_EQ(wleft, c.where.x);
    EXPECT_EQ(wright, c.where.x + c.where.w);
    EXPECT_EQ(wtop, c.where.y);
    EXPECT_EQ(wbottom, c.where.y + c.where.h);
}

INSTANTIATE_TEST_SUITE_P(Contents, FloodFill, ::testing::Range(size_t(0), fillcases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             std::string n = fillcases()[info.param].name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

// What the fills paint, stated directly.
class FloodFillResult : public PictureScreen {
protected:
    // The cells of the area (i, j) whose top-left pixel has colour c.
    std::set<std::pair<int, int>> cellsof(const area& a, uint8_t c) {
        std::set<std::pair<int, int>> cells;
        const std::vector<uint8_t> px = screenpixels();
        for (int j = 0; j < a.h / 2; ++j)
            for (int i = 0; i < a.w / 2; ++i) {
                uint8_t v = screenat(px, a.x + 2 * i, a.y + 2 * j);
                for (int b = 0; b < 2; ++b)
                    for (int aa = 0; aa < 2; ++aa)
                        EXPECT_EQ(screenat(px, a.x + 2 * i + aa, a.y + 2 * j + b), v)
                            << "cell " << i << "," << j << " is not whole";
                if (v == c)
                    cells.insert({i, j});
            }
        return cells;
    }
};

TEST_F(FloodFillResult, OneColourFillsTheWholeAreaAndNothingAround) {
    paintrect(0, 0, 640, 480, 0);
    floodfill(BIG.x, BIG.y, BIG.w, BIG.h, 300, 100, 5);
    const std::vector<uint8_t> px = screenpixels();
    for (int y = BIG.y - 2; y < BIG.y + BIG.h + 2; ++y)
        for (int x = BIG.x - 2; x < BIG.x + BIG.w + 2; ++x) {
            bool inside = x >= BIG.x && x < BIG.x + BIG.w && y >= BIG.y && y < BIG.y + BIG.h;
            ASSERT_EQ(screenat(px, x, y), inside ? 5 : 0) << x << "," << y;
        }
}

TEST_F(FloodFillResult, TheClickedColourChangesNothing) {
    randomcells(BIG, 4, 3);
    const std::vector<uint8_t> before = screenpixels();
    floodfill(BIG.x, BIG.y, BIG.w, BIG.h, 260, 90, uint8_t(readpoint(260, 90)));
    EXPECT_EQ(screenpixels(), before);
}

TEST_F(FloodFillResult, ACornerJoinsOnlyFromTheLeftCell) {
    struct cornercase {
        const char* name;
        std::vector<std::string> cells;  // 2 x 2 at cell (3, 3)
        int clicki, clickj;
        std::set<std::pair<int, int>> filled;
    };
    const cornercase cases[] = {
        {"falling diagonal, left clicked", {"2.", ".2"}, 3, 3, {{3, 3}, {4, 4}}},
        {"falling diagonal, right clicked", {"2.", ".2"}, 4, 4, {{4, 4}}},
        {"rising diagonal, left clicked", {".2", "2."}, 3, 4, {{3, 4}, {4, 3}}},
        {"rising diagonal, right clicked", {".2", "2."}, 4, 3, {{4, 3}}},
    };
    for (const cornercase& c : cases) {
        SCOPED_TRACE(c.name);
        paintrect(HARVEST.x, HARVEST.y, HARVEST.w, HARVEST.h, 0);
        paintcells(HARVEST.x + 6, HARVEST.y + 6, c.cells);
        floodfill(HARVEST.x, HARVEST.y, HARVEST.w, HARVEST.h, int16_t(HARVEST.x + 2 * c.clicki),
                  int16_t(HARVEST.y + 2 * c.clickj), 9);
        EXPECT_EQ(cellsof(HARVEST, 9), c.filled);
    }
}

TEST_F(FloodFillResult, AUShapeFillsBothArmsAndTheBottom) {
    paintrect(BIG.x, BIG.y, BIG.w, BIG.h, 0);
    std::vector<std::string> u(12, "333......333");
    u.push_back("333333333333");
    paintcells(BIG.x + 20, BIG.y + 10, u);
    floodfill(BIG.x, BIG.y, BIG.w, BIG.h, int16_t(BIG.x + 20), int16_t(BIG.y + 10), 7);
    EXPECT_EQ(cellsof(BIG, 7).size(), size_t(12 * 6 + 12));
    EXPECT_TRUE(cellsof(BIG, 3).empty());
}

TEST_F(FloodFillResult, CrossesBetweenTheFieldPictures) {
    paintrect(FIELDS.x, FIELDS.y, FIELDS.w, FIELDS.h, 1);
    // An L of colour 0 from field 0 into field 1, and down into field 3.
    std::vector<std::string> l{"00000000000"};
    for (int j = 0; j < 10; ++j)
        l.push_back("..........0");
    paintcells(FIELDS.x + 20, FIELDS.y + 20, l);
    floodfill(FIELDS.x, FIELDS.y, FIELDS.w, FIELDS.h, int16_t(FIELDS.x + 20), int16_t(FIELDS.y + 20), 6);
    std::set<std::pair<int, int>> want;
    for (int i = 10; i <= 20; ++i)
        want.insert({i, 10});
    for (int j = 11; j <= 20; ++j)
        want.insert({20, j});
    EXPECT_EQ(cellsof(FIELDS, 6), want);
}

TEST_F(FloodFillResult, TheColumnRightOfTheAreaJoinsButIsNotPainted) {
    paintrect(HARVEST.x, HARVEST.y, HARVEST.w, HARVEST.h, 1);
    paintrect(HARVEST.x + HARVEST.w, 40, 1, 60, 0);
    paintcells(HARVEST.x + 24, HARVEST.y, {"0000", "0000"});
    paintcells(HARVEST.x + 20, HARVEST.y + 20, {"000000", "000000"});
    floodfill(HARVEST.x, HARVEST.y, HARVEST.w, HARVEST.h, int16_t(HARVEST.x + 24), HARVEST.y, 4);
    std::set<std::pair<int, int>> want;
    for (int i = 12; i < 16; ++i)
        want.insert({i, 0}), want.insert({i, 1});
    for (int i = 10; i < 16; ++i)
        want.insert({i, 10}), want.insert({i, 11});
    EXPECT_EQ(cellsof(HARVEST, 4), want);
    for (int y = 40; y < 100; ++y)
        ASSERT_EQ(readpoint(int16_t(HARVEST.x + HARVEST.w), int16_t(y)), 0);
}

TEST_F(FloodFillResult, AMazeIsFilledToItsEnd) {
    maze(BIG);
    floodfill(BIG.x, BIG.y, BIG.w, BIG.h, BIG.x, BIG.y, 2);
    EXPECT_TRUE(cellsof(BIG, 0).empty());
    EXPECT_GT(fillpeakframes, size_t(5000));
}

TEST_F(FloodFillResult, AClickOutsideTheAreaPaintsNothing) {
    paintrect(0, 0, 640, 480, 0);
    const std::vector<uint8_t> before = screenpixels();
    const std::pair<int16_t, int16_t> clicks[] = {{int16_t(HARVEST.x + HARVEST.w), HARVEST.y},
                                                  {int16_t(HARVEST.x - 2), HARVEST.y},
                                                  {HARVEST.x, int16_t(HARVEST.y + HARVEST.h)},
                                                  {HARVEST.x, int16_t(HARVEST.y - 2)}};
    for (auto [mx, my] : clicks) {
        floodfill(HARVEST.x, HARVEST.y, HARVEST.w, HARVEST.h, mx, my, 5);
        EXPECT_EQ(screenpixels(), before) << mx << "," << my;
    }
}

// Only the low four bits of a colour reach the screen; the fill must treat
// the colour as painted, or its own pixels would stay fillable for ever.
TEST_F(FloodFillResult, AColourBeyondFifteenPaintsItsLowBitsAndEnds) {
    const std::pair<uint8_t, uint8_t> cases[] = {{0x15, 5}, {0x13, 3}, {0xF0, 0}};
    for (auto [color, shown] : cases) {
        paintrect(HARVEST.x, HARVEST.y, HARVEST.w, HARVEST.h, 5);
        floodfill(HARVEST.x, HARVEST.y, HARVEST.w, HARVEST.h, HARVEST.x, HARVEST.y, color);
        EXPECT_EQ(cellsof(HARVEST, shown).size(), size_t(256)) << int(color);
    }
}

// The scans stop one pixel past the window on either side, and say so with 0.
TEST_F(FloodFillResult, ScansEndAtTheWindowOrBeforeTheFirstOtherPixel) {
    paintrect(0, 100, 640, 1, 0);
    paintrect(60, 100, 1, 1, 7);  // a stop inside the window
    wleft = 50, wright = 90, wtop = 0, wbottom = 200;
    basecolor = 0, fillvalue = 3;
    struct scancase {
        int16_t start;
        bool left;
        int16_t end;
        uint16_t result;
    };
    const scancase cases[] = {
        {70, true, 61, 7},   // stops right of the other pixel
        {55, true, 49, 0},   // runs off the window: ends on wleft - 1
        {61, true, 61, 7},   // the start itself when its left neighbour differs
        {70, false, 91, 0},  // runs off the window: ends on wright + 1
        {55, false, 60, 7},  // ends on the other pixel
        {95, false, 95, 0},  // starts outside: does not move
    };
    for (const scancase& c : cases) {
        int16_t x = c.start, y = 100;
        uint16_t got = c.left ? scanleft(x, y) : scanright(x, y);
        EXPECT_EQ(x, c.end) << (c.left ? "left from " : "right from ") << c.start;
        EXPECT_EQ(got, c.result) << (c.left ? "left from " : "right from ") << c.start;
    }
}

}  // namespace
