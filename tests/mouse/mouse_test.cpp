// The mouse module: the event handler, the queue it fills, the hide/show
// switch, and the cursor sprite as the handler moves it.
#include <gtest/gtest.h>

#include <vector>

#include "machine/mousedrv.h"
#include "support/screen.h"

namespace {

// Every pixel a different mix of colours, so that a restore that is off by
// a bit or a plane shows.
void pattern_screen() {
    // As a byte, i * 37 repeats every 256 bytes, so the xor with i >> 5 makes the repeats differ
    // from each other.
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < 38400; ++i)
            vga.planes[p][i] = uint8_t((i * 37 + p * 101) ^ (i >> 5));
}

// Each test starts from the 12h screen, an empty queue, the default cursor shape and cleared
// mouselock and mouseinstalled. A test that needs the handler hooks it itself, with setmouseint()
// or install_mouse().
class Mouse : public ::testing::Test {
protected:
    void SetUp() override {
        screen_mode12h();
        mousecall(0x0000);
        clear_mouse_queue();
        cursorptr = &cursor;
        mouselock = 0;
        mouseinstalled = 0;
    }
    void TearDown() override {
        remove_mouse();
        // TearDown also runs after a failed assertion, so a host that lived on a test's stack does
        // not stay installed for the next test.
        host_install(nullptr);
    }
};

TEST_F(Mouse, SetAndClearTheDriverHook) {
    setmouseint();
    EXPECT_TRUE(mousedrv_has_handler());
    mousedrv_move_to(200, 100);
    EXPECT_EQ(queued_events(), 1);
    clrmouseint();
    EXPECT_FALSE(mousedrv_has_handler());
    mousedrv_move_to(300, 100);
    // With the hook cleared the second move reaches no handler: the count stays at 1 and mousex
    // keeps 200.
    EXPECT_EQ(queued_events(), 1);
    EXPECT_EQ(mousex.peek(), 200);
}

TEST_F(Mouse, TheHandlerRecordsAndQueuesTheDriversValues) {
    // The filler makes words that the handler leaves alone recognisable; it writes the first 7 of
    // a slot's 16.
    for (auto& e : eventq)
        for (auto& w : e)
            w = 0xABCD;
    TestHost host;
    host_install(&host);
    regs16 r;
    r.ax = 0x0A;  // left press and right press in one call
    r.bx = 0x03;
    r.cx = 123;
    r.dx = 77;
    r.si = 0xFFF0;
    r.di = 9;
    mouselock = 1;  // no sprite: only the records
    domouseint(r);
    EXPECT_EQ(host.windows, 0) << "the handler must not open an interrupt window";

    // After word 0 come ax, bx, cx, dx, si and di in that order. The odd position 123, 77 is
    // stored as 122, 76, while si and di pass through unchanged.
    const uint16_t want[7] = {1, 0x0A, 0x03, 122, 76, 0xFFF0, 9};
    for (int w = 0; w < 7; ++w)
        EXPECT_EQ(eventq[0][w], want[w]) << "word " << w;
    for (int w = 7; w < 16; ++w)
        EXPECT_EQ(eventq[0][w], 0xABCD) << "word " << w << " is not the handler's";
    // The same six values as in the queue slot, without its leading word.
    const uint16_t data[6] = {0x0A, 0x03, 122, 76, 0xFFF0, 9};
    for (int w = 0; w < 6; ++w)
        EXPECT_EQ(mousedata[w], data[w]) << "mousedata " << w;
    EXPECT_EQ(mousecondition, 0x0A);
    EXPECT_EQ(mousex.peek(), 122);
    EXPECT_EQ(mousey.peek(), 76);
    EXPECT_EQ(mousebtnstate.peek(), 0x03);
    EXPECT_EQ(eventcounter.peek(), 1);
}

