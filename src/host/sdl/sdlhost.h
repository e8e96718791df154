// The window host: the emulated screen in an SDL window on the desktop, the
// desktop's mouse and keyboard as the machine's mouse and keyboard.
//
// The window opens when the program sets a graphics mode and closes when it
// goes back to a text mode. Closing the window ends the program (status 0),
// as Escape in the main loop would; with unsaved changes the desktop's own
// dialog asks first (Save, Don't save, Cancel).
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/common/idle.h"
#include "host/common/inputqueue.h"
#include "platform/host.h"
#include "platform/mousedrv.h"

class SdlHost : public Host {
public:
    SdlHost() = default;
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    void window() override;
    void poll() override;
    void mode_set(uint8_t mode) override;
    void set_title(const char* title) override;

private:
    void open_window(int rows);
    void close_window();
    // Says why on stderr (with how to reach a desktop when `no_desktop`) and
    // ends the run with status 1.
    [[noreturn]] void cannot_open(bool no_desktop = false);

    void take_events();
    // Looks at the desktop when a millisecond has passed since the last look.
    void take_events_now_and_then(uint64_t now_ms);
    void handle(const SDL_Event& e);
    // The close button: at once without unsaved changes, else after asking.
    void close_asked();
    close_answer ask_before_closing();
    void queue_move(int wx, int wy);
    // What may go in now (InputQueue); tells the wait rule when anything did.
    bool deliver_pending(uint64_t now_ms, bool waiting);
    // At a poll: presents a new picture when a frame is due; returns the ms
    // until the next frame may go out when one is waiting, else -1.
    int present_if_due(uint64_t now_ms);
    // Sleeps on the desktop's events for at most `timeout_ms`.
    void sleep_for_events(int timeout_ms);
    void toggle_fullscreen();

    std::string title_ = "vornel";
    SDL_Window* win_ = nullptr;
    SDL_Renderer* ren_ = nullptr;
    SDL_Texture* tex_ = nullptr;
    bool video_up_ = false;
    bool quitting_ = false;  // the window was closed: the program is ending
    int rows_ = 0;
    int windowed_w_ = 0, windowed_h_ = 0;  // the window's size before fullscreen

    ShownFrame frame_;
    bool must_present_ = true;  // exposed, resized, or never presented
    bool texture_blank_ = true;
    uint64_t last_present_ms_ = 0;
    uint64_t frame_ms_ = 16;
    uint64_t present_cost_ms_ = 0;  // how long the last frame took

    WaitRule rule_;
    uint32_t window_count_ = 0;
    uint64_t last_look_ms_ = 0;

    InputQueue pending_;
};
