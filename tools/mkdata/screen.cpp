// A screen layout: one drawing command per line, drawn in order onto the
// machine's display through the editor's own video library, then taken out
// of display memory as the screen chunks the editor loads.
//
//   clear C                        the whole screen in colour C
//   fill X Y W H C                 a rectangle
//   frame X Y W H C                a one-pixel outline on the rectangle's edge
//   bevel X Y W H LIGHT DARK       a raised edge: top and left light, bottom and right dark
//   hline X Y LEN C / vline X Y LEN C
//   point X Y C
//   dither X Y W H C1 C2           a checkerboard of two colours
//   disc CX CY R C                 a filled circle
//   poly C X1 Y1 X2 Y2 ...         a filled polygon
//   text X Y C "..."               8x8 font, X any pixel
//   ctext CX Y C "..."             centred on CX
//   bigtext X Y S C "..."          the font at S times its size; cbigtext CX Y S C "..."
//   pixelart X Y S                 rows of hex digits ('.' leaves the pixel) up to "end"
//   around N C                     an outline one pixel outside hot box N
//   paint N C                      hot box N's rectangle in colour C
//   button N "line|line"           hot box N as a raised button face with its label
//   label N above|below|left|right C "..."   text beside hot box N, 3 pixels off it
//   (wherever a quoted text goes, @N stands for the label the program gives hot box N)
//   palettebox N                   colour k as the 24x24 square k of hot box N (8 x 2)
//   keepclear hotboxes             from here on, text on a control the program paints is an error
//   keepclear X Y W H "what"       the same for a place the program paints that is no hot box
#include <algorithm>
#include <cstring>

#include "cropdata/controllabels.h"
#include "cropdata/hotboxgeometry.h"
#include "machine/vga.h"
#include "mkdata.h"
#include "video/ega.h"

namespace {

// Controls whose face is part of the screen picture: the program never draws
// on them, so their labels may sit inside.
bool is_button_face(int16_t type) {
    switch (type) {
    case 2:
    case 5:
    case 6:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 19:
    case 20:
    case 21: return true;
    default: return false;
    }
}

struct box_rect {
    int x, y, w, h;
    std::string what;
    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

class screen_painter {
public:
    screen_painter(const source_file& src, const byte_list& font) : src_(src), font_(font) {}
    void run();

private:
    const source_file& src_;
    const byte_list& font_;
    std::vector<box_rect> keepclear_;
    int line_ = 0;

    long num(const word_list& w, size_t i, long lo, long hi, const char* what) const {
        if (i >= w.size())
            src_.fail(line_, std::string("missing ") + what);
        return parse_number(src_, line_, w[i], lo, hi, what);
    }
    long coord(const word_list& w, size_t i, const char* what) const { return num(w, i, -640, 1280, what); }
    uint8_t colour(const word_list& w, size_t i) const { return static_cast<uint8_t>(num(w, i, 0, 15, "colour")); }
    // A quoted text, or @N: the label the program gives hot box N.
    std::string str(const word_list& w, size_t i) const {
        if (i < w.size() && !w.quoted[i] && w[i].size() > 1 && w[i][0] == '@') {
            const char* label = control_label(
                static_cast<int16_t>(parse_number(src_, line_, w[i].substr(1), 0, NUM_HOTBOXES - 1, "hot box number")));
            if (label == nullptr)
                src_.fail(line_, "hot box " + w[i].substr(1) + " has no label of its own");
            return label;
        }
        if (i >= w.size() || !w.quoted[i])
            src_.fail(line_, "missing a quoted text (or @N, the label of hot box N)");
        return w[i];
    }
    const hotbox_geometry& hotbox(const word_list& w, size_t i) const {
        int n = static_cast<int>(num(w, i, 0, NUM_HOTBOXES - 1, "hot box number"));
        return HOTBOX_PLACES[n];
    }
    void arity(const word_list& w, size_t n) const {
        if (w.size() != n)
            src_.fail(line_, "\"" + w[0] + "\" takes " + std::to_string(n - 1) + " values");
    }

