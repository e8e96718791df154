// The page host: the emulated screen on a canvas of a web page, the page's
// pointer and keyboard as the machine's mouse and keyboard (Emscripten,
// built with ASYNCIFY).
//
// The program keeps its polling loops. At a wait the host gives the browser
// its turn: it sleeps until the page hears input or the next frame is due,
// so an idle editor costs the tab nothing. The page's side (canvas, input
// listeners, files) is site/page.js; the calls between the two are in
// webpage.h.
#pragma once
#include <cstdint>

#include "host/common/idle.h"
#include "host/common/inputqueue.h"
#include "machine/host.h"

class web_host : public host_backend {
public:
    // The page hears nothing while the program works, so plain windows
    // have nothing to bring: input goes in at polls.
    web_host() { hears_plain_windows_ = false; }
    void window() override {}
    void poll() override;
    void mode_set(uint8_t mode) override;
    void set_title(const char* title) override;
    // The kept changes go to the browser's storage (the page's folder goes with the tab).
    void kept_changed() override;
    // The page brings up its typing field and answer buttons.
    void keys_wanted(key_wait kind, const char* text, const char* keys) override;

    // Before the editor runs again in the same page: a new title screen,
    // left at once when leave_title (the page started the run itself, on
    // a crop the user already chose).
    void restart(bool leave_title);

    // The first click or key went in: the title screen is left.
    bool title_left() const { return title_left_; }
    // The last key handed on to the machine's keyboard (0 before any).
    uint16_t last_key() const { return last_key_; }

private:
    // Takes what the page heard since the last look into the queue.
    void take_events();
    bool deliver(double now_ms, bool waiting);
    // Shows a new picture when a frame is due; returns the ms until the
    // next frame may go out when one waits, else -1.
    int present_if_due(double now_ms);

    int rows_ = 0;
    shown_frame frame_{vga_pixel_order::rgba_bytes};
    bool must_present_ = true;
    double last_present_ms_ = 0;
    double last_yield_ms_ = 0;
    bool title_left_ = false;
    bool leave_title_ = false;
    uint16_t last_key_ = 0;
    bool waited_since_input_ = true;
    uint32_t poll_count_ = 0;
    wait_rule rule_;
    input_queue pending_;
};
