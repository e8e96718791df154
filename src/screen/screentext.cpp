// Screen text in the 8x8 font, the file-name prompt, the About box, the
// message box and Exit.
#include "screen/screentext.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "machine/host.h"
#include "machine/keyboard.h"
#include "mouse/mouse.h"
#include "screen/repaint.h"
#include "state/globals.h"
#include "video/ega.h"

namespace {

// A character's glyph, or -1 when the font has none for it. Codes above
// 127 are negative as signed bytes and have none either.
int16_t glyphof(char ch) {
    const int16_t g = int16_t(int8_t(ch) - 32);
    return (g >= 0 && g <= 95) ? g : int16_t(-1);
}

// Characters that make up a word when wrapping: "!" to "z" but the at sign.
bool iswordchar(char ch) {
    const int8_t c = int8_t(ch);
    return c >= 33 && c <= 122 && c != '@';
}

// The file-name prompt's box and its input line.
constexpr int16_t PROMPT_X = 192, PROMPT_Y = 256, PROMPT_W = 144, PROMPT_H = 72;
constexpr int16_t INPUT_X = 200, INPUT_Y = 288;
// The cells between the box's margins. A longer name scrolls: its end and
// the text cursor behind it stay in view.
constexpr int INPUT_CELLS = (PROMPT_X + PROMPT_W - 8 - INPUT_X) / 8;

// The input line: as much of the end of the name as fits, then the cursor
// cell. A name not yet typed over is shown inverted with the cursor, since
// the first key replaces it.
void showinputline(const char* name, int len, bool cursor, bool selected) {
    const int first = len >= INPUT_CELLS ? len - (INPUT_CELLS - 1) : 0;
    char shown[INPUT_CELLS + 1] = {};
    std::memcpy(shown, name + first, size_t(len - first));
    eclpclrblk(BOXCOLOR, INPUT_X, INPUT_Y, int16_t(8 * INPUT_CELLS), 8, SCREEN_SEG);
    cbgtextstr(INPUT_X, INPUT_Y, shown, TEXTCOLOR);
    const int16_t at = int16_t(len - first);
    if (selected)
        gcinvertblk(INPUT_X, INPUT_Y, int16_t(8 * (at + 1)), 8);
    else if (cursor)
        gcinvertblk(int16_t(INPUT_X + 8 * at), INPUT_Y, 8, 8);
}

// The About box's place; the message box uses the same.
constexpr int16_t BOX_X = 184, BOX_Y = 128, BOX_W = 384, BOX_H = 128;
constexpr int16_t BOXTEXT_X = 192, BOXTEXT_Y = 135, BOXTEXT_W = 368;

// Shows the box until a left press (drawn by `draw`), then paints the
// editing screen again.
template <class Draw>
void showtextbox(Draw draw) {
    while (mousebtnstate & 1) {
    }
    killmouse();
    eclpclrblk(BOXCOLOR, BOX_X, BOX_Y, BOX_W, BOX_H, SCREEN_SEG);
    draw();
    freemouse();
    while (!(mousebtnstate & 1)) {
    }
}

// changed[message-box-click]: a long path is shown whole
// Our own messages are laid out in lines of the box's width: a word wider
// than a line (a long path) breaks at its edge and goes on on the next.
// A newline starts a new line (not "~" as in the About text: a file name may
// hold one). Every line begins with a blank cell, as in wraptext.
constexpr size_t MESSAGE_CELLS = BOXTEXT_W / 8 - 1;
constexpr size_t MESSAGE_LINES = (BOX_Y + BOX_H - BOXTEXT_Y) / 8;

std::vector<std::string> messagelines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (;;) {
        const size_t to = std::min(text.find('\n', from), text.size());
        std::string cur;
        size_t at = from;
        while (at < to) {
            const size_t end = std::min(text.find(' ', at), to);
            std::string word = text.substr(at, end - at);
            at = end < to ? end + 1 : to;
            if (word.empty())
                continue;
            if (!cur.empty() && cur.size() + 1 + word.size() > MESSAGE_CELLS) {
                lines.push_back(cur);
                cur.clear();
            }
            if (!cur.empty())
                cur += ' ';
            while (cur.size() + word.size() > MESSAGE_CELLS) {
                const size_t take = MESSAGE_CELLS - cur.size();
                lines.push_back(cur + word.substr(0, take));
                cur.clear();
                word.erase(0, take);
            }
            cur += word;
        }
        lines.push_back(cur);
        if (to == text.size())
            return lines;
        from = to + 1;
    }
}

