#include "host/sdl/sdlhost.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "host/common/closing.h"
#include "host/common/screenfit.h"
#include "host/sdl/sdlkeys.h"
#include "machine/vga.h"
#include "system/endsignals.h"
#include "system/filewatch.h"

namespace {

constexpr int SCREEN_W = 640;

// While the program works, the desktop is looked at about once a
// millisecond; the clock itself only every so many windows, since windows
// come very often.
constexpr uint32_t CLOCK_EVERY = 32;
constexpr uint64_t LOOK_MS = 1;
// Presenting a frame takes a while where the drawing is done in software;
// while the program draws, frames leave it at least this many times the
// time one frame took, so that presenting never starves the drawing.
constexpr uint64_t WORK_PER_FRAME = 3;

int rows_of_mode(uint8_t mode) {
    switch (mode) {
    case 0x12: return 480;
    case 0x10: return 350;
    default: return 0;
    }
}

// changed[no-display-error]: no desktop: say so and end
// SDL falls back to drivers that show nothing when no desktop answers; a
// window there would leave the user staring at an empty terminal. They are
// fine when asked for by name (SDL_VIDEODRIVER).
bool shows_on_a_desktop() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        return false;
    const std::string name = driver;
    if (name != "offscreen" && name != "dummy")
        return true;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && name == asked)
        return true;
    SDL_SetError("no desktop found (only SDL's \"%s\" video driver started)", driver);
    return false;
}

// Where Linux has no render node, no GPU draws: any OpenGL is a software
// rasterizer.
bool has_gpu_render_node() {
#ifdef __linux__
    DIR* d = opendir("/dev/dri");
    if (!d)
        return false;
    bool found = false;
    while (const dirent* e = readdir(d))
        found = found || std::strncmp(e->d_name, "renderD", 7) == 0;
    closedir(d);
    return found;
#else
    return true;
#endif
}

bool asked(const char* variable, const char* value) {
    const char* v = SDL_getenv(variable);
    return v && SDL_strcasecmp(v, value) == 0;
}

// Whether a renderer draws on the processor: SDL's own software renderer,
// or OpenGL through a rasterizer in software (Mesa's, Windows' GDI one).
bool draws_in_software(SDL_Renderer* ren) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(ren, &info) != 0)
        return false;
    if (info.flags & SDL_RENDERER_SOFTWARE)
        return true;
    if (std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using gl_get_string = const unsigned char* (*)(unsigned);
    const auto get = reinterpret_cast<gl_get_string>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned GL_RENDERER_NAME = 0x1F01;
    const char* name = get ? reinterpret_cast<const char*>(get(GL_RENDERER_NAME)) : nullptr;
    if (!name)
        return false;
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "GDI Generic"})
        if (std::strstr(name, soft))
            return true;
    return false;
}

bool set_in_env(const char* name) {
    const char* v = SDL_getenv(name);
    return v != nullptr && v[0] != '\0';
}

// The drivers to try: only those whose desktop the environment names.
// Left to itself SDL tries them all, and a library of one that finds no
// desktop of its kind talks on stderr (Wayland's, of XDG_RUNTIME_DIR).
// Empty when none is named.
std::string desktop_drivers() {
    std::string drivers;
    if (set_in_env("DISPLAY"))
        drivers = "x11";
    // A relative WAYLAND_DISPLAY is found only through XDG_RUNTIME_DIR.
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if (set_in_env("WAYLAND_DISPLAY") && (wayland[0] == '/' || set_in_env("XDG_RUNTIME_DIR")))
        drivers += drivers.empty() ? "wayland" : ",wayland";
    return drivers;
}

constexpr const char* RUN_ON_A_DESKTOP = "; run vornel on a desktop (DISPLAY or WAYLAND_DISPLAY names it)";

}  // namespace

present_choice choose_present_way() {
    if (asked("VORNEL_PRESENT", "surface"))
        return {present_way::surface, "the window surface, as VORNEL_PRESENT asks", true};
    if (asked("VORNEL_PRESENT", "texture"))
        return {present_way::texture, "SDL's renderer, as VORNEL_PRESENT asks", true};
    if (asked("SDL_RENDER_DRIVER", "software"))
        return {present_way::surface, "the window surface, since SDL_RENDER_DRIVER asks for software"};
    if (asked("LIBGL_ALWAYS_SOFTWARE", "1") || asked("LIBGL_ALWAYS_SOFTWARE", "true"))
        return {present_way::surface, "the window surface, since LIBGL_ALWAYS_SOFTWARE is set"};
    if (!has_gpu_render_node())
        return {present_way::surface, "the window surface, since no GPU was found (no render node in /dev/dri)"};
    return {present_way::texture, "SDL's renderer, or the window surface should it draw in software"};
}