TEST_F(Mouse, PositionsAreMadeEven) {
    install_mouse();
    struct Case {
        int x, y, wantx, wanty;
    } cases[] = {{101, 51, 100, 50}, {100, 50, 100, 50}, {1, 1, 0, 0}, {625, 464, 624, 464}, {0, 463, 0, 462}};
    for (const Case& c : cases) {
        mousedrv_move_to(c.x, c.y);
        // eventcounter is the slot to be filled next, so the newest event is one before it. Adding
        // EVENTQ_SLOTS - 1 steps back without going negative: from 0 it gives the last slot.
        const uint16_t* e = eventq[(eventcounter.peek() + EVENTQ_SLOTS - 1) % EVENTQ_SLOTS];
        EXPECT_EQ(mousex.peek(), c.wantx) << c.x;
        EXPECT_EQ(mousey.peek(), c.wanty) << c.y;
        EXPECT_EQ(e[3], c.wantx) << c.x;
        EXPECT_EQ(e[4], c.wanty) << c.y;
        // Read index equal to write index means an empty queue, so every case starts with nothing
        // waiting.
        eventoutctr = eventcounter.peek();  // taken
    }
}

TEST_F(Mouse, TheEighthEventIsDroppedButStillMovesTheCursor) {
    install_mouse();
    pattern_screen();
    mousedrv_move_to(40, 40);
    freemouse();
    // Six moves on top of the first fill the queue with seven events and leave the shown cursor at
    // x = 52.
    for (int i = 1; i < 7; ++i)
        mousedrv_move_to(40 + 2 * i, 40);
    ASSERT_EQ(queued_events(), 7);
    const uint16_t counter = eventcounter.peek();
    const std::vector<uint16_t> before(&eventq[0][0], &eventq[0][0] + sizeof eventq / 2);

    // The picture without the sprite: hide, copy, show again. The cursor must be back on screen
    // here, or the move below would have no old place to restore.
    const std::vector<uint8_t> plain = [] {
        std::vector<uint8_t> px;
        killmouse();
        px = screenpixels();
        freemouse();
        return px;
    }();
    // Both events find the queue full. The write index and the queue's words must stay as they
    // were, while position, buttons and sprite still follow.
    mousedrv_move_to(300, 200);
    mousedrv_button(MOUSE_LEFT, true);

    EXPECT_EQ(eventcounter.peek(), counter);
    EXPECT_EQ(std::vector<uint16_t>(&eventq[0][0], &eventq[0][0] + sizeof eventq / 2), before);
    EXPECT_EQ(mousex.peek(), 300);
    EXPECT_EQ(mousey.peek(), 200);
    EXPECT_EQ(mousebtnstate.peek(), 1);
    const std::vector<uint8_t> now = screenpixels();
    // The old place shows its background again; the arrow is at the new one.
    for (int y = 40; y < 56; ++y)
        for (int x = 40; x < 72; ++x)
            ASSERT_EQ(screenat(now, x, y), screenat(plain, x, y)) << x << "," << y;
    EXPECT_EQ(screenat(now, 300, 200), 0);   // the tip, black outline
    EXPECT_EQ(screenat(now, 301, 201), 15);  // white inside

    // Advancing the read index frees one slot. The release then lands at the index where the
    // dropped events would have gone, and the queue is full again at seven.
    eventoutctr = uint16_t((eventoutctr + 1) % EVENTQ_SLOTS);  // one taken: room again
    mousedrv_button(MOUSE_LEFT, false);
    EXPECT_EQ(queued_events(), 7);
    EXPECT_EQ(eventq[counter][1], 0x04);
}

