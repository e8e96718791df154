#include "machine/mousedrv.h"
#include "machine.h"

namespace {

// What the driver handed to the program's handler.
struct Event {
    uint16_t condition, buttons, x, y, mickey_x, mickey_y;
    bool in_handler, flag;
};
std::vector<Event> events;
std::function<void()> also_in_handler;
int depth = 0, max_depth = 0;

void handler(const regs16& r) {
    max_depth = std::max(max_depth, ++depth);
    events.push_back({r.ax, r.bx, r.cx, r.dx, r.si, r.di, irq_in_handler(), irq_enabled()});
    if (also_in_handler)
        also_in_handler();
    --depth;
}

class MouseDriver : public Machine {
protected:
    void SetUp() override {
        Machine::SetUp();
        events.clear();
        also_in_handler = nullptr;
        depth = max_depth = 0;
    }
    void TearDown() override {
        also_in_handler = nullptr;
        Machine::TearDown();
    }
    static void install(uint16_t mask) {
        regs16 r;
        r.ax = 0x000C;
        r.cx = mask;
        r.esdx_proc = handler;
        int86(0x33, r);
    }
};

TEST_F(MouseDriver, ResetReportsThreeButtonsAndRemovesTheHandler) {
    install(0x7F);
    mousedrv_move_to(10, 10);
    mousedrv_button(MOUSE_LEFT, true);
    call(0x33, 0x0007, 0, 100, 200);
    const regs16 r = call(0x33, 0x0000);
    EXPECT_EQ(r.ax, 0xFFFF);
    EXPECT_EQ(r.bx, 3);
    EXPECT_FALSE(mousedrv_has_handler());
    EXPECT_EQ(mousedrv_x(), 320);
    EXPECT_EQ(mousedrv_y(), 240);
    EXPECT_EQ(mousedrv_buttons(), 0);
    events.clear();
    mousedrv_move_to(639, 479);  // the whole screen again, and nobody called
    EXPECT_EQ(mousedrv_x(), 639);
    EXPECT_EQ(mousedrv_y(), 479);
    EXPECT_TRUE(events.empty());
}

TEST_F(MouseDriver, ResetFollowsTheShownRows) {
    call(0x10, 0x0010);
    call(0x33, 0x0000);
    EXPECT_EQ(mousedrv_y(), 175);
    mousedrv_move_to(0, 1000);
    EXPECT_EQ(mousedrv_y(), 349);
}

TEST_F(MouseDriver, RangesClampPositionsFromTheHostAndFromTheProgram) {
    call(0x33, 0x0007, 0, 600, 16);  // given the wrong way round
    call(0x33, 0x0008, 0, 8, 464);
    const struct {
        int x, y;
        int want_x, want_y;
    } moves[] = {
        {0, 0, 16, 8},
        {700, 500, 600, 464},
        {300, 200, 300, 200},
        {-40, 470, 16, 464},
    };
    for (const auto& m : moves) {
        mousedrv_move_to(m.x, m.y);
        EXPECT_EQ(mousedrv_x(), m.want_x) << m.x;
        EXPECT_EQ(mousedrv_y(), m.want_y) << m.y;
    }
    call(0x33, 0x0004, 0, uint16_t(-5), 1000);
    regs16 q = call(0x33, 0x0003);
    EXPECT_EQ(q.cx, 16);
    EXPECT_EQ(q.dx, 464);
    call(0x33, 0x0004, 0, 320, 232);
    q = call(0x33, 0x0003);
    EXPECT_EQ(q.cx, 320);
    EXPECT_EQ(q.dx, 232);
    // A new range pulls the pointer inside.
    call(0x33, 0x0007, 0, 0, 100);
    EXPECT_EQ(mousedrv_x(), 100);
}

TEST_F(MouseDriver, ButtonsGiveConditionBitsAndState) {
    install(0x7F);
    const struct {
        mouse_button b;
        bool down;
        uint16_t condition, buttons;
    } steps[] = {
        {MOUSE_LEFT, true, 0x02, 0x1},  {MOUSE_RIGHT, true, 0x08, 0x3},  {MOUSE_MIDDLE, true, 0x20, 0x7},
        {MOUSE_LEFT, false, 0x04, 0x6}, {MOUSE_RIGHT, false, 0x10, 0x4}, {MOUSE_MIDDLE, false, 0x40, 0x0},
    };
    for (const auto& s : steps) {
        events.clear();
        mousedrv_button(s.b, s.down);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].condition, s.condition);
        EXPECT_EQ(events[0].buttons, s.buttons);
        EXPECT_EQ(mousedrv_buttons(), s.buttons);
        EXPECT_EQ(events[0].x, 320);
        EXPECT_EQ(events[0].y, 240);
    }
}