sdl_host::sdl_host() : debug_(asked("VORNEL_DEBUG", "present")) {}

sdl_host::~sdl_host() {
    stop_watching_end_signals();
    close_window();
    if (debug_ && !latencies_ms_.empty()) {
        std::sort(latencies_ms_.begin(), latencies_ms_.end());
        std::fprintf(stderr, "vornel: input to present: median %.2f ms, slowest %.2f ms, %zu frames\n",
                     latencies_ms_[latencies_ms_.size() / 2], latencies_ms_.back(), latencies_ms_.size());
    }
}

void sdl_host::set_title(const char* title) {
    title_ = title;
    if (win_)
        SDL_SetWindowTitle(win_, title_.c_str());
}

void sdl_host::cannot_open(bool no_desktop) {
    std::fprintf(stderr, "vornel: cannot open the display: %s%s\n", SDL_GetError(), no_desktop ? RUN_ON_A_DESKTOP : "");
    std::fflush(stderr);
    close_window();
    throw host_quit{1};
}

void sdl_host::open_window(int rows) {
    rows_ = rows;
    if (!video_up_) {
        SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
        // The close button asks first, and a signal ends the editor its own
        // way (keeping the changes), not as a quit SDL makes of it.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // changed[no-display-error]: only the desktops the environment names
        if (!set_in_env("SDL_VIDEODRIVER")) {
            const std::string drivers = desktop_drivers();
            if (drivers.empty()) {
                SDL_SetError("no desktop found");
                cannot_open(true);
            }
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            cannot_open(true);
        video_up_ = true;
        watch_end_signals();
        if (!shows_on_a_desktop())
            cannot_open(true);
    }
    if (!win_) {
        SDL_Rect usable{0, 0, SCREEN_W, rows};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
            usable = SDL_Rect{0, 0, SCREEN_W, rows};
        const int scale = whole_scale_to_fit(SCREEN_W, rows, usable.w, usable.h);
        win_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, SCREEN_W * scale,
                                rows * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!win_)
            cannot_open();
        const present_choice choice = choose_present_way();
        way_ = choice.way;
        if (way_ == present_way::texture && !make_renderer(choice.asked))
            way_ = present_way::surface;
        if (way_ == present_way::surface) {
            // SDL would otherwise draw its window surface through a renderer
            // too; to the desktop directly it sends only the rows given.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            // A desktop driver with no surface of its own (Wayland's) draws
            // through whatever renderer it has.
            if (!SDL_GetWindowSurface(win_)) {
                way_ = present_way::texture;
                if (!make_renderer(true))
                    cannot_open();
            }
        }
        if (debug_)
            say_present_way(choice);
        SDL_DisplayMode dm;
        if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(win_)), &dm) == 0 && dm.refresh_rate > 0)
            frame_ms_ = uint64_t(std::max(1, 1000 / dm.refresh_rate));
        SDL_ShowCursor(SDL_DISABLE);  // the program draws its own
        SDL_StartTextInput();
    }
    if (way_ == present_way::texture) {
        if (tex_)
            SDL_DestroyTexture(tex_);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        tex_ = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, SCREEN_W, rows);
        if (!tex_)
            cannot_open();
    }
    must_present_ = true;
    texture_blank_ = true;
    last_present_ms_ = 0;
}

void sdl_host::say_present_way(const present_choice& choice) {
    SDL_RendererInfo info;
    if (way_ == present_way::texture && SDL_GetRendererInfo(ren_, &info) == 0)
        std::fprintf(stderr, "vornel: window drawn by SDL's %s renderer (chosen: %s)\n", info.name, choice.why);
    else if (choice.way == present_way::surface)
        std::fprintf(stderr, "vornel: window drawn through %s\n", choice.why);
    else
        std::fprintf(stderr,
                     "vornel: window drawn through the window surface, since SDL's renderer draws in software\n");
}

// A renderer that draws on the GPU (any, when `any`); false when there is
// none (a software one is no use: the window surface does its work for less).
bool sdl_host::make_renderer(bool any) {
    ren_ = SDL_CreateRenderer(win_, -1, 0);
    if (ren_ && !any && draws_in_software(ren_)) {
        SDL_DestroyRenderer(ren_);
        ren_ = nullptr;
    }
    return ren_ != nullptr;
}

