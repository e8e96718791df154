// Screen text: the one-line writer, word wrapping, the inverted text
// cursor and the file-name prompt.
#include <cstring>
#include <string>
#include <vector>

#include "screen/screentext.h"
#include "shellscreen.h"

namespace {

using ScreenText = ShellScreen;

TEST_F(ScreenText, OneLineText) {
    struct Case {
        const char* what;
        const char* text;
        const char* shown;  // eight cells from the start
    } cases[] = {
        // clang-format off
        {"plain", "Wheat", "Wheat   "},
        {"ends at the at sign", "ab@cd", "ab      "},
        {"a tilde is an empty cell", "a~b", "a b     "},
        {"a control character takes its cell", "a\x01" "b", "a b     "},
        {"a code above 127 takes its cell", "a\xC8" "b", "a b     "},
        {"code 127 is blank", "a\x7F" "b", "a b     "},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill_screen(12);
        cbgtextstr(96, 40, c.text, 0);
        EXPECT_EQ(textat(96, 40, 8), c.shown);
    }
    fill_screen(12);
    cbgtextstr(96, 40, "Oat", 15);
    EXPECT_EQ(textat(96, 40, 3, 15), "Oat");
    EXPECT_EQ(textat(96, 40, 3, 0), "   ");
}

TEST_F(ScreenText, OneLineTextKeepsTheBackgroundAndSkipsClippedGlyphs) {
    fill_screen(7);
    wright = 100;  // "c" at 96 would end past the window
    cbgtextstr(80, 100, "abcd", 0);
    wright = scrxres;
    cbgtextstr(112, 100, "e", 0);
    EXPECT_EQ(textat(80, 100, 5), "ab  e");
    // Only the glyph's own pixels change: 'a' is glyph 65, bits 6 and 0.
    EXPECT_EQ(pixelat(80, 100), 7);
    EXPECT_EQ(pixelat(81, 100), 0);
    EXPECT_EQ(pixelat(87, 100), 0);
    EXPECT_EQ(pixelat(81, 101), 7);
}

TEST_F(ScreenText, NextWordLength) {
    struct Case {
        const char* text;
        int len;
    } cases[] = {
        // clang-format off
        {"", 0}, {"    ", 0}, {"~~~", 0}, {"  abc def", 3}, {"~~ab", 2},
        {"ab@cd", 2}, {"\x80" "abcd", 4}, {"x{y", 1}, {"!z", 2}, {"a\x7F", 1},
        // clang-format on
    };
    for (const Case& c : cases)
        EXPECT_EQ(getnxtwordlen(c.text), c.len) << '"' << c.text << '"';
}

struct WrapCase {
    const char* what;
    int xsize;
    const char* text;
    std::vector<std::string> lines;  // from the column's left edge, 12 cells each
};

TEST_F(ScreenText, WordWrapping) {
    const WrapCase cases[] = {
        // clang-format off
        {"three lines; the second word ends at the edge", 80, "abcd efgh ijkl~mnop",
         {" abcd efgh  ", " ijkl       ", " mnop       ", "            "}},
        {"a word of exactly the remaining room stays", 48, "abcde", {" abcde      ", "            "}},
        {"a word too long for any line leaves an empty line", 48, "abcdef",
         {"            ", " abcdef     ", "            "}},
        {"a tilde after a separator, long word next: an empty line", 80, "abcd ~efghijkl",
         {" abcd       ", "            ", " efghijkl   ", "            "}},
        {"a run of separators is one blank cell", 96, "ab   cd@ef{gh\x01ij",
         {" ab cd ef gh", " ij         "}},
        {"two tildes make an empty line", 96, "ab~~cd", {" ab         ", "            ", " cd         "}},
        // clang-format on
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.what);
        fill_screen(12);
        wraptext(64, 200, int16_t(c.xsize), c.text);
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(textat(64, 200 + 8 * int(i), 12), c.lines[i]) << "line " << i;
    }
}

TEST_F(ScreenText, WrappingLeavesTheBackgroundBetweenWords) {
    fill_screen(9);
    wraptext(64, 200, 200, "ab cd");
    const std::vector<uint8_t> px = screenpixels();
    for (int x = 64; x < 72; ++x)  // the blank cell before the first word
        EXPECT_EQ(px[200 * 640 + x], 9) << x;
    EXPECT_EQ(textat(64, 200, 6), " ab cd");
}

