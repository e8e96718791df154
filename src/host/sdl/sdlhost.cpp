#include "host/sdl/sdlhost.h"

#include <algorithm>
#include <cstdio>

#include "host/common/closing.h"
#include "host/common/screenfit.h"
#include "host/sdl/sdlkeys.h"
#include "platform/vga.h"

namespace {

constexpr int SCREEN_W = 640;

// While the program works, the desktop is looked at about once a
// millisecond; the clock itself only every so many windows, since windows
// come very often.
constexpr uint32_t CLOCK_EVERY = 32;
constexpr uint64_t LOOK_MS = 1;
// A wait sleeps on the desktop's events and wakes at once on input; the
// limit only bounds a sleep should a wake-up ever be missed.
constexpr int IDLE_SLEEP_MS = 250;
// Presenting a frame takes a while where the drawing is done in software;
// while the program draws, frames leave it at least this many times the
// time one frame took, so that presenting never starves the drawing.
constexpr uint64_t WORK_PER_FRAME = 3;

int rows_of_mode(uint8_t mode)
{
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
bool shows_on_a_desktop()
{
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

bool set_in_env(const char* name)
{
    const char* v = SDL_getenv(name);
    return v != nullptr && v[0] != '\0';
}

// The drivers to try: only those whose desktop the environment names.
// Left to itself SDL tries them all, and a library of one that finds no
// desktop of its kind talks on stderr (Wayland's, of XDG_RUNTIME_DIR).
// Empty when none is named.
std::string desktop_drivers()
{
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

SdlHost::~SdlHost()
{
    close_window();
}

void SdlHost::set_title(const char* title)
{
    title_ = title;
    if (win_)
        SDL_SetWindowTitle(win_, title_.c_str());
}

void SdlHost::cannot_open(bool no_desktop)
{
    std::fprintf(stderr, "Error cannot open the display: %s%s\n", SDL_GetError(), no_desktop ? RUN_ON_A_DESKTOP : "");
    std::fflush(stderr);
    close_window();
    throw host_quit{1};
}

void SdlHost::open_window(int rows)
{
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
        ren_ = SDL_CreateRenderer(win_, -1, 0);
        if (!ren_)
            ren_ = SDL_CreateRenderer(win_, -1, SDL_RENDERER_SOFTWARE);
        if (!ren_)
            cannot_open();
        SDL_DisplayMode dm;
        if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(win_)), &dm) == 0 &&
            dm.refresh_rate > 0)
            frame_ms_ = uint64_t(std::max(1, 1000 / dm.refresh_rate));
        SDL_ShowCursor(SDL_DISABLE);  // the program draws its own
        SDL_StartTextInput();
    }
    if (tex_)
        SDL_DestroyTexture(tex_);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    tex_ = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, SCREEN_W, rows);
    if (!tex_)
        cannot_open();
    must_present_ = true;
    texture_blank_ = true;
    last_present_ms_ = 0;
}