TEST_F(Mouse, HideAndShowAreASwitchNotACounter) {
    install_mouse();
    pattern_screen();
    const std::vector<uint8_t> plain = screenpixels();
    mousedrv_move_to(100, 60);
    freemouse();
    EXPECT_EQ(mouselock, 0);
    // Hidden twice but shown once below: with a counter the cursor would still be hidden after
    // that single freemouse().
    killmouse();
    killmouse();
    EXPECT_EQ(mouselock, 1);
    EXPECT_EQ(screenpixels(), plain);
    freemouse();
    EXPECT_EQ(mouselock, 0);
    const std::vector<uint8_t> shown = screenpixels();
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col) {
            // A negative shape_pixel() is a transparent spot, where the background must show
            // through.
            const int want = shape_pixel(cursor, col, row);
            EXPECT_EQ(screenat(shown, 100 + col, 60 + row), want < 0 ? screenat(plain, 100 + col, 60 + row) : want)
                << col << "," << row;
        }
    freemouse();  // a second show draws nothing more
    EXPECT_EQ(screenpixels(), shown);
    killmouse();
    EXPECT_EQ(screenpixels(), plain);
    EXPECT_TRUE(irq_enabled());
}

TEST_F(Mouse, HideAndShowDoNothingBeforeTheMouseIsInstalled) {
    pattern_screen();
    const std::vector<uint8_t> plain = screenpixels();
    // With undrmouseptr at 0 both calls must leave mouselock and the screen alone. mouselock is
    // set to 1 before freemouse() so that a wrongly performed show would be noticed.
    undrmouseptr = 0;
    killmouse();
    EXPECT_EQ(mouselock, 0);
    EXPECT_EQ(screenpixels(), plain);
    mouselock = 1;
    freemouse();
    EXPECT_EQ(mouselock, 1);
    EXPECT_EQ(screenpixels(), plain);
    EXPECT_TRUE(irq_enabled());
}

// install_mouse() leaves the cursor hidden until freemouse(), so the move and the press are queued
// but draw nothing.
TEST_F(Mouse, TheHandlerLeavesAHiddenCursorAlone) {
    install_mouse();
    pattern_screen();
    const std::vector<uint8_t> plain = screenpixels();
    mousedrv_move_to(200, 200);
    mousedrv_button(MOUSE_RIGHT, true);
    EXPECT_EQ(screenpixels(), plain);
    EXPECT_EQ(queued_events(), 2);
}

// Hiding restores the 24 x 16 area under the sprite bit for bit at every
// bit offset the even positions give, also at the right edge.
TEST_F(Mouse, RestoreAfterSaveGivesTheScreenBackBitForBit) {
    install_mouse();
    pattern_screen();
    const std::vector<uint8_t> plain = screenpixels();
    // The first four give bit offsets 4, 6, 0 and 2 within a byte. 0 is the left edge, and 624 is
    // the last place where 16 pixels fit in 640.
    const int xs[] = {100, 102, 104, 106, 0, 624};
    for (int x : xs) {
        mousedrv_move_to(x, 300);
        freemouse();
        // Without this check the test would also pass if no sprite were ever drawn.
        EXPECT_NE(screenpixels(), plain) << x;
        killmouse();
        EXPECT_EQ(screenpixels(), plain) << x;
    }
    // Row 0 of the arrow at x = 100: pixels 100 and 101 black, 96-99 and
    // 102-119 as they were.
    mousedrv_move_to(100, 300);
    freemouse();
    const std::vector<uint8_t> shown = screenpixels();
    // Pixels 96 to 119 are the three whole bytes that a sprite at 100 to 115 touches.
    for (int x = 96; x < 120; ++x) {
        const int want = (x == 100 || x == 101) ? 0 : screenat(plain, x, 300);
        EXPECT_EQ(screenat(shown, x, 300), want) << x;
    }
    killmouse();
}

// killmouse() puts back the background at the current place, so the handler must already have
// restored the one at 50, 50 during the move; otherwise an arrow would remain there.
TEST_F(Mouse, MovingTheShownCursorPutsTheOldPlaceBack) {
    install_mouse();
    pattern_screen();
    const std::vector<uint8_t> plain = screenpixels();
    mousedrv_move_to(50, 50);
    freemouse();
    mousedrv_move_to(400, 300);
    killmouse();
    EXPECT_EQ(screenpixels(), plain);
}

}  // namespace