TEST_F(ScreenText, InvertBlock) {
    fill_screen(12);
    const std::vector<uint8_t> before = screenpixels();
    struct Case {
        int xlen, ylen;
        int16_t result;
    } nothing[] = {{0, 8, 0}, {8, 0, 0}, {-8, 8, 0}, {8, -1, 0}};
    for (const auto& c : nothing) {
        EXPECT_EQ(gcinvertblk(200, 288, int16_t(c.xlen), int16_t(c.ylen)), c.result);
        EXPECT_EQ(screenpixels(), before);
    }
    EXPECT_NE(gcinvertblk(200, 288, 16, 8), 0);
    EXPECT_EQ(pixelat(200, 288), 3);
    EXPECT_EQ(pixelat(215, 295), 3);
    EXPECT_EQ(pixelat(216, 288), 12);
    EXPECT_EQ(pixelat(200, 296), 12);
    gcinvertblk(200, 288, 16, 8);
    EXPECT_EQ(screenpixels(), before);
}

// ---- the file-name prompt ----

constexpr uint16_t KEY_ESC = 0x011B, KEY_ENTER = 0x1C0D, KEY_BACKSPACE = 0x0E08;

void keys(const std::vector<uint16_t>& codes) {
    for (uint16_t k : codes)
        ASSERT_TRUE(kbd_push(k));
}

void typed(const char* text) {
    for (const char* p = text; *p; ++p)
        ASSERT_TRUE(kbd_push(uint16_t(*p & 0xFF)));
}

constexpr uint16_t KEY_TAB = 0x0F09, KEY_RIGHT = 0x4D00;

// The prompt's buffer, as Load and the PCX import pass it.
struct namebuffer {
    char text[WORKFILENAME_MAX + 1] = {};
    explicit namebuffer(const std::string& start) { std::strncpy(text, start.c_str(), WORKFILENAME_MAX); }
};

constexpr int INPUT_CELLS = 16;  // from x = 200 to the box's right margin

// Runs the prompt on `buffer` with `text` typed and then the keys `then`.
// The key buffer holds 15 keys, so they go in as the prompt polls. Returns
// the prompt's result; all keys must have been taken.
int16_t prompt(TestHost& host, namebuffer& buffer, const std::string& text, const std::vector<uint16_t>& then) {
    std::vector<uint16_t> feed;
    for (char ch : text)
        feed.push_back(uint16_t(ch & 0xFF));
    feed.insert(feed.end(), then.begin(), then.end());
    size_t next = 0;
    host.on_window = [&] {
        while (next < feed.size() && kbd_push(feed[next]))
            ++next;
    };
    const int16_t result = getfilename(buffer.text, "Crop to load");
    host.on_window = nullptr;
    EXPECT_EQ(next, feed.size());
    EXPECT_EQ(kbd_waiting(), 0);
    return result;
}

struct PromptCase {
    const char* what;
    std::string start;  // the buffer before
    std::string text;   // typed first
    std::vector<uint16_t> then;
    int16_t result;
    std::string after;  // the buffer after
};

TEST_F(ScreenText, FileNamePrompt) {
    const std::string path40 = "../data/samples/autumn/early/maize12.crp";
    const PromptCase cases[] = {
        // clang-format off
        {"Enter first keeps the name", "wheat.crp", "", {KEY_ENTER}, 1, "wheat.crp"},
        {"the first key replaces a longer name", "tomato.crp", "oat.crp", {KEY_ENTER}, 1, "oat.crp"},
        {"the first key replaces a shorter name", "oat.crp", "wheat.crp", {KEY_ENTER}, 1, "wheat.crp"},
        {"a 40-character path is kept whole", "wheat.crp", path40, {KEY_ENTER}, 1, path40},
        {"Backspace removes the last character", "", "abc", {KEY_BACKSPACE, 'd', KEY_ENTER}, 1, "abd"},
        {"Backspace first keeps the rest for editing", "wheat.crp", "",
         {KEY_BACKSPACE, KEY_BACKSPACE, KEY_BACKSPACE, 'x', KEY_ENTER}, 1, "wheat.x"},
        {"Backspace on nothing stays at nothing", "", "", {KEY_BACKSPACE, 'a', KEY_ENTER}, 1, "a"},
        {"a cursor key keeps the name for editing", "wheat.crp", "",
         {KEY_RIGHT, KEY_BACKSPACE, KEY_BACKSPACE, KEY_BACKSPACE, 'p', 'c', 'x', KEY_ENTER}, 1, "wheat.pcx"},
        {"trailing spaces are dropped", "", "oat.crp  ", {KEY_ENTER}, 1, "oat.crp"},
        {"inner spaces stay", "", "my crop.crp", {KEY_ENTER}, 1, "my crop.crp"},
        {"an empty name is a cancel", "ab", "", {KEY_BACKSPACE, KEY_BACKSPACE, KEY_ENTER}, 0, ""},
        {"a name of spaces is a cancel", "", "   ", {KEY_ENTER}, 0, ""},
        {"Escape cancels", "wheat.crp", "x", {KEY_ESC}, 0, "x"},
        {"a control key is not stored", "", "a", {KEY_TAB, 'b', KEY_ENTER}, 1, "ab"},
        {"255 characters fit, the 256th is dropped", "", std::string(256, 'n'), {KEY_ENTER}, 1,
         std::string(255, 'n')},
        // clang-format on
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.what);
        kbd_clear();
        namebuffer buffer(c.start);
        EXPECT_EQ(prompt(host, buffer, c.text, c.then), c.result);
        EXPECT_EQ(std::string(buffer.text), c.after);
    }
}