void sdl_host::drawable_size(int* w, int* h) {
    if (way_ == present_way::texture)
        SDL_GetRendererOutputSize(ren_, w, h);
    else
        SDL_GetWindowSizeInPixels(win_, w, h);
}

// changed[end-signals]: a waiting window wakes for them
void sdl_host::watch_end_signals() {
    const int fd = end_signal_fd();
    wake_event_ = SDL_RegisterEvents(1);
    if (fd < 0 || wake_event_ == uint32_t(-1) || ::pipe2(stop_watch_, O_CLOEXEC) != 0)
        return;  // then a signal is taken when the next input wakes the wait
    const int stop = stop_watch_[0];
    const uint32_t type = wake_event_;
    // The followed picture's changes wake the wait too; that descriptor
    // stays the same whatever is followed (-1, never readable, when none).
    const int files = filewatch_fd();
    signal_watch_ = std::thread([fd, stop, type, files] {
        pollfd fds[3] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}, {files, POLLIN, 0}};
        for (;;) {
            if (::poll(fds, 3, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents != 0)
                return;
            char bytes[64];
            while (::read(fd, bytes, sizeof bytes) > 0) {
            }
            // Only what concerns the followed file wakes the program.
            if (fds[2].revents != 0 && !filewatch_drain() && fds[0].revents == 0)
                continue;
            SDL_Event e{};
            e.type = type;
            SDL_PushEvent(&e);  // wakes SDL_WaitEvent; handle() passes it by
        }
    });
}

void sdl_host::stop_watching_end_signals() {
    if (signal_watch_.joinable()) {
        const char byte = 0;
        const ssize_t n = ::write(stop_watch_[1], &byte, 1);
        (void)n;
        signal_watch_.join();
    }
    for (int& fd : stop_watch_) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void sdl_host::close_window() {
    if (tex_)
        SDL_DestroyTexture(tex_);
    if (ren_)
        SDL_DestroyRenderer(ren_);
    if (win_)
        SDL_DestroyWindow(win_);
    tex_ = nullptr;
    ren_ = nullptr;
    win_ = nullptr;
    // SDL's video stays up to the end of the process: quitting it unloads
    // the X11 and D-Bus libraries it opened, after which what they still
    // hold is reported as leaks of unknown origin, hiding any of ours.
    pending_.clear();
}

void sdl_host::mode_set(uint8_t mode) {
    const int rows = rows_of_mode(mode);
    if (rows > 0) {
        if (!win_ || rows != rows_)
            open_window(rows);
    } else {
        close_window();
    }
}

void sdl_host::toggle_fullscreen() {
    const bool full = SDL_GetWindowFlags(win_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (!full)
        SDL_GetWindowSize(win_, &windowed_w_, &windowed_h_);
    SDL_SetWindowFullscreen(win_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // Back to the size it had: not every desktop puts it back by itself.
    if (full && windowed_w_ > 0)
        SDL_SetWindowSize(win_, windowed_w_, windowed_h_);
    must_present_ = true;
}

void sdl_host::queue_move(int wx, int wy) {
    // Window points to drawable pixels (they differ on HiDPI screens), then
    // through the picture's place in the drawable to a screen pixel.
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(win_, &ww, &wh);
    drawable_size(&dw, &dh);
    const double px = (wx + 0.5) * dw / std::max(1, ww);
    const double py = (wy + 0.5) * dh / std::max(1, wh);
    int sx = 0, sy = 0;
    drawable_to_screen(present_rect(SCREEN_W, rows_, dw, dh), SCREEN_W, rows_, px, py, &sx, &sy);
    pending_.move(sx, sy);
}

void sdl_host::handle(const SDL_Event& e) {
    if (debug_ && !input_at_ &&
        (e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP ||
         e.type == SDL_KEYDOWN || e.type == SDL_TEXTINPUT))
        input_at_ = SDL_GetPerformanceCounter();
    switch (e.type) {
    case SDL_QUIT:
        // changed[close-window-asks]: with unsaved changes the desktop's dialog asks first
        close_asked();
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            close_asked();
            break;
        }
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            must_present_ = true;
        break;
    case SDL_MOUSEMOTION: queue_move(e.motion.x, e.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        mouse_button b;
        switch (e.button.button) {
        case SDL_BUTTON_LEFT: b = MOUSE_LEFT; break;
        case SDL_BUTTON_RIGHT: b = MOUSE_RIGHT; break;
        case SDL_BUTTON_MIDDLE: b = MOUSE_MIDDLE; break;
        default: return;
        }
        queue_move(e.button.x, e.button.y);
        pending_.button(b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    case SDL_KEYDOWN: {
        const SDL_Keycode sym = e.key.keysym.sym;
        if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)) {
            if (!e.key.repeat)
                toggle_fullscreen();
            break;
        }
        if (uint16_t code = bios_key_for_keysym(e.key.keysym))
            pending_.key(code);
        break;
    }
    case SDL_TEXTINPUT:
        for (uint16_t code : bios_keys_for_text(e.text.text))
            pending_.key(code);
        break;
    default: break;
    }
}

close_answer sdl_host::ask_before_closing() {
    // The crop's file as the title names it, without "*vornel - ".
    std::string name = title_;
    const size_t dash = name.find(" - ");
    if (dash != std::string::npos)
        name.erase(0, dash + 3);
    const std::string text = "Save the changes to " + name + " before closing?";
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, int(close_answer::save), "Save"},
        {0, int(close_answer::discard), "Don't save"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, int(close_answer::cancel), "Cancel"},
    };
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                 win_,
                                 "vornel",
                                 text.c_str(),
                                 SDL_arraysize(buttons),
                                 buttons,
                                 nullptr};
    int hit = -1;
    must_present_ = true;  // the dialog may have covered the window
    if (SDL_ShowMessageBox(&box, &hit) != 0) {
        // No dialog to ask with: the window closes, and the changes are kept.
        std::fprintf(stderr, "vornel: cannot ask before closing (%s); the unsaved changes are kept\n", SDL_GetError());
        return close_answer::none;
    }
    return hit < 0 ? close_answer::cancel : close_answer(hit);
}

