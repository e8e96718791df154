// What the program asks of its host beside input and pictures: the answer
// to the close question, a wake-up for work due, the news of kept changes,
// the keys it waits for.
#include "machine/host.h"

#include <algorithm>
#include <chrono>

namespace {

bool (*unsaved_check)() = nullptr;
close_answer posted = close_answer::none;
bool wake_asked = false;
std::chrono::steady_clock::time_point wake_at;
int wake_due_looks = 0;             // looks that found the request due
constexpr int WAKE_HOLD_LOOKS = 8;  // how many a due request keeps the host awake for

}  // namespace

void host_set_unsaved_check(bool (*unsaved)()) { unsaved_check = unsaved; }

bool host_unsaved() { return unsaved_check && unsaved_check(); }

void host_post_close(close_answer a) {
    posted = a;
    // The main loop reads the mouse's queue and then the keyboard, both
    // polls; an answer got at the first must not wait at the second for
    // the next input.
    if (a != close_answer::none)
        host_wake_within(0);
}

close_answer host_take_close() {
    const close_answer a = posted;
    posted = close_answer::none;
    return a;
}

void host_wake_within(int ms) {
    const auto now = std::chrono::steady_clock::now();
    const auto at = now + std::chrono::milliseconds(std::max(0, ms));
    // The earlier of two requests counts; one that is due already has woken
    // the host, and the work that asks now follows it.
    if (!wake_asked || at < wake_at || wake_at <= now) {
        wake_at = at;
        wake_due_looks = 0;
    }
    wake_asked = true;
}

int host_sleep_limit(int own_ms) {
    if (!wake_asked)
        return own_ms;
    using namespace std::chrono;
    const auto left = wake_at - steady_clock::now();
    // A request that is due holds for a few looks: the main loop polls
    // twice (the mouse's queue, then the keyboard) before the work that
    // asked for it runs, and a request forgotten at the first let the
    // second sleep on with the work undone (kept changes unwritten until
    // the next input). Forgotten then, so that a box that polls on and on
    // does not spin.
    if (left <= steady_clock::duration::zero()) {
        if (++wake_due_looks >= WAKE_HOLD_LOOKS)
            wake_asked = false;
        return 0;
    }
    // Rounded up: a request 0.4 ms away is not due yet, and a sleep cut to
    // 0 ms would forget it before its time, when the work it asked for
    // still finds it early.
    const long long ms = duration_cast<milliseconds>(left + milliseconds(1) - nanoseconds(1)).count();
    return int(std::min<long long>(own_ms, ms));
}

void host_kept_changed() {
    if (host_backend* h = host_current())
        h->kept_changed();
}

keys_wanted_while::keys_wanted_while(key_wait kind, const char* text, const char* keys) {
    if (host_backend* h = host_current())
        h->keys_wanted(kind, text, keys);
}

keys_wanted_while::~keys_wanted_while() {
    if (host_backend* h = host_current())
        h->keys_wanted(key_wait::none, nullptr, nullptr);
}