    void fill(int x, int y, int w, int h, uint8_t c) {
        for (int r = y; r < y + h; ++r)
            if (r >= 0 && r < 480)
                enewhline(static_cast<int16_t>(x), static_cast<int16_t>(x + w), static_cast<int16_t>(r), c);
    }
    void frame(int x, int y, int w, int h, uint8_t c) {
        fill(x, y, w, 1, c);
        fill(x, y + h - 1, w, 1, c);
        fill(x, y, 1, h, c);
        fill(x + w - 1, y, 1, h, c);
    }
    void point(int x, int y, uint8_t c) {
        if (x >= 0 && x < 640 && y >= 0 && y < 480)
            setpoint(static_cast<int16_t>(x), static_cast<int16_t>(y), c);
    }
    void check_clear(int x, int y) const {
        for (const box_rect& r : keepclear_)
            if (r.contains(x, y))
                src_.fail(line_, "this text reaches into " + r.what + " at (" + std::to_string(x) + ", " +
                                     std::to_string(y) + "), which the program paints over");
    }
    void glyphs(int x, int y, int scale, uint8_t c, const std::string& s) {
        for (size_t k = 0; k < s.size(); ++k) {
            int code = static_cast<unsigned char>(s[k]);
            if (code < 32 || code > 125)
                src_.fail(line_, "the font has no glyph for this character");
            const uint8_t* g = &font_[static_cast<size_t>(GLYPH_BYTES * (code - 32))];
            int gx = x + 8 * scale * static_cast<int>(k);
            for (int r = 0; r < 8; ++r)
                for (int b = 0; b < 8; ++b)
                    if (g[r] & (0x80 >> b))
                        for (int sy = 0; sy < scale; ++sy)
                            for (int sx = 0; sx < scale; ++sx)
                                check_clear(gx + b * scale + sx, y + r * scale + sy);
            if (scale == 1 && gx % 8 == 0) {
                // The program's own way of writing text.
                ceclrmtile8x8(static_cast<uint16_t>(gx), static_cast<uint16_t>(y), static_cast<uint16_t>(code - 32),
                              font_.data(), SCREEN_SEG, c);
                continue;
            }
            for (int r = 0; r < 8; ++r)
                for (int b = 0; b < 8; ++b)
                    if (g[r] & (0x80 >> b))
                        fill(gx + b * scale, y + r * scale, scale, scale, c);
        }
    }
    void text_lines(int cx, int cy, uint8_t c, const std::string& s) {
        // Lines split at '|', centred on (cx, cy).
        std::vector<std::string> lines;
        size_t b = 0;
        for (size_t e; (e = s.find('|', b)) != std::string::npos; b = e + 1)
            lines.push_back(s.substr(b, e - b));
        lines.push_back(s.substr(b));
        int top = cy - 5 * static_cast<int>(lines.size()) + 1;
        for (size_t k = 0; k < lines.size(); ++k)
            glyphs(cx - 4 * static_cast<int>(lines[k].size()), top + 10 * static_cast<int>(k), 1, c, lines[k]);
    }
    void poly(uint8_t c, const std::vector<int>& xs, const std::vector<int>& ys) {
        int ymin = *std::min_element(ys.begin(), ys.end()), ymax = *std::max_element(ys.begin(), ys.end());
        size_t n = xs.size();
        for (int y = std::max(ymin, 0); y <= std::min(ymax, 479); ++y) {
            std::vector<double> cuts;
            double fy = y + 0.5;
            for (size_t k = 0; k < n; ++k) {
                double x1 = xs[k], y1 = ys[k], x2 = xs[(k + 1) % n], y2 = ys[(k + 1) % n];
                if ((y1 <= fy && y2 > fy) || (y2 <= fy && y1 > fy))
                    cuts.push_back(x1 + (fy - y1) * (x2 - x1) / (y2 - y1));
            }
            std::sort(cuts.begin(), cuts.end());
            for (size_t k = 0; k + 1 < cuts.size(); k += 2) {
                int a = static_cast<int>(cuts[k] + 0.5), e = static_cast<int>(cuts[k + 1] + 0.5);
                fill(a, y, e - a, 1, c);
            }
        }
    }
    void pixelart(int x, int y, int scale, size_t* at);
    void command(const word_list& w, size_t* at);