TEST_F(ScreenText, FileNamePromptShowsTheBox) {
    fill_screen(7);
    namebuffer buffer("wheat.crp");
    typed("oat");
    keys({KEY_ENTER});
    ASSERT_EQ(getfilename(buffer.text, "Crop to load"), 1);
    EXPECT_EQ(textat(200, 264, 15), "Enter Filename:");
    EXPECT_EQ(textat(200, 272, 12), "Crop to load");
    EXPECT_EQ(textat(200, 288, INPUT_CELLS), "oat             ");
    EXPECT_EQ(pixelat(192, 256), 12);
    EXPECT_EQ(pixelat(335, 327), 12);
    EXPECT_EQ(pixelat(336, 327), 7);
    EXPECT_EQ(pixelat(191, 256), 7);
}

// Before the first key the name is shown inverted, the cursor cell after it:
// typing replaces it.
TEST_F(ScreenText, FileNamePromptShowsTheNameToBeReplaced) {
    namebuffer buffer("wheat.crp");
    keys({KEY_ESC});
    ASSERT_EQ(getfilename(buffer.text, ""), 0);
    EXPECT_EQ(textat(200, 288, 9, 15), "wheat.crp");  // text 0 inverted is 15
    for (int cell = 0; cell <= 9; ++cell)
        EXPECT_EQ(pixelat(200 + 8 * cell + 7, 295), 3) << cell;  // background 12 inverted
    EXPECT_EQ(pixelat(200 + 8 * 10, 295), 12);
}

TEST_F(ScreenText, FileNamePromptCursorFollowsTheEnd) {
    namebuffer buffer("wheat.crp");
    typed("oa");
    keys({KEY_BACKSPACE, 't', KEY_ESC});
    ASSERT_EQ(getfilename(buffer.text, ""), 0);
    EXPECT_EQ(textat(200, 288, 4), "ot  ");
    EXPECT_EQ(pixelat(216, 289), 3);  // the cursor on cell 2
    EXPECT_EQ(pixelat(208, 289), 12);
    EXPECT_EQ(pixelat(224, 289), 12);
}

// A name longer than the line scrolls: its last characters and the cursor
// cell are in view, and nothing is drawn outside the box.
TEST_F(ScreenText, FileNamePromptScrollsALongName) {
    struct Case {
        const char* what;
        std::string start, text;
        uint16_t last;
        std::string shown;  // the line's first 15 cells
        bool cursor;        // inverted 16th cell
    } cases[] = {
        {"typing", "", "../crops/autumn/maize.crp", KEY_ESC, "utumn/maize.crp", true},
        {"typed and confirmed", "", "../crops/autumn/maize.crp", KEY_ENTER, "utumn/maize.crp", false},
        {"a long name shown at the start", "../crops/autumn/winterwheat.crp", "", KEY_ENTER, "winterwheat.crp", false},
        {"fifteen characters need no scrolling", "", "abcdefghijklmno", KEY_ESC, "abcdefghijklmno", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill_screen(7);
        kbd_clear();
        namebuffer buffer(c.start);
        prompt(host, buffer, c.text, {c.last});
        EXPECT_EQ(textat(200, 288, INPUT_CELLS - 1), c.shown);
        EXPECT_EQ(pixelat(200 + 8 * (INPUT_CELLS - 1), 289), c.cursor ? 3 : 12) << "the cursor cell";
        for (int y = 288; y < 296; ++y)
            for (int x = 328; x < 640; ++x)
                ASSERT_EQ(pixelat(x, y), x < 336 ? 12 : 7) << x << "," << y;
    }
}

// The line is cleared whole before it is drawn again, so no old character
// or cursor cell stays behind when the name gets shorter.
TEST_F(ScreenText, FileNamePromptLeavesNothingBehind) {
    namebuffer buffer("");
    ASSERT_EQ(prompt(host, buffer, "abcdefghijklmnopq", {KEY_BACKSPACE, KEY_BACKSPACE, KEY_BACKSPACE, KEY_ENTER}), 1);
    EXPECT_STREQ(buffer.text, "abcdefghijklmn");
    EXPECT_EQ(textat(200, 288, INPUT_CELLS), "abcdefghijklmn  ");
    for (int y = 288; y < 296; ++y)
        for (int x = 200; x < 328; ++x)
            EXPECT_NE(pixelat(x, y), 3) << x << "," << y;
}

}  // namespace
