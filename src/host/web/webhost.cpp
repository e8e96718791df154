#include "host/web/webhost.h"

#include <algorithm>

#include "host/common/screenfit.h"
#include "host/web/webpage.h"
#include "machine/keyboard.h"
#include "machine/vga.h"

namespace {

constexpr int SCREEN_W = 640;
constexpr uint16_t BIOS_ENTER = 0x1C0D;
// The page hears nothing while the program runs; should the program work
// this long without waiting, it gives the browser a turn all the same, so
// that the page stays alive and input keeps coming.
constexpr double YIELD_MS = 100;
// Frames go out at most this often (the display's refresh).
constexpr double FRAME_MS = 1000.0 / 60;
// A wait with nothing to show sleeps until input comes; the limit only
// bounds a sleep should a wake-up ever be missed.
constexpr int IDLE_SLEEP_MS = 10000;
// The clock is read only every so many polls while the program works.
constexpr uint32_t CLOCK_EVERY = 64;

mouse_button button_of(int b) {
    switch (b) {
    case 2: return MOUSE_RIGHT;
    case 1: return MOUSE_MIDDLE;
    default: return MOUSE_LEFT;
    }
}

}  // namespace

void web_host::mode_set(uint8_t) {
    rows_ = vga_shown_rows();  // the adapter is in the new mode already
    must_present_ = true;
    if (rows_ == 0) {
        pending_.clear();
        web_present(nullptr, 0, 0, 0);
    }
}

void web_host::set_title(const char* title) { web_set_title(title); }

void web_host::kept_changed() { web_kept_changed(); }

void web_host::keys_wanted(key_wait kind, const char* text, const char* keys) {
    web_keys_wanted(int(kind), text ? text : "", keys ? keys : "");
}

void web_host::restart(bool leave_title) {
    title_left_ = false;
    leave_title_ = leave_title;
    must_present_ = true;
    waited_since_input_ = true;
    pending_.clear();
}

void web_host::take_events() {
    int32_t ints[5];
    // The key that leaves the title screen of a run the page started; the
    // title takes it and nothing else sees it.
    if (leave_title_ && rows_ != 0) {
        leave_title_ = false;
        pending_.key(BIOS_ENTER);
    }
    for (;;) {
        const int kind = web_next_event(ints);
        if (kind == WEB_NONE)
            return;
        if (rows_ == 0)
            continue;
        if (kind == WEB_KEY) {
            pending_.key(uint16_t(ints[0]));
            last_key_ = uint16_t(ints[0]);
            continue;
        }
        // Eighths of a canvas pixel to the screen pixel under the pointer.
        int sx = 0, sy = 0;
        const fit_rect whole{0, 0, std::max(1, ints[2]), std::max(1, ints[3])};
        drawable_to_screen(whole, SCREEN_W, rows_, ints[0], ints[1], &sx, &sy);
        pending_.move(sx, sy);
        if (kind == WEB_DOWN || kind == WEB_UP)
            pending_.button(button_of(ints[4]), kind == WEB_DOWN);
    }
}

bool web_host::deliver(double now_ms, bool waiting) {
    const bool delivered = pending_.deliver(uint64_t(now_ms), waiting);
    if (delivered) {
        rule_.input_delivered();
        waited_since_input_ = false;
        if (!title_left_ && (mousedrv_buttons() != 0 || kbd_waiting() > 0)) {
            title_left_ = true;
            web_title_left();
        }
    }
    return delivered;
}

int web_host::present_if_due(double now_ms) {
    if (rows_ == 0 || (!must_present_ && !frame_.is_new()))
        return -1;
    if (now_ms < last_present_ms_ + FRAME_MS)
        return std::max(1, int(last_present_ms_ + FRAME_MS - now_ms));
    const vga_row_set changed = frame_.update();
    const int rows = frame_.rows();
    if (must_present_)
        web_present(frame_.pixels(), rows, 0, rows);
    else
        changed.for_each_span(
            [&](int first, int last) { web_present(frame_.pixels(), rows, first, std::min(last, rows)); });
    must_present_ = false;
    last_present_ms_ = now_ms;
    return -1;
}

void web_host::poll() {
    if (rows_ == 0)
        return;
    if (!rule_.poll()) {
        if ((++poll_count_ % CLOCK_EVERY) != 0)
            return;
        // Work that goes on and on still shows its screen and hears the page.
        const double now = web_now_ms();
        if (now - last_yield_ms_ >= YIELD_MS) {
            present_if_due(now);
            web_sleep(0);
            last_yield_ms_ = web_now_ms();
            take_events();
        }
        deliver(web_now_ms(), false);
        return;
    }
    // The program waits: show what it shows, give it the next input, or
    // let the browser run until input comes or the next frame falls due.
    if (!waited_since_input_) {
        waited_since_input_ = true;
        web_settled();
    }
    double now = web_now_ms();
    const int next_frame = present_if_due(now);
    take_events();
    if (deliver(now, true))
        return;
    const int limit = host_sleep_limit(IDLE_SLEEP_MS);
    web_sleep(next_frame >= 0 ? std::min(next_frame, limit) : limit);
    last_yield_ms_ = now = web_now_ms();
    take_events();
    deliver(now, true);
}
