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
    const auto at = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, ms));
    if (!wake_asked || at < wake_at)
        wake_at = at;
    wake_asked = true;
}

int host_sleep_limit(int own_ms) {
    if (!wake_asked)
        return own_ms;
    using namespace std::chrono;
    const auto left = wake_at - steady_clock::now();
    if (left <= steady_clock::duration::zero()) {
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