// The close button: the editor ends at once, as Escape would, also from a
// prompt or a text editor; with unsaved changes after the desktop's question.
void sdl_host::close_asked() {
    try {
        close_window_asking([this] { return ask_before_closing(); });
    } catch (const host_quit&) {
        quitting_ = true;
        throw;
    }
}

void sdl_host::take_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handle(e);
}

void sdl_host::take_events_now_and_then(uint64_t now_ms) {
    if (now_ms - last_look_ms_ < LOOK_MS)
        return;
    take_events();
    last_look_ms_ = now_ms;
}

bool sdl_host::deliver_pending(uint64_t now_ms, bool waiting) {
    const bool delivered = pending_.deliver(now_ms, waiting);
    if (delivered)
        rule_.input_delivered();
    return delivered;
}

// changed[frames-at-waits]: at polls only, a picture not shown yet, its changed rows
int sdl_host::present_if_due(uint64_t now_ms) {
    if (!must_present_ && !frame_.is_new())
        return -1;
    const uint64_t gap = std::max(frame_ms_, WORK_PER_FRAME * present_cost_ms_);
    if (last_present_ms_ != 0 && now_ms < last_present_ms_ + gap)
        return int(last_present_ms_ + gap - now_ms);
    // Only the rows that changed are converted and sent.
    const vga_row_set changed = frame_.update();
    if (way_ == present_way::surface)
        present_to_surface(changed, must_present_ || texture_blank_);
    else
        present_to_texture(changed);
    texture_blank_ = false;
    must_present_ = false;
    last_present_ms_ = SDL_GetTicks64();
    present_cost_ms_ = last_present_ms_ - now_ms;
    if (input_at_) {
        latencies_ms_.push_back(double(SDL_GetPerformanceCounter() - input_at_) * 1000.0 /
                                double(SDL_GetPerformanceFrequency()));
        input_at_ = 0;
    }
    return -1;
}

void sdl_host::present_to_texture(const vga_row_set& changed) {
    const auto send = [&](int first, int last) {
        last = std::min(last, rows_);
        if (first >= last)
            return;
        const SDL_Rect rows{0, first, SCREEN_W, last - first};
        SDL_UpdateTexture(tex_, &rows, frame_.pixels() + size_t(first) * SCREEN_W, SCREEN_W * int(sizeof(uint32_t)));
    };
    if (texture_blank_)  // a new texture holds nothing yet
        send(0, frame_.rows());
    else
        changed.for_each_span(send);
    int dw = 0, dh = 0;
    SDL_GetRendererOutputSize(ren_, &dw, &dh);
    const fit_rect r = present_rect(SCREEN_W, rows_, dw, dh);
    const SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_SetRenderDrawColor(ren_, 0, 0, 0, 255);
    SDL_RenderClear(ren_);
    SDL_RenderCopy(ren_, tex_, nullptr, &dst);
    SDL_RenderPresent(ren_);
}

