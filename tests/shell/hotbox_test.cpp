// The hot-box table and the dispatch of queued mouse events.
#include <algorithm>
#include <cstring>
#include <vector>

#include "crop/hotboxes.h"
#include "shell/dispatch.h"
#include "shellscreen.h"
#include "state/editorcrop.h"
#include "state/globals.h"

namespace {

struct Call {
    int box;
    int16_t xloc, yloc, xsize, ysize, idnum;
    uint16_t x, y;  // the cursor when the handler ran
};
std::vector<Call> calls;

template <int Box>
int16_t recorder(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t idnum) {
    calls.push_back({Box, xloc, yloc, xsize, ysize, idnum, mousex.peek(), mousey.peek()});
    return 0;
}

// Condition bits of an entry.
constexpr uint16_t MOVED = 0x01, LPRESS = 0x02, LRELEASE = 0x04, RPRESS = 0x08, RRELEASE = 0x10, MPRESS = 0x20,
                   MRELEASE = 0x40;

class Dispatch : public ShellScreen {
protected:
    hotboxes saved[HBOX_SLOTS];
    int8_t savedcount;
    void SetUp() override {
        ShellScreen::SetUp();
        std::memcpy(saved, hboxlist, sizeof saved);
        savedcount = numhotsdefined;
        calls.clear();
        clear_mouse_queue();
        currentcolor = 15;
        exitstatus = 0;
        std::memset(harvestandseed, 0, sizeof harvestandseed);
    }
    void TearDown() override {
        std::memcpy(hboxlist, saved, sizeof saved);
        numhotsdefined = savedcount;
        ShellScreen::TearDown();
    }
    // Three test boxes; the second overlaps the first, the third lies apart.
    void testboxes() {
        std::memset(hboxlist, 0, sizeof hboxlist);
        hboxlist[0] = {1, 100, 100, 50, 20, recorder<0>, 0, 1};
        hboxlist[1] = {1, 120, 110, 50, 20, recorder<1>, 0, 1};
        hboxlist[2] = {1, 300, 300, 10, 10, recorder<2>, 0, 1};
        numhotsdefined = 3;
    }
    static void queue(uint16_t kind, uint16_t condition, uint16_t x = 0, uint16_t y = 0) {
        uint16_t* e = eventq[eventcounter.peek()];
        e[0] = kind;
        e[1] = condition;
        e[3] = x;
        e[4] = y;
        eventcounter = uint16_t((eventcounter.peek() + 1) % EVENTQ_SLOTS);
    }
    static void cursorat(uint16_t x, uint16_t y) {
        mousex = x;
        mousey = y;
    }
    // The harvest picture's first pixel, painted on the screen only.
    static void paintharvestpixel(uint8_t color) {
        for (int y = 56; y < 58; ++y)
            for (int x = 512; x < 514; ++x)
                setpoint(int16_t(x), int16_t(y), color);
    }
    static int harvestpixel() { return planar_pixel(harvestandseed, 16, 16, 0, 0); }
};

TEST_F(Dispatch, AnEmptyQueueReturnsZeroAndChangesNothing) {
    testboxes();
    eventcounter = 5;
    eventoutctr = 5;
    cursorat(110, 105);
    EXPECT_EQ(doevent(), 0);
    EXPECT_EQ(eventoutctr, 5);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(currentcolor, 15);
}

TEST_F(Dispatch, APressRunsTheBoxUnderTheCursorWithItsOwnRectangle) {
    testboxes();
    struct Case {
        uint16_t x, y;
        int box;  // -1: no box
    } cases[] = {
        // clang-format off
        {100, 100, 0}, {149, 119, 0}, {150, 100, -1}, {100, 120, -1}, {99, 100, -1},
        {140, 115, 0},  // in both: the first in the table wins
        {160, 125, 1}, {300, 300, 2}, {309, 309, 2}, {310, 300, -1},
        // clang-format on
    };
    for (const Case& c : cases) {
        calls.clear();
        cursorat(c.x, c.y);
        queue(1, LPRESS, c.x, c.y);
        EXPECT_EQ(doevent(), 1);
        if (c.box < 0) {
            EXPECT_TRUE(calls.empty()) << c.x << "," << c.y;
            continue;
        }
        ASSERT_EQ(calls.size(), 1u) << c.x << "," << c.y;
        const hotboxes& h = hboxlist[c.box];
        EXPECT_EQ(calls[0].box, c.box);
        EXPECT_EQ(calls[0].idnum, c.box);
        EXPECT_EQ(calls[0].xloc, h.xloc);
        EXPECT_EQ(calls[0].yloc, h.yloc);
        EXPECT_EQ(calls[0].xsize, h.xsize);
        EXPECT_EQ(calls[0].ysize, h.ysize);
    }
}

TEST_F(Dispatch, ThePressIsTestedWhereTheCursorIsNotWhereItWas) {
    testboxes();
    queue(1, LPRESS, 305, 305);  // pressed on box 2 ...
    cursorat(110, 105);          // ... and moved onto box 0 before the loop got to it
    doevent();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].box, 0);
}

TEST_F(Dispatch, OnlyTheBoxesInUseAreSearched) {
    testboxes();
    numhotsdefined = 2;
    cursorat(300, 300);
    queue(1, LPRESS);
    doevent();
    EXPECT_TRUE(calls.empty());
}

