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
#include <thread>
#include <vector>

#include "host/common/idle.h"
#include "host/common/inputqueue.h"
#include "host/common/rowscaler.h"
#include "machine/host.h"
#include "machine/mousedrv.h"

// How the window is drawn. A software rasterizer behind SDL's renderer
// redraws and sends the whole window at every frame (and takes the memory
// of a graphics driver); drawn into the window's own surface, only the rows
// that changed are scaled and sent.
enum class present_way { surface, texture };
struct present_choice {
    present_way way;
    const char* why;
    bool asked = false;  // by VORNEL_PRESENT=surface|texture: kept whatever the renderer
};
// The way a window of this process is drawn before any is opened; a
// renderer that turns out to draw in software still gives way to the
// surface when the window opens.
present_choice choose_present_way();

class sdl_host : public host_backend {
public:
    // VORNEL_DEBUG=present: how the window is drawn is said when it opens,
    // and the times from input to the frame that followed at the end.
    sdl_host();
    ~sdl_host() override;
    sdl_host(const sdl_host&) = delete;
    sdl_host& operator=(const sdl_host&) = delete;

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
    // What may go in now (input_queue); tells the wait rule when anything did.
    bool deliver_pending(uint64_t now_ms, bool waiting);
    // At a poll: presents a new picture when a frame is due; returns the ms
    // until the next frame may go out when one is waiting, else -1.
    int present_if_due(uint64_t now_ms);
    void present_to_texture(const vga_row_set& changed);
    void present_to_surface(const vga_row_set& changed, bool whole);
    // The window's size in drawable pixels.
    void drawable_size(int* w, int* h);
    bool make_renderer(bool any);
    void say_present_way(const present_choice& choice);  // for VORNEL_DEBUG=present
    // Sleeps on the desktop's events for at most `timeout_ms` (< 0: until one comes).
    void sleep_for_events(int timeout_ms);
    void toggle_fullscreen();
    // SDL's wait for the desktop's events goes on through a signal it did
    // not catch itself: a thread of its own watches for the editor's end
    // signals and wakes the wait with an event, so that Ctrl+C or a kill
    // ends a waiting editor at once, not at the next input.
    void watch_end_signals();
    void stop_watching_end_signals();

    std::string title_ = "vornel";
    SDL_Window* win_ = nullptr;
    SDL_Renderer* ren_ = nullptr;
    SDL_Texture* tex_ = nullptr;
    present_way way_ = present_way::texture;
    row_scaler scaler_;
    std::vector<uint32_t> staging_;  // one drawable row, for a surface of another pixel format
    std::vector<SDL_Rect> sent_;     // the rows of the surface sent at a frame
    bool video_up_ = false;
    bool quitting_ = false;  // the window was closed: the program is ending
    int rows_ = 0;
    int windowed_w_ = 0, windowed_h_ = 0;  // the window's size before fullscreen

    shown_frame frame_;
    bool must_present_ = true;  // exposed, resized, or never presented
    bool texture_blank_ = true;
    uint64_t last_present_ms_ = 0;
    uint64_t frame_ms_ = 16;
    uint64_t present_cost_ms_ = 0;  // how long the last frame took

    wait_rule rule_;
    uint32_t window_count_ = 0;
    uint64_t last_look_ms_ = 0;

    input_queue pending_;

    std::thread signal_watch_;
    int stop_watch_[2] = {-1, -1};  // a byte here ends the watch
    uint32_t wake_event_ = 0;
    unsigned long file_changes_seen_ = 0;  // filewatch_changes() when last acted on

    bool debug_ = false;
    uint64_t input_at_ = 0;  // when input came that no frame has followed yet
    std::vector<double> latencies_ms_;
};
