// The wake-up the program asks of its host for work due while it waits: a
// due request holds for the polls that come before that work runs, and is
// forgotten a few polls later, so that a loop that only polls does not spin.
#include <gtest/gtest.h>

#include "machine/host.h"

namespace {

constexpr int OWN_MS = 10'000;  // the host's own longest sleep

// Lets any request of an earlier test fall due and be forgotten.
void no_request() {
    host_wake_within(0);
    while (host_sleep_limit(OWN_MS) != OWN_MS) {
    }
}

TEST(HostWake, ADueRequestHoldsForEveryPollBeforeItsWork) {
    no_request();
    host_wake_within(0);
    // The main loop reads the mouse's queue, then the keyboard: both polls
    // come before the work that asked. A request used up at the first let
    // the second sleep the host's whole time.
    EXPECT_EQ(host_sleep_limit(OWN_MS), 0);
    EXPECT_EQ(host_sleep_limit(OWN_MS), 0);
    EXPECT_EQ(host_sleep_limit(OWN_MS), 0);
    // Looked at on and on, it is forgotten: a box that only polls sleeps again.
    int looks = 3;
    while (host_sleep_limit(OWN_MS) == 0)
        ASSERT_LT(++looks, 100) << "a due request never forgotten: the host spins";
    EXPECT_EQ(host_sleep_limit(OWN_MS), OWN_MS);
}

TEST(HostWake, ARequestBoundsTheSleepUntilItIsDue) {
    no_request();
    host_wake_within(5'000);
    const int limit = host_sleep_limit(OWN_MS);
    EXPECT_GT(limit, 4'000);
    EXPECT_LE(limit, 5'000);
    EXPECT_EQ(host_sleep_limit(100), 100) << "the host's own shorter sleep";
    host_wake_within(0);  // the earlier of two requests counts
    EXPECT_EQ(host_sleep_limit(OWN_MS), 0);
    // The work it woke asks again, later: that request counts, though the
    // due one has not been forgotten yet.
    host_wake_within(5'000);
    EXPECT_GT(host_sleep_limit(OWN_MS), 4'000);
    no_request();
}

}  // namespace
