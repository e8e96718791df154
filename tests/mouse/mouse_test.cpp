// The mouse module: the event handler, the queue it fills, the hide/show
// switch, and the cursor sprite as the handler moves it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mouse/mouse.h"
#include "platform/host.h"
#include "platform/irq.h"
#include "platform/mousedrv.h"
#include "platform/vga.h"
#include "video/ega.h"

namespace {

regs16 mousecall(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
    regs16 r;
    r.ax = ax;
    r.cx = cx;
    r.dx = dx;
    int86(0x33, r);
    return r;
}

class CountingHost : public Host {
public:
    int windows = 0;
    void window() override { ++windows; }
};

std::vector<uint8_t> screen() {
    std::vector<uint8_t> px(640 * 480);
    vga_render_indices(px.data(), 480);
    return px;
}

uint8_t pixel(const std::vector<uint8_t>& px, int x, int y) { return px[size_t(y) * 640 + x]; }

// Every pixel a different mix of colours, so that a restore that is off by
// a bit or a plane shows.
void pattern_screen() {
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < 38400; ++i)
            vga.planes[p][i] = uint8_t((i * 37 + p * 101) ^ (i >> 5));
}

// The cursor arrow's pixels, as the sprite draws them: -1 where the screen
// shows through.
int arrow_pixel(int col, int row) {
    const uint16_t mask = uint16_t(cursor.mask[2 * row] << 8 | cursor.mask[2 * row + 1]);
    const uint16_t image = uint16_t(cursor.image[2 * row] << 8 | cursor.image[2 * row + 1]);
    const uint16_t bit = uint16_t(0x8000 >> col);
    if (!(mask & bit))
        return -1;
    return (image & bit) ? 15 : 0;
}

class Mouse : public ::testing::Test {
protected:
    void SetUp() override {
        host_install(nullptr);
        sti();
        setvidmode(0x12);
        initvideovars();
        mousecall(0x0000);
        eventcounter = 0;
        eventoutctr = 0;
        std::memset(eventq, 0, sizeof eventq);
        cursorptr = &cursor;
        mouselock = 0;
        mouseinstalled = 0;
    }
    void TearDown() override {
        clrmouseint();
        host_install(nullptr);
        mouseinstalled = 0;
        mouselock = 0;
    }
    // As start-up leaves it, with the cursor hidden before the first show.
    void install() {
        setmouseint();
        mousecall(0x0008, 0, uint16_t(scryres - 16));
        mousecall(0x0007, 0, uint16_t(scrxres - 15));
        mouseinstalled = 1;
        mouselock = 1;
    }
    static int queued() { return (eventcounter.peek() - eventoutctr + EVENTQ_SLOTS) % EVENTQ_SLOTS; }
};

TEST_F(Mouse, SetAndClearTheDriverHook) {
    setmouseint();
    EXPECT_TRUE(mousedrv_has_handler());
    mousedrv_move_to(200, 100);
    EXPECT_EQ(queued(), 1);
    clrmouseint();
    EXPECT_FALSE(mousedrv_has_handler());
    mousedrv_move_to(300, 100);
    EXPECT_EQ(queued(), 1);
    EXPECT_EQ(mousex.peek(), 200);
}

TEST_F(Mouse, TheHandlerRecordsAndQueuesTheDriversValues) {
    for (auto& e : eventq)
        for (auto& w : e)
            w = 0xABCD;
    CountingHost host;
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

    const uint16_t want[7] = {1, 0x0A, 0x03, 122, 76, 0xFFF0, 9};
    for (int w = 0; w < 7; ++w)
        EXPECT_EQ(eventq[0][w], want[w]) << "word " << w;
    for (int w = 7; w < 16; ++w)
        EXPECT_EQ(eventq[0][w], 0xABCD) << "word " << w << " is not the handler's";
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
    install();
    struct Case {
        int x, y, wantx, wanty;
    } cases[] = {{101, 51, 100, 50}, {100, 50, 100, 50}, {1, 1, 0, 0}, {625, 464, 624, 464}, {0, 463, 0, 462}};
    for (const Case& c : cases) {
        mousedrv_move_to(c.x, c.y);
        const uint16_t* e = eventq[(eventcounter.peek() + EVENTQ_SLOTS - 1) % EVENTQ_SLOTS];
        EXPECT_EQ(mousex.peek(), c.wantx) << c.x;
        EXPECT_EQ(mousey.peek(), c.wanty) << c.y;
        EXPECT_EQ(e[3], c.wantx) << c.x;
        EXPECT_EQ(e[4], c.wanty) << c.y;
        eventoutctr = eventcounter.peek();  // taken
    }
}