// Every character that has a glyph is drawn, the at sign too: a path must
// read as it is.
void drawmessage(const std::string& text) {
    const std::vector<std::string> lines = messagelines(text);
    for (size_t n = 0; n < lines.size() && n < MESSAGE_LINES; ++n) {
        const int16_t y = int16_t(BOXTEXT_Y + 8 * n);
        tile8x8(uint16_t(BOXTEXT_X / 8), uint16_t(y), 0, fontbase, SCREEN_SEG);
        for (size_t i = 0; i < lines[n].size(); ++i) {
            const int16_t x = int16_t(BOXTEXT_X + 8 * (i + 1));
            const int16_t g = glyphof(lines[n][i]);
            if (g == 0)
                tile8x8(uint16_t(x / 8), uint16_t(y), 0, fontbase, SCREEN_SEG);
            else if (g > 0)
                ceclrmtile8x8(uint16_t(x), uint16_t(y), uint16_t(g), fontbase, SCREEN_SEG, TEXTCOLOR);
        }
    }
}

// Fifteen lines of at most 45 characters: each line begins with a blank cell.
const char abouttext[] =
    "vornel - the crop definition editor~"
    "Copyright (c) 2026 the vornel developers~"
    "~"
    "Drag a bar graph to set its value.~"
    "Click a status toggle to switch it.~"
    "Paint with the point or fill tool in the~"
    "colour picked from the palette; the right~"
    "button steps the colour, keys 0-9 pick one.~"
    "Click the name box or a text box to type;~"
    "Enter or Escape ends the typing.~"
    "Load reads a crop file, Save writes it, PCX~"
    "imports all pictures from one image.~"
    "Exit or Escape quits without saving.~"
    "~"
    "Click to close this box.";

}  // namespace

int16_t cbgtextstr(int16_t x, int16_t y, const char* string, uint8_t fgclr) {
    for (const char* p = string; *p != '\0' && *p != '@'; ++p) {
        const int16_t g = glyphof(*p);
        if (g >= 0)
            ceclrmtile8x8(uint16_t(x), uint16_t(y), uint16_t(g), fontbase, SCREEN_SEG, fgclr);
        x = int16_t(x + 8);
    }
    return 1;
}

uint8_t getnxtwordlen(const char* string) {
    const char* p = string;
    while (*p != '\0' && !iswordchar(*p))
        ++p;
    uint8_t len = 0;
    for (; iswordchar(*p); ++p)
        len = uint8_t(len + 1);
    return len;
}

int16_t wraptext(int16_t x, int16_t y, int16_t xsize, const char* string) {
    int16_t curx = 0, cury = y;
    const char* p = string;
    while (*p != '\0') {
        const int16_t w = int16_t(8 * getnxtwordlen(p));
        if (curx + 8 + w > xsize) {
            cury = int16_t(cury + 8);
            curx = 0;
        }
        // Every word gets a blank cell before it, at a line's start too.
        tile8x8(uint16_t((x + curx) / 8), uint16_t(cury), 0, fontbase, SCREEN_SEG);
        curx = int16_t(curx + 8);
        while (*p != '\0' && *p != '~' && !iswordchar(*p))
            ++p;
        for (; iswordchar(*p); ++p) {
            ceclrmtile8x8(uint16_t(x + curx), uint16_t(cury), uint16_t(glyphof(*p)), fontbase, SCREEN_SEG, TEXTCOLOR);
            curx = int16_t(curx + 8);
        }
        if (*p == '~') {
            cury = int16_t(cury + 8);
            curx = 0;
            ++p;
        }
    }
    return 1;
}

int16_t gcinvertblk(int16_t xoff, int16_t yoff, int16_t xlen, int16_t ylen) {
    if (xlen <= 0 || ylen <= 0)
        return 0;
    ehrinvert(xoff, yoff, ylen, xlen, SCREEN_SEG);
    return 1;
}

