// The calls between the page host and the page (web/library_vornel.js).
#pragma once
#include <cstddef>
#include <cstdint>

extern "C" {
// The next thing the page heard, or WEB_NONE. A pointer event gives its
// place on the canvas and the canvas's size, in eighths of a CSS pixel
// (ints[0..3]), and the button (ints[4]: 0 left, 1 middle, 2 right); a key
// gives its BIOS code (ints[0], from vornel_key_code).
enum web_event_kind { WEB_NONE = 0, WEB_MOVE = 1, WEB_DOWN = 2, WEB_UP = 3, WEB_KEY = 4 };
int web_next_event(int32_t* ints);
// Rows first to last - 1 of a 640-wide frame to the canvas, which shows
// `rows` rows (0 in a text mode: the canvas is hidden). Each pixel is the
// bytes red, green, blue, 255, as the canvas's ImageData holds them.
void web_present(const uint32_t* frame, int rows, int first, int last);
// Sleeps until the page hears input or ms milliseconds have passed; the
// browser runs meanwhile.
void web_sleep(int ms);
// The program waits after input: the page looks for files it saved.
void web_settled();
double web_now_ms();
// The picture file `name` (a plain file of at most max bytes) decoded by
// the page's worker (host/main_decode.cpp): 1 with what import/picturewire.h
// reads at *wire (malloc'd, *size bytes), 0 when it is no such file, the
// page has no worker or it failed. The browser runs meanwhile.
int web_decode_picture_file(const char* name, size_t max, int top_rows, uint8_t** wire, size_t* size);
// The editor's title for its crop: the file's name, "*" in front while a
// Save would change the file.
void web_set_title(const char* title);
// The first click or key went in: the title screen is left.
void web_title_left();
// The editor has ended with this status. Returns 1 when the page wants it
// to run again (on the crop vornel_open_at_start named last), else 0.
int web_ended(int status);
// The editor is about to run again: the page may name its crop.
void web_restarting();
// The editor waits for keys (kind: 0 none, 1 a line, 2 a grid, 3 a box that
// takes one of `keys`, its text the box's).
void web_keys_wanted(int kind, const char* text, const char* keys);
// The kept changes (in the folder XDG_STATE_HOME names) were written or
// removed: the page stores that folder in the browser.
void web_kept_changed();
}