    using screen_command = void (screen_painter::*)(const word_list& w, size_t* at);
    struct command_entry {
        const char* name;
        screen_command run;
    };
    static const command_entry commands[];
    void cmd_clear(const word_list& w, size_t* at);
    void cmd_box(const word_list& w, size_t* at);
    void cmd_bevel(const word_list& w, size_t* at);
    void cmd_line(const word_list& w, size_t* at);
    void cmd_point(const word_list& w, size_t* at);
    void cmd_disc(const word_list& w, size_t* at);
    void cmd_poly(const word_list& w, size_t* at);
    void cmd_text(const word_list& w, size_t* at);
    void cmd_bigtext(const word_list& w, size_t* at);
    void cmd_pixelart(const word_list& w, size_t* at);
    void cmd_boxface(const word_list& w, size_t* at);
    void cmd_button(const word_list& w, size_t* at);
    void cmd_label(const word_list& w, size_t* at);
    void cmd_palettebox(const word_list& w, size_t* at);
    void cmd_keepclear(const word_list& w, size_t* at);
};

void screen_painter::pixelart(int x, int y, int scale, size_t* at) {
    int width = -1, row = 0;
    for (;; ++*at) {
        if (*at >= src_.lines.size())
            src_.fail(line_, "pixelart needs an \"end\" line");
        const source_line& l = src_.lines[*at];
        std::string body = strip_comment(l.text);
        if (body.empty())
            continue;
        if (body == "end")
            break;
        if (width < 0)
            width = static_cast<int>(body.size());
        std::vector<uint8_t> px = parse_hex_row(src_, l, width, 16);
        for (int k = 0; k < width; ++k)
            if (px[k] < 16)
                fill(x + k * scale, y + row * scale, scale, scale, px[k]);
        ++row;
    }
}

// The commands of a layout, by name, each with the routine that draws it.
const screen_painter::command_entry screen_painter::commands[] = {
    {"clear", &screen_painter::cmd_clear},         {"fill", &screen_painter::cmd_box},
    {"frame", &screen_painter::cmd_box},           {"dither", &screen_painter::cmd_box},
    {"bevel", &screen_painter::cmd_bevel},         {"hline", &screen_painter::cmd_line},
    {"vline", &screen_painter::cmd_line},          {"point", &screen_painter::cmd_point},
    {"disc", &screen_painter::cmd_disc},           {"poly", &screen_painter::cmd_poly},
    {"text", &screen_painter::cmd_text},           {"ctext", &screen_painter::cmd_text},
    {"bigtext", &screen_painter::cmd_bigtext},     {"cbigtext", &screen_painter::cmd_bigtext},
    {"pixelart", &screen_painter::cmd_pixelart},   {"around", &screen_painter::cmd_boxface},
    {"paint", &screen_painter::cmd_boxface},       {"button", &screen_painter::cmd_button},
    {"label", &screen_painter::cmd_label},         {"palettebox", &screen_painter::cmd_palettebox},
    {"keepclear", &screen_painter::cmd_keepclear},
};

void screen_painter::command(const word_list& w, size_t* at) {
    for (const command_entry& c : commands)
        if (w[0] == c.name) {
            (this->*c.run)(w, at);
            return;
        }
    src_.fail(line_, "unknown command \"" + w[0] + "\"");
}

void screen_painter::cmd_clear(const word_list& w, size_t*) {
    arity(w, 2);
    fill(0, 0, 640, 480, colour(w, 1));
}

// fill, frame and dither: x y width height and their colours.
void screen_painter::cmd_box(const word_list& w, size_t*) {
    const std::string& op = w[0];
    arity(w, op == "dither" ? 7 : 6);
    int x = coord(w, 1, "x"), y = coord(w, 2, "y"), ww = num(w, 3, 0, 640, "width"), h = num(w, 4, 0, 480, "height");
    if (op == "fill")
        fill(x, y, ww, h, colour(w, 5));
    else if (op == "frame")
        frame(x, y, ww, h, colour(w, 5));
    else {
        uint8_t c1 = colour(w, 5), c2 = colour(w, 6);
        for (int r = 0; r < h; ++r)
            for (int k = 0; k < ww; ++k)
                point(x + k, y + r, ((k + r) & 1) ? c2 : c1);
    }
}

void screen_painter::cmd_bevel(const word_list& w, size_t*) {
    arity(w, 7);
    int x = coord(w, 1, "x"), y = coord(w, 2, "y"), ww = num(w, 3, 1, 640, "width"), h = num(w, 4, 1, 480, "height");
    uint8_t light = colour(w, 5), dark = colour(w, 6);
    fill(x, y, ww, 1, light);
    fill(x, y, 1, h, light);
    fill(x, y + h - 1, ww, 1, dark);
    fill(x + ww - 1, y, 1, h, dark);
}

void screen_painter::cmd_line(const word_list& w, size_t*) {
    arity(w, 5);
    int x = coord(w, 1, "x"), y = coord(w, 2, "y"), len = num(w, 3, 0, 640, "length");
    if (w[0] == "hline")
        fill(x, y, len, 1, colour(w, 4));
    else
        fill(x, y, 1, len, colour(w, 4));
}

void screen_painter::cmd_point(const word_list& w, size_t*) {
    arity(w, 4);
    point(coord(w, 1, "x"), coord(w, 2, "y"), colour(w, 3));
}

void screen_painter::cmd_disc(const word_list& w, size_t*) {
    arity(w, 5);
    int cx = coord(w, 1, "x"), cy = coord(w, 2, "y"), r = num(w, 3, 0, 640, "radius");
    uint8_t c = colour(w, 4);
    for (int dy = -r; dy <= r; ++dy) {
        int dx = 0;
        while ((dx + 1) * (dx + 1) + dy * dy <= r * r)
            ++dx;
        fill(cx - dx, cy + dy, 2 * dx + 1, 1, c);
    }
}

void screen_painter::cmd_poly(const word_list& w, size_t*) {
    if (w.size() < 8 || (w.size() - 2) % 2)
        src_.fail(line_, "poly takes a colour and three or more x y corners");
    std::vector<int> xs, ys;
    for (size_t k = 2; k < w.size(); k += 2) {
        xs.push_back(coord(w, k, "x"));
        ys.push_back(coord(w, k + 1, "y"));
    }
    poly(colour(w, 1), xs, ys);
}

void screen_painter::cmd_text(const word_list& w, size_t*) {
    arity(w, 5);
    const std::string s = str(w, 4);
    int x = coord(w, 1, "x");
    if (w[0] == "ctext")
        x -= 4 * static_cast<int>(s.size());
    glyphs(x, coord(w, 2, "y"), 1, colour(w, 3), s);
}

void screen_painter::cmd_bigtext(const word_list& w, size_t*) {
    arity(w, 6);
    const std::string s = str(w, 5);
    int scale = num(w, 3, 1, 16, "scale");
    int x = coord(w, 1, "x");
    if (w[0] == "cbigtext")
        x -= 4 * scale * static_cast<int>(s.size());
    glyphs(x, coord(w, 2, "y"), scale, colour(w, 4), s);
}

void screen_painter::cmd_pixelart(const word_list& w, size_t* at) {
    arity(w, 4);
    int x = coord(w, 1, "x"), y = coord(w, 2, "y"), s = num(w, 3, 1, 16, "scale");
    ++*at;
    pixelart(x, y, s, at);
}

// around and paint: a frame round a hot box, or the box filled.
void screen_painter::cmd_boxface(const word_list& w, size_t*) {
    arity(w, 3);
    const hotbox_geometry& hb = hotbox(w, 1);
    if (w[0] == "around")
        frame(hb.xloc - 1, hb.yloc - 1, hb.xsize + 2, hb.ysize + 2, colour(w, 2));
    else
        fill(hb.xloc, hb.yloc, hb.xsize, hb.ysize, colour(w, 2));
}

void screen_painter::cmd_button(const word_list& w, size_t*) {
    arity(w, 3);
    const hotbox_geometry& hb = hotbox(w, 1);
    if (!is_button_face(hb.type))
        src_.fail(line_, "hot box " + w[1] + " is painted by the program; it cannot be a button face");
    fill(hb.xloc, hb.yloc, hb.xsize, hb.ysize, 12);
    frame(hb.xloc, hb.yloc, hb.xsize, hb.ysize, 0);
    fill(hb.xloc + 1, hb.yloc + 1, hb.xsize - 2, 1, 15);
    fill(hb.xloc + 1, hb.yloc + 1, 1, hb.ysize - 2, 15);
    fill(hb.xloc + 1, hb.yloc + hb.ysize - 2, hb.xsize - 2, 1, 8);
    fill(hb.xloc + hb.xsize - 2, hb.yloc + 1, 1, hb.ysize - 2, 8);
    text_lines(hb.xloc + hb.xsize / 2, hb.yloc + hb.ysize / 2, 0, str(w, 2));
}

void screen_painter::cmd_label(const word_list& w, size_t*) {
    arity(w, 5);
    const hotbox_geometry& hb = hotbox(w, 1);
    const std::string& side = w[2];
    const std::string s = str(w, 4);
    int len = 8 * static_cast<int>(s.size()), x, y;
    if (side == "above") {
        x = hb.xloc;
        y = hb.yloc - 11;
    } else if (side == "below") {
        x = hb.xloc;
        y = hb.yloc + hb.ysize + 3;
    } else if (side == "left") {
        x = hb.xloc - 4 - len;
        y = hb.yloc + hb.ysize / 2 - 4;
    } else if (side == "right") {
        x = hb.xloc + hb.xsize + 4;
        y = hb.yloc + hb.ysize / 2 - 4;
    } else
        src_.fail(line_, "a label goes above, below, left or right of its hot box");
    glyphs(x, y, 1, colour(w, 3), s);
}

void screen_painter::cmd_palettebox(const word_list& w, size_t*) {
    arity(w, 2);
    const hotbox_geometry& hb = hotbox(w, 1);
    for (int k = 0; k < 16; ++k)
        fill(hb.xloc + 24 * (k % 8), hb.yloc + 24 * (k / 8), 24, 24, static_cast<uint8_t>(k));
}

void screen_painter::cmd_keepclear(const word_list& w, size_t*) {
    if (w.size() == 2 && w[1] == "hotboxes") {
        for (int n = 0; n < NUM_HOTBOXES; ++n) {
            const hotbox_geometry& hb = HOTBOX_PLACES[n];
            if (!is_button_face(hb.type))
                keepclear_.push_back({hb.xloc, hb.yloc, hb.xsize, hb.ysize, "hot box " + std::to_string(n)});
        }
    } else {
        arity(w, 6);
        keepclear_.push_back({static_cast<int>(coord(w, 1, "x")), static_cast<int>(coord(w, 2, "y")),
                              static_cast<int>(num(w, 3, 0, 640, "width")),
                              static_cast<int>(num(w, 4, 0, 480, "height")), str(w, 5)});
    }
}

void screen_painter::run() {
    for (size_t i = 0; i < src_.lines.size(); ++i) {
        const source_line& l = src_.lines[i];
        std::string body = strip_comment(l.text);
        if (body.empty())
            continue;
        line_ = l.number;
        command(split_words(src_, l, body), &i);
    }
}

}  // namespace

byte_list build_screen(const source_file& src, const byte_list& font, const byte_list& palette) {
    // The machine as the editor sets it up before it shows a screen.
    setvidmode(0x12);
    initvideovars();
    setpalette(palette.data());
    wleft = 0;
    wtop = 0;
    wright = scrxres;
    wbottom = scryres;

    screen_painter(src, font).run();

    byte_list chunks(static_cast<size_t>(SCREEN_CHUNKS * CHUNK_BYTES));
    for (int y = 0; y < 480; ++y)
        for (int p = 0; p < 4; ++p)
            std::memcpy(&chunks[static_cast<size_t>(y * 320 + p * 80)], &vga.planes[p][y * 80], 80);
    return chunks;
}