int16_t getfilename(char (&filename)[WORKFILENAME_MAX + 1], const char* desc) {
    killmouse();
    eclpclrblk(BOXCOLOR, PROMPT_X, PROMPT_Y, PROMPT_W, PROMPT_H, SCREEN_SEG);
    cbgtextstr(200, 264, "Enter Filename:", TEXTCOLOR);
    cbgtextstr(200, 272, desc, TEXTCOLOR);
    int len = int(strnlen(filename, WORKFILENAME_MAX));
    filename[len] = '\0';
    // changed[prompt-editing]: the name shown is replaced or edited; a long one scrolls
    bool fresh = len > 0;  // the name shown is not typed over yet
    showinputline(filename, len, true, fresh);
    const keys_wanted_while typing(key_wait::line);
    for (;;) {
        while (!chk_keyboard()) {
        }
        const uint8_t c = uint8_t(get_keyboard() & 0xFF);
        if (c == KEY_ESCAPE)
            return 0;  // the caller repaints the screen
        if (c == KEY_ENTER) {
            // changed[prompt-trims-name]: trailing spaces go; an empty name cancels
            // Trailing spaces never counted in a DOS name.
            while (len > 0 && filename[len - 1] == ' ')
                --len;
            filename[len] = '\0';
            if (len == 0)
                return 0;  // no name names no file: as Escape
            showinputline(filename, len, false, false);
            freemouse();
            return 1;
        }
        if (c == KEY_BACKSPACE) {
            // Also as the first key: the rest of the name stays to be edited.
            if (len > 0)
                --len;
            fresh = false;
        } else if (c == 0) {
            fresh = false;  // a cursor key: go on editing the name shown
        } else if (c >= 32 && c < 127) {
            if (fresh)
                len = 0;
            fresh = false;
            if (len < WORKFILENAME_MAX)
                filename[len++] = char(c);
        } else {
            // changed[prompt-no-control-keys]: a key without a character stores nothing
            continue;  // a control key has no place in a name
        }
        filename[len] = '\0';
        showinputline(filename, len, true, fresh);
    }
}

int16_t aboutbuttonhit(int16_t, int16_t, int16_t, int16_t, int16_t) {
    // The closing press stays queued and is handled where the pointer is,
    // as the old editor did.
    showtextbox([] { wraptext(BOXTEXT_X, BOXTEXT_Y, BOXTEXT_W, abouttext); });
    repaintmainscreen();
    return 1;
}

int16_t exitbuttonhit(int16_t, int16_t, int16_t, int16_t, int16_t) {
    exitstatus = 1;
    return 1;
}

void messagebox(const char* text) {
    // The box waits for a click like About does; say so, since it came unasked.
    const std::string shown = std::string(text) + "\n\nClick to close this box.";
    while (mousebtnstate & 1) {
    }
    // changed[message-box-click]: our boxes take only their own click; what was queued before stays
    const uint16_t mark = eventq_mark();
    showtextbox([&] { drawmessage(shown); });
    // The closing click belongs to the box: nothing under it happens.
    while (mousebtnstate & 1) {
    }
    repaintmainscreen();
    eventq_drop_since(mark);
}

int choicebox(const char* text, const char* keys) {
    while (mousebtnstate & 1) {
    }
    // changed[choice-box-own-answer]: the box takes only its own answer; what was queued before it is handled after it
    // Keys typed before the box came choose nothing (a choice that discards
    // must be made with the box in view): they wait aside, and so do the
    // events queued before it.
    // Only what waits in the buffer: asking the keyboard would be a wait for
    // the next key, which is the box's.
    std::vector<uint16_t> typedahead;
    while (kbd_waiting() > 0)
        typedahead.push_back(get_keyboard());
    const uint16_t mark = eventq_mark();
    killmouse();
    eclpclrblk(BOXCOLOR, BOX_X, BOX_Y, BOX_W, BOX_H, SCREEN_SEG);
    drawmessage(text);
    freemouse();
    const keys_wanted_while answering(key_wait::answer, text, keys);
    const int last = int(std::strlen(keys)) - 1;
    int chosen = -1;
    while (chosen < 0) {
        if (mousebtnstate & 1) {
            chosen = last;
        } else if (chk_keyboard()) {
            const uint8_t c = uint8_t(get_keyboard() & 0xFF);
            const char lower = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
            const char* at = lower != 0 ? std::strchr(keys, lower) : nullptr;
            if (at)
                chosen = int(at - keys);
            else if (c == KEY_ESCAPE)
                chosen = last;
        }
    }
    while (mousebtnstate & 1) {
    }
    repaintmainscreen();
    eventq_drop_since(mark);
    kbd_clear();  // what was typed at the box was for the box
    for (uint16_t code : typedahead)
        kbd_push(code);
    return chosen;
}