void sdl_host::present_to_surface(const vga_row_set& changed, bool whole) {
    SDL_Surface* s = SDL_GetWindowSurface(win_);  // a new one after a resize
    if (!s || frame_.rows() != rows_)
        return;
    const fit_rect r = present_rect(SCREEN_W, rows_, s->w, s->h);
    const fit_rect& had = scaler_.place();
    if (whole || r.x != had.x || r.y != had.y || r.w != had.w || r.h != had.h) {
        scaler_.fit(r, SCREEN_W, rows_);
        whole = true;
    }
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0)
        return;
    // Straight into the surface when it stores pixels as the frame does,
    // else through a copy of the picture converted row by row.
    const bool direct = s->format->format == SDL_PIXELFORMAT_RGB888;
    if (!direct)
        staging_.resize(size_t(r.w) * size_t(r.h));
    uint32_t* const at = direct ? reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) +
                                                              ptrdiff_t(r.y) * s->pitch + ptrdiff_t(r.x) * 4)
                                : staging_.data();
    const int pitch = direct ? s->pitch / 4 : r.w;
    sent_.clear();
    const auto send = [&](int first, int last) {
        int d0 = 0, d1 = 0;
        scaler_.drawable_rows(first, last, &d0, &d1);
        if (d0 >= d1)
            return;
        scaler_.draw(frame_.pixels(), d0, d1, at, pitch);
        if (!direct)
            SDL_ConvertPixels(r.w, d1 - d0, SDL_PIXELFORMAT_RGB888, staging_.data() + size_t(d0) * size_t(r.w), r.w * 4,
                              s->format->format,
                              static_cast<uint8_t*>(s->pixels) + ptrdiff_t(r.y + d0) * s->pitch +
                                  ptrdiff_t(r.x) * s->format->BytesPerPixel,
                              s->pitch);
        sent_.push_back(SDL_Rect{r.x, r.y + d0, r.w, d1 - d0});
    };
    if (whole) {
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
        send(0, rows_);
    } else {
        changed.for_each_span(send);
    }
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
    if (whole)
        SDL_UpdateWindowSurface(win_);
    else if (!sent_.empty())
        SDL_UpdateWindowSurfaceRects(win_, sent_.data(), int(sent_.size()));
}

void sdl_host::sleep_for_events(int timeout_ms) {
    SDL_Event e;
    if (timeout_ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeout_ms)) {
        handle(e);
        take_events();
    }
    last_look_ms_ = SDL_GetTicks64();
}

void sdl_host::window() {
    // The program is at work: input may go in, nothing is presented.
    if (!win_ || quitting_ || (++window_count_ % CLOCK_EVERY) != 0)
        return;
    const uint64_t now = SDL_GetTicks64();
    take_events_now_and_then(now);
    deliver_pending(now, false);
}

void sdl_host::poll() {
    if (!win_ || quitting_)
        return;
    if (!rule_.poll()) {
        // Polls in the middle of work: as a plain window, and a frame when
        // one is due (a program that never settles still shows its screen).
        if (pending_.empty() && !must_present_ && (++window_count_ % CLOCK_EVERY) != 0)
            return;
        const uint64_t now = SDL_GetTicks64();
        take_events_now_and_then(now);
        deliver_pending(now, false);
        present_if_due(now);
        return;
    }
    // The program waits: show what it shows, give it the next input, or
    // sleep until input comes or the next frame falls due.
    uint64_t now = SDL_GetTicks64();
    const int next_frame = present_if_due(now);
    take_events();
    last_look_ms_ = now;
    if (deliver_pending(now, true))
        return;
    // The signal watcher's wake-up may have been among the events just
    // taken: a signal caught by now is not slept on. One caught later
    // posts its wake-up after this look, and that ends the sleep.
    if (end_signal_pending())
        return;
    // The followed picture changed since the program last looked: its
    // wake-up may have gone with the events just taken, so no sleep now.
    if (filewatch_changes() != file_changes_seen_) {
        file_changes_seen_ = filewatch_changes();
        return;
    }
    // Nothing is missed in an unbounded sleep: the desktop's events wake it.
    // Only a write of kept changes that falls due bounds it.
    const int due = host_sleep_limit(INT_MAX);
    const int limit = due == INT_MAX ? -1 : due;
    sleep_for_events(next_frame >= 0 && (limit < 0 || next_frame < limit) ? next_frame : limit);
    now = SDL_GetTicks64();
    deliver_pending(now, true);
}