TEST_F(Mouse, TheEighthEventIsDroppedButStillMovesTheCursor) {
    install();
    pattern_screen();
    mousedrv_move_to(40, 40);
    freemouse();
    for (int i = 1; i < 7; ++i)
        mousedrv_move_to(40 + 2 * i, 40);
    ASSERT_EQ(queued(), 7);
    const uint16_t counter = eventcounter.peek();
    const std::vector<uint16_t> before(&eventq[0][0], &eventq[0][0] + sizeof eventq / 2);

    const std::vector<uint8_t> plain = [] {
        std::vector<uint8_t> px;
        killmouse();
        px = screen();
        freemouse();
        return px;
    }();
    mousedrv_move_to(300, 200);
    mousedrv_button(MOUSE_LEFT, true);

    EXPECT_EQ(eventcounter.peek(), counter);
    EXPECT_EQ(std::vector<uint16_t>(&eventq[0][0], &eventq[0][0] + sizeof eventq / 2), before);
    EXPECT_EQ(mousex.peek(), 300);
    EXPECT_EQ(mousey.peek(), 200);
    EXPECT_EQ(mousebtnstate.peek(), 1);
    const std::vector<uint8_t> now = screen();
    // The old place shows its background again; the arrow is at the new one.
    for (int y = 40; y < 56; ++y)
        for (int x = 40; x < 72; ++x)
            ASSERT_EQ(pixel(now, x, y), pixel(plain, x, y)) << x << "," << y;
    EXPECT_EQ(pixel(now, 300, 200), 0);   // the tip, black outline
    EXPECT_EQ(pixel(now, 301, 201), 15);  // white inside

    eventoutctr = uint16_t((eventoutctr + 1) % EVENTQ_SLOTS);  // one taken: room again
    mousedrv_button(MOUSE_LEFT, false);
    EXPECT_EQ(queued(), 7);
    EXPECT_EQ(eventq[counter][1], 0x04);
}

TEST_F(Mouse, HideAndShowAreASwitchNotACounter) {
    install();
    pattern_screen();
    const std::vector<uint8_t> plain = screen();
    mousedrv_move_to(100, 60);
    freemouse();
    EXPECT_EQ(mouselock, 0);
    killmouse();
    killmouse();
    EXPECT_EQ(mouselock, 1);
    EXPECT_EQ(screen(), plain);
    freemouse();
    EXPECT_EQ(mouselock, 0);
    const std::vector<uint8_t> shown = screen();
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col) {
            const int want = arrow_pixel(col, row);
            EXPECT_EQ(pixel(shown, 100 + col, 60 + row), want < 0 ? pixel(plain, 100 + col, 60 + row) : want)
                << col << "," << row;
        }
    freemouse();  // a second show draws nothing more
    EXPECT_EQ(screen(), shown);
    killmouse();
    EXPECT_EQ(screen(), plain);
    EXPECT_TRUE(irq_enabled());
}

TEST_F(Mouse, HideAndShowDoNothingBeforeTheMouseIsInstalled) {
    pattern_screen();
    const std::vector<uint8_t> plain = screen();
    undrmouseptr = 0;
    killmouse();
    EXPECT_EQ(mouselock, 0);
    EXPECT_EQ(screen(), plain);
    mouselock = 1;
    freemouse();
    EXPECT_EQ(mouselock, 1);
    EXPECT_EQ(screen(), plain);
    EXPECT_TRUE(irq_enabled());
}

TEST_F(Mouse, TheHandlerLeavesAHiddenCursorAlone) {
    install();
    pattern_screen();
    const std::vector<uint8_t> plain = screen();
    mousedrv_move_to(200, 200);
    mousedrv_button(MOUSE_RIGHT, true);
    EXPECT_EQ(screen(), plain);
    EXPECT_EQ(queued(), 2);
}

// Hiding restores the 24 x 16 area under the sprite bit for bit at every
// bit offset the even positions give, also at the right edge.
TEST_F(Mouse, RestoreAfterSaveGivesTheScreenBackBitForBit) {
    install();
    pattern_screen();
    const std::vector<uint8_t> plain = screen();
    const int xs[] = {100, 102, 104, 106, 0, 624};
    for (int x : xs) {
        mousedrv_move_to(x, 300);
        freemouse();
        EXPECT_NE(screen(), plain) << x;
        killmouse();
        EXPECT_EQ(screen(), plain) << x;
    }
    // Row 0 of the arrow at x = 100: pixels 100 and 101 black, 96-99 and
    // 102-119 as they were.
    mousedrv_move_to(100, 300);
    freemouse();
    const std::vector<uint8_t> shown = screen();
    for (int x = 96; x < 120; ++x) {
        const int want = (x == 100 || x == 101) ? 0 : pixel(plain, x, 300);
        EXPECT_EQ(pixel(shown, x, 300), want) << x;
    }
    killmouse();
}

TEST_F(Mouse, MovingTheShownCursorPutsTheOldPlaceBack) {
    install();
    pattern_screen();
    const std::vector<uint8_t> plain = screen();
    mousedrv_move_to(50, 50);
    freemouse();
    mousedrv_move_to(400, 300);
    killmouse();
    EXPECT_EQ(screen(), plain);
}

}  // namespace