void SdlHost::close_window()
{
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

void SdlHost::mode_set(uint8_t mode)
{
    const int rows = rows_of_mode(mode);
    if (rows > 0) {
        if (!win_ || rows != rows_)
            open_window(rows);
    } else {
        close_window();
    }
}

void SdlHost::toggle_fullscreen()
{
    const bool full = SDL_GetWindowFlags(win_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (!full)
        SDL_GetWindowSize(win_, &windowed_w_, &windowed_h_);
    SDL_SetWindowFullscreen(win_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // Back to the size it had: not every desktop puts it back by itself.
    if (full && windowed_w_ > 0)
        SDL_SetWindowSize(win_, windowed_w_, windowed_h_);
    must_present_ = true;
}

void SdlHost::queue_move(int wx, int wy)
{
    // Window points to drawable pixels (they differ on HiDPI screens), then
    // through the picture's place in the drawable to a screen pixel.
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(win_, &ww, &wh);
    SDL_GetRendererOutputSize(ren_, &dw, &dh);
    const double px = (wx + 0.5) * dw / std::max(1, ww);
    const double py = (wy + 0.5) * dh / std::max(1, wh);
    int sx = 0, sy = 0;
    drawable_to_screen(present_rect(SCREEN_W, rows_, dw, dh), SCREEN_W, rows_, px, py, &sx, &sy);
    pending_.move(sx, sy);
}

void SdlHost::handle(const SDL_Event& e)
{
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
    case SDL_MOUSEMOTION:
        queue_move(e.motion.x, e.motion.y);
        break;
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
    default:
        break;
    }
}

close_answer SdlHost::ask_before_closing()
{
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
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT, win_, "vornel",
                                 text.c_str(), SDL_arraysize(buttons), buttons, nullptr};
    int hit = -1;
    must_present_ = true;  // the dialog may have covered the window
    if (SDL_ShowMessageBox(&box, &hit) != 0) {
        // No dialog to ask with: the window closes, and the changes are kept.
        std::fprintf(stderr, "vornel: cannot ask before closing (%s); the unsaved changes are kept\n",
                     SDL_GetError());
        return close_answer::none;
    }
    return hit < 0 ? close_answer::cancel : close_answer(hit);
}

// The close button: the editor ends at once, as Escape would, also from a
// prompt or a text editor; with unsaved changes after the desktop's question.
void SdlHost::close_asked()
{
    try {
        close_window_asking([this] { return ask_before_closing(); });
    } catch (const host_quit&) {
        quitting_ = true;
        throw;
    }
}

void SdlHost::take_events()
{
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handle(e);
}

void SdlHost::take_events_now_and_then(uint64_t now_ms)
{
    if (now_ms - last_look_ms_ < LOOK_MS)
        return;
    take_events();
    last_look_ms_ = now_ms;
}

bool SdlHost::deliver_pending(uint64_t now_ms, bool waiting)
{
    const bool delivered = pending_.deliver(now_ms, waiting);
    if (delivered)
        rule_.input_delivered();
    return delivered;
}

// changed[frames-at-waits]: at polls only, a picture not shown yet, its changed rows
int SdlHost::present_if_due(uint64_t now_ms)
{
    if (!must_present_ && !frame_.is_new())
        return -1;
    const uint64_t gap = std::max(frame_ms_, WORK_PER_FRAME * present_cost_ms_);
    if (last_present_ms_ != 0 && now_ms < last_present_ms_ + gap)
        return int(last_present_ms_ + gap - now_ms);
    // Only the rows that changed are converted and sent.
    vga_rows changed = frame_.update();
    if (texture_blank_) {  // a new texture holds nothing yet
        changed = vga_rows{0, frame_.rows()};
        texture_blank_ = false;
    }
    const int first = std::min(changed.first, rows_), last = std::min(changed.last, rows_);
    if (first < last) {
        const SDL_Rect rows{0, first, SCREEN_W, last - first};
        SDL_UpdateTexture(tex_, &rows, frame_.pixels() + size_t(first) * SCREEN_W,
                          SCREEN_W * int(sizeof(uint32_t)));
    }
    int dw = 0, dh = 0;
    SDL_GetRendererOutputSize(ren_, &dw, &dh);
    const fit_rect r = present_rect(SCREEN_W, rows_, dw, dh);
    const SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_SetRenderDrawColor(ren_, 0, 0, 0, 255);
    SDL_RenderClear(ren_);
    SDL_RenderCopy(ren_, tex_, nullptr, &dst);
    SDL_RenderPresent(ren_);
    must_present_ = false;
    last_present_ms_ = SDL_GetTicks64();
    present_cost_ms_ = last_present_ms_ - now_ms;
    return -1;
}

void SdlHost::sleep_for_events(int timeout_ms)
{
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, timeout_ms)) {
        handle(e);
        take_events();
    }
    last_look_ms_ = SDL_GetTicks64();
}

void SdlHost::window()
{
    // The program is at work: input may go in, nothing is presented.
    if (!win_ || quitting_ || (++window_count_ % CLOCK_EVERY) != 0)
        return;
    const uint64_t now = SDL_GetTicks64();
    take_events_now_and_then(now);
    deliver_pending(now, false);
}

void SdlHost::poll()
{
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
    const int limit = host_sleep_limit(IDLE_SLEEP_MS);
    sleep_for_events(next_frame >= 0 ? std::min(next_frame, limit) : limit);
    now = SDL_GetTicks64();
    deliver_pending(now, true);
}
