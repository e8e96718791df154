#include <gtest/gtest.h>

#include "host/common/inputqueue.h"
#include "machine/keyboard.h"
#include "machine/mousedrv.h"

namespace {

class InputQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        kbd_clear();
        mousedrv_button(MOUSE_LEFT, false);
        mousedrv_move_to(0, 0);
    }
    void TearDown() override { kbd_clear(); }
    input_queue q;
};

TEST_F(InputQueueTest, MovesGoInAtOnceAndUnseenMovesAreOne) {
    q.move(10, 20);
    q.move(30, 40);
    EXPECT_TRUE(q.deliver(0, false));  // the program is at work: moves go in all the same
    EXPECT_EQ(mousedrv_x(), 30);
    EXPECT_EQ(mousedrv_y(), 40);
    EXPECT_TRUE(q.empty());
    EXPECT_FALSE(q.deliver(1, true));  // nothing left
}

// A quick click made while the program works still reaches it as a press
// and then a release, each at a wait of its own.
TEST_F(InputQueueTest, APressAReleaseOrAKeyGoesInOnePerWait) {
    q.move(100, 100);
    q.button(MOUSE_LEFT, true);
    q.move(120, 100);
    q.button(MOUSE_LEFT, false);
    q.key(0x1E61);

    EXPECT_TRUE(q.deliver(0, false));  // the move before the press only
    EXPECT_EQ(mousedrv_x(), 100);
    EXPECT_EQ(mousedrv_buttons(), 0);

    EXPECT_TRUE(q.deliver(1, true));
    EXPECT_EQ(mousedrv_buttons(), 1) << "the press, and not yet its release";

    EXPECT_TRUE(q.deliver(2, true));
    EXPECT_EQ(mousedrv_x(), 120) << "the move held behind the press went in with the release";
    EXPECT_EQ(mousedrv_buttons(), 0);
    EXPECT_EQ(kbd_waiting(), 0);

    EXPECT_TRUE(q.deliver(3, true));
    EXPECT_EQ(kbd_waiting(), 1);
    EXPECT_TRUE(q.empty());
}

// Should the program never wait, input still flows after a while.
TEST_F(InputQueueTest, APressGoesInWithoutAWaitOnlyAfterTheLongestAnswerTime) {
    q.button(MOUSE_RIGHT, true);
    EXPECT_FALSE(q.deliver(1000, false));
    EXPECT_FALSE(q.deliver(1000 + input_queue::ANSWER_MAX_MS - 1, false));
    EXPECT_TRUE(q.deliver(1000 + input_queue::ANSWER_MAX_MS, false));
    EXPECT_EQ(mousedrv_buttons(), 2);
    mousedrv_button(MOUSE_RIGHT, false);

    // The time counts again for the next one.
    q.key(0x011B);
    EXPECT_FALSE(q.deliver(1000 + input_queue::ANSWER_MAX_MS + 1, false));
    q.clear();
    EXPECT_TRUE(q.empty());
    EXPECT_FALSE(q.deliver(99999, true));
    EXPECT_EQ(kbd_waiting(), 0);
}

}  // namespace
