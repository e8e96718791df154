// The connection from the machine stand-in to the outside: a window on the
// desktop, or a replay script. The machine calls the host at every interrupt
// window and when the video mode changes; the host delivers input through the
// mouse driver (mousedrv.h) and the key buffer (keyboard.h).
#pragma once
#include <cstdint>

class Host {
public:
    virtual ~Host() = default;
    // An interrupt window is open: deliver pending input, present the screen
    // when it changed, and wait a little when the program has been idle.
    virtual void window() = 0;
    // The video BIOS set a mode (12h or 10h graphics, or a text mode).
    virtual void mode_set(uint8_t mode) { (void)mode; }
    // What the window, where there is one, should be called.
    virtual void set_title(const char* title) { (void)title; }
};

// The machine's one host; null until a backend installs itself.
void host_install(Host* h);
Host* host_current();
// Names the window through the host, if any.
void host_set_title(const char* title);

// Thrown by a host from window() to end the program at once (the window was
// closed, the script ran out); the editor's entry point catches it, restores
// the machine and exits with the status.
struct host_quit {
    int status;
};
