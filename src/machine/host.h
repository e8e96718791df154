// The connection from the machine stand-in to the outside: a window on the
// desktop, a replay script, or a browser page. The machine calls the host at
// every interrupt window (machine/irq.h tells the two kinds apart) and when
// the video mode changes; the host delivers input through the mouse driver
// (mousedrv.h) and the key buffer (keyboard.h). Whether a poll is a wait,
// and what is new on the screen, is decided by host/common/idle.h, the same
// for every host.
#pragma once
#include <cstdint>

// What the program waits for keys in: a line (the name, a file-name
// prompt), a grid (a text editor: the cursor keys move), or a box that
// takes one of a few keys as its answer.
enum class key_wait { none, line, grid, answer };

class host_backend {
public:
    virtual ~host_backend() = default;
    // A plain window (sti at the end of a routine): the program is at work.
    // The host may deliver pending input; it never sleeps here, never counts
    // this towards a wait, and presents nothing (the picture may be caught
    // between a hide and a show of the cursor).
    virtual void window() = 0;
    // The program polls an input source. Here alone it may be waiting: the
    // host delivers its next input, presents a new picture, and sleeps on
    // its events when nothing comes. A host that does not tell the two kinds
    // apart treats a poll as a plain window.
    virtual void poll() { window(); }
    // Whether window() is called at plain windows at all. A host that has
    // nothing to do there says no once: the fill's search opens one at every
    // pixel it reads, and even an empty call costs there.
    bool hears_plain_windows() const { return hears_plain_windows_; }
    // The video BIOS set a mode (12h or 10h graphics, or a text mode).
    virtual void mode_set(uint8_t mode) { (void)mode; }
    // What the window, where there is one, should be called.
    virtual void set_title(const char* title) { (void)title; }
    // The editor's kept changes were written or removed (a host whose files
    // vanish with it, the page, stores them away).
    virtual void kept_changed() {}
    // The program began (or, with none, ended) waiting for typed keys: a
    // host without a keyboard of its own (a phone's page) offers one. An
    // answer box gives its text and the keys it takes.
    virtual void keys_wanted(key_wait kind, const char* text, const char* keys) { (void)kind, (void)text, (void)keys; }

protected:
    bool hears_plain_windows_ = true;
};

// The machine's one host; null until a backend installs itself.
void host_install(host_backend* h);
host_backend* host_current();
// Names the window through the host, if any.
void host_set_title(const char* title);

// Thrown by a host from window() to end the program at once (the window was
// closed, the script ran out); the editor's entry point catches it, restores
// the machine and exits with the status.
struct host_quit {
    int status;
};

// The window's close button while the editor holds changes that Save has
// not written: the host asks the user, and the editor acts on the answer.
enum class close_answer { none, save, discard, cancel };
// How the host learns whether closing now would lose changes (none set:
// nothing would).
void host_set_unsaved_check(bool (*unsaved)());
bool host_unsaved();
// The host posts the answer it got; the editor takes it (none when there
// is none). Posted, it keeps the host's next wait from sleeping: the
// editor may ask for input again before it looks for the answer.
void host_post_close(close_answer a);
close_answer host_take_close();

// Work the program has due at a time while it waits (a write of kept
// changes): the host's next sleep ends by then, `ms` from now.
void host_wake_within(int ms);
// How long a waiting host may sleep, at most `own_ms`: less when a wake
// was asked for. A request that is due gives 0 for a few looks, as the
// work that asked for it may come only after several polls; then it is
// forgotten. A request made while one is due replaces it.
int host_sleep_limit(int own_ms);
// Tells the host, if any, that the kept changes were written or removed.
void host_kept_changed();

// Tells the host, if any, what keys the program waits for while it lives,
// and that it waits for none once it goes.
class keys_wanted_while {
public:
    explicit keys_wanted_while(key_wait kind, const char* text = nullptr, const char* keys = nullptr);
    ~keys_wanted_while();
    keys_wanted_while(const keys_wanted_while&) = delete;
    keys_wanted_while& operator=(const keys_wanted_while&) = delete;
};