TEST_F(MouseDriver, NoChangeMakesNoEvent) {
    install(0x7F);
    mousedrv_button(MOUSE_LEFT, true);
    mousedrv_button(MOUSE_LEFT, true);    // pressing a held button
    mousedrv_button(MOUSE_RIGHT, false);  // releasing a free one
    mousedrv_move_to(320, 240);           // where it already is
    mousedrv_move_to(-10, 240);
    mousedrv_move_to(-20, 240);  // clamped to the same place
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].condition, 0x02);
    EXPECT_EQ(events[1].condition, 0x01);
}

TEST_F(MouseDriver, EventMaskFilters) {
    const struct {
        uint16_t mask;
        int calls;
    } cases[] = {
        {0x7F, 3}, {0x01, 1}, {0x02, 1}, {0x06, 2}, {0x78, 0},
    };
    for (const auto& c : cases) {
        call(0x33, 0x0000);
        install(c.mask);
        events.clear();
        mousedrv_move_to(100, 100);
        mousedrv_button(MOUSE_LEFT, true);
        mousedrv_button(MOUSE_LEFT, false);
        EXPECT_EQ(int(events.size()), c.calls) << "mask " << std::hex << c.mask;
    }
}

TEST_F(MouseDriver, MaskZeroOrNoProcedureRemovesTheHandler) {
    install(0x7F);
    install(0x0000);
    EXPECT_FALSE(mousedrv_has_handler());
    install(0x7F);
    regs16 r;
    r.ax = 0x000C;
    r.cx = 0x7F;
    int86(0x33, r);
    EXPECT_FALSE(mousedrv_has_handler());
    mousedrv_move_to(1, 1);
    EXPECT_TRUE(events.empty());
}

TEST_F(MouseDriver, MickeysCountMovementAndWrap) {
    install(0x01);
    mousedrv_move_to(330, 236);  // 10 right, 4 up
    mousedrv_move_to(0, 0);
    mousedrv_move_to(5, 479);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].mickey_x, 10);
    EXPECT_EQ(events[0].mickey_y, uint16_t(-8));
    EXPECT_EQ(events[1].mickey_x, uint16_t(-320));
    EXPECT_EQ(events[1].mickey_y, uint16_t(-480));
    EXPECT_EQ(events[2].mickey_x, uint16_t(-315));
    EXPECT_EQ(events[2].mickey_y, uint16_t(478));
    EXPECT_EQ(events[2].x, 5);
    EXPECT_EQ(events[2].y, 479);
    // Setting the position moves no mickeys, so sweeps to the right add up
    // past 16 bits: -315 + 110 sweeps of 639 = 69975, which wraps to 4439.
    for (int i = 0; i < 110; ++i) {
        call(0x33, 0x0004, 0, 0, 0);
        mousedrv_move_to(639, 0);
    }
    EXPECT_EQ(events.back().mickey_x, 4439);
}

TEST_F(MouseDriver, HandlerRunsBracketedWithInterruptsOn) {
    install(0x7F);
    mousedrv_move_to(2, 2);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].in_handler);
    EXPECT_TRUE(events[0].flag);
    EXPECT_FALSE(irq_in_handler());
}

TEST_F(MouseDriver, WithInterruptsOffTheEventWaitsForTheNextWindow) {
    install(0x7F);
    cli();
    mousedrv_move_to(50, 60);
    mousedrv_button(MOUSE_LEFT, true);
    EXPECT_TRUE(events.empty());
    irq_window();  // flag still clear: nothing
    EXPECT_TRUE(events.empty());
    sti();
    ASSERT_EQ(events.size(), 1u);  // both in one call, as a driver would merge them
    EXPECT_EQ(events[0].condition, 0x03);
    EXPECT_EQ(events[0].x, 50);
    EXPECT_EQ(events[0].buttons, 1);
}

// The host moves the mouse from its window; the handler opens windows of
// its own by reading shared variables and calling sti().
TEST_F(MouseDriver, HandlerRunsFromHostWindowsAndNeverReentrantly) {
    install(0x7F);
    TestHost host;
    int step = 0;
    host.on_window = [&] {
        ++step;
        mousedrv_move_to(100 + step, 100);
        if (step % 2)
            mousedrv_button(MOUSE_LEFT, step % 4 == 1);
        irq_window();  // no window inside a window
    };
    host_install(&host);
    static shared<int16_t> watched(0);
    also_in_handler = [] {
        int16_t v = watched;  // a read opens no window inside the handler
        (void)v;
        sti();
        irq_window();
    };
    for (int i = 0; i < 10; ++i) {
        const int16_t v = watched;  // a read of a shared variable is a window
        (void)v;
    }
    EXPECT_EQ(host.windows, 10);  // none opened from inside the handler or the window
    EXPECT_EQ(max_depth, 1);
    EXPECT_EQ(events.size(), 15u);  // ten moves, five button changes
    for (const Event& e : events)
        EXPECT_TRUE(e.in_handler);
}

}  // namespace