// What each bit of the mask does, seen from outside: a handler call, the
// pictures following the screen, the colour step.
TEST_F(Dispatch, EveryBitOfTheConditionMask) {
    struct Case {
        const char* what;
        uint16_t kind, condition;
        bool handler, readback;
        uint8_t color;  // after, from 15
    } cases[] = {
        {"move", 1, MOVED, false, false, 15},
        {"left press", 1, LPRESS, true, false, 15},
        {"left release", 1, LRELEASE, false, true, 15},
        {"right press", 1, RPRESS, false, false, 0},
        {"right release", 1, RRELEASE, false, true, 15},
        {"middle press", 1, MPRESS, false, false, 15},
        {"middle release", 1, MRELEASE, false, false, 15},
        {"moved with a left press", 1, MOVED | LPRESS, true, false, 15},
        {"left press and release at once", 1, LPRESS | LRELEASE, true, true, 15},
        {"all bits", 1, 0x7F, true, true, 0},
        {"an empty entry", 0, 0x7F, false, false, 15},
        {"an unknown kind is stepped past", 2, 0x7F, false, false, 15},
        {"an unknown kind is stepped past", 0xFFFF, LPRESS | LRELEASE, false, false, 15},
    };
    testboxes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        currentcolor = 15;
        std::memset(harvestandseed, 0, sizeof harvestandseed);
        paintharvestpixel(6);
        cursorat(110, 105);
        const uint16_t at = eventoutctr;
        queue(c.kind, c.condition);
        EXPECT_EQ(doevent(), 1);
        EXPECT_EQ(eventoutctr, (at + 1) % EVENTQ_SLOTS);
        EXPECT_EQ(calls.size(), c.handler ? 1u : 0u);
        EXPECT_EQ(harvestpixel(), c.readback ? 6 : 0);
        EXPECT_EQ(currentcolor, c.color);
    }
}

TEST_F(Dispatch, TheRightButtonStepsTheColourRoundTheSixteen) {
    const uint8_t from[] = {0, 3, 14, 15};
    const uint8_t to[] = {1, 4, 15, 0};
    for (int i = 0; i < 4; ++i) {
        currentcolor = from[i];
        queue(1, RPRESS);
        doevent();
        EXPECT_EQ(currentcolor, to[i]);
    }
}

TEST_F(Dispatch, EntriesAreTakenInOrderRoundTheRing) {
    testboxes();
    eventcounter = 6;
    eventoutctr = 6;
    cursorat(110, 105);
    queue(1, RPRESS);  // slot 6
    queue(1, LPRESS);  // slot 7
    queue(1, RPRESS);  // slot 0
    currentcolor = 1;
    EXPECT_EQ(doevent(), 1);
    EXPECT_EQ(currentcolor, 2);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(doevent(), 1);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(eventoutctr, 0);
    EXPECT_EQ(doevent(), 1);
    EXPECT_EQ(currentcolor, 3);
    EXPECT_EQ(eventoutctr, 1);
    EXPECT_EQ(doevent(), 0);
}

TEST_F(Dispatch, ExitIsTheExitBoxsHandler) {
    cursorat(460, 430);  // the Exit box
    queue(1, LPRESS);
    doevent();
    EXPECT_EQ(exitstatus, 1);
}

TEST_F(Dispatch, TheTableOfControls) {
    ASSERT_EQ(numhotsdefined, 42);
    for (int i = 0; i < numhotsdefined; ++i) {
        const hotboxes& a = hboxlist[i];
        EXPECT_NE(a.hboxmaint, nullptr) << i;
        EXPECT_GT(a.xsize, 0) << i;
        EXPECT_GT(a.ysize, 0) << i;
        EXPECT_LE(a.xloc + a.xsize, 640) << i;
        EXPECT_LE(a.yloc + a.ysize, 480) << i;
        if (a.type != HB_BARGRAPH) {
            EXPECT_EQ(a.divisor, 1) << i;
        }
        for (int j = i + 1; j < numhotsdefined; ++j) {
            const hotboxes& b = hboxlist[j];
            const bool overlap = a.xloc < b.xloc + b.xsize && b.xloc < a.xloc + a.xsize && a.yloc < b.yloc + b.ysize &&
                                 b.yloc < a.yloc + a.ysize;
            EXPECT_FALSE(overlap) << i << " and " << j;
        }
    }
    for (int i = numhotsdefined; i < HBOX_SLOTS; ++i) {
        const hotboxes& h = hboxlist[i];
        EXPECT_TRUE(h.type == 0 && h.xloc == 0 && h.yloc == 0 && h.xsize == 0 && h.ysize == 0 &&
                    h.hboxmaint == nullptr && h.bgvalue == 0 && h.divisor == 0)
            << i;
    }
    int bars = 0, toggles = 0;
    for (int i = 0; i < numhotsdefined; ++i) {
        bars += hboxlist[i].type == HB_BARGRAPH;
        toggles += hboxlist[i].type == HB_TOGGLE;
    }
    EXPECT_EQ(bars, 12);
    EXPECT_EQ(toggles, 5);
}

}  // namespace
