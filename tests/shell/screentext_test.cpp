// Screen text: the one-line writer, word wrapping, the inverted text
// cursor and the file-name prompt.
#include <string>
#include <vector>

#include "shell/screentext.h"
#include "shellscreen.h"

namespace {

using ScreenText = ShellScreen;

TEST_F(ScreenText, OneLineText) {
    struct Case {
        const char* what;
        const char* text;
        const char* shown;  // eight cells from the start
    } cases[] = {
        {"plain", "Wheat", "Wheat   "},
        {"ends at the at sign", "ab@cd", "ab      "},
        {"a tilde is an empty cell", "a~b", "a b     "},
        {"a control character takes its cell", "a\x01" "b", "a b     "},
        {"a code above 127 takes its cell", "a\xC8" "b", "a b     "},
        {"code 127 is blank", "a\x7F" "b", "a b     "},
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
        {"", 0}, {"    ", 0}, {"~~~", 0}, {"  abc def", 3}, {"~~ab", 2},
        {"ab@cd", 2}, {"\x80" "abcd", 4}, {"x{y", 1}, {"!z", 2}, {"a\x7F", 1},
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

struct PromptCase {
    const char* what;
    const char* start;   // the buffer before
    const char* text;    // typed first
    std::vector<uint16_t> then;
    int16_t result;
    const char* after;   // the buffer after
};

TEST_F(ScreenText, FileNamePrompt) {
    const PromptCase cases[] = {
        {"Enter first keeps the name", "wheat.crp", "", {KEY_ENTER}, 1, "wheat.crp"},
        {"typing overwrites from the start", "wheat.crp", "oat", {KEY_ENTER}, 1, "oatat.crp"},
        {"Backspace at the start makes a space", "wheat.crp", "", {KEY_BACKSPACE, KEY_ENTER}, 1, " heat.crp"},
        {"Backspace steps back and blanks", "", "ab", {KEY_BACKSPACE, 'c', KEY_ENTER}, 1, "ac"},
        {"the fourteenth key goes to position 0", "", "abcdefghijklmn", {KEY_ENTER}, 1, "nbcdefghijklm"},
        {"Escape cancels and keeps what was typed", "wheat.crp", "x", {KEY_ESC}, 0, "xheat.crp"},
        {"an extended key ends the name", "wheat.crp", "ab", {0x4800, KEY_ENTER}, 1, "ab"},
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.what);
        kbd_clear();
        char buffer[16] = {};
        std::strcpy(buffer, c.start);
        typed(c.text);
        keys(c.then);
        EXPECT_EQ(getfilename(buffer, "Crop to load"), c.result);
        EXPECT_STREQ(buffer, c.after);
        EXPECT_EQ(kbd_waiting(), 0);
    }
}

TEST_F(ScreenText, FileNamePromptShowsTheBox) {
    fill_screen(7);
    char buffer[16] = "wheat.crp";
    typed("oat");
    keys({KEY_ENTER});
    ASSERT_EQ(getfilename(buffer, "Crop to load"), 1);
    EXPECT_EQ(textat(200, 264, 15), "Enter Filename:");
    EXPECT_EQ(textat(200, 272, 12), "Crop to load");
    EXPECT_EQ(textat(200, 288, 13), "oatat.crp    ");
    EXPECT_EQ(pixelat(192, 256), 12);
    EXPECT_EQ(pixelat(335, 327), 12);
    EXPECT_EQ(pixelat(336, 327), 7);
    EXPECT_EQ(pixelat(191, 256), 7);
}

// Load edits the current file name, which may be a long path: it is shown
// as far as the box reaches and kept whole.
TEST_F(ScreenText, FileNamePromptShowsALongPathOnlyInsideTheBox) {
    fill_screen(7);
    char buffer[64] = "../crops/autumn/winterwheat.crp";
    keys({KEY_ENTER});
    ASSERT_EQ(getfilename(buffer, ""), 1);
    EXPECT_STREQ(buffer, "../crops/autumn/winterwheat.crp");
    EXPECT_EQ(textat(200, 288, 17), "../crops/autumn/w");
    for (int y = 288; y < 296; ++y)
        for (int x = 336; x < 640; ++x)
            ASSERT_EQ(pixelat(x, y), 7) << x << "," << y;
}

TEST_F(ScreenText, FileNamePromptCursorFollowsThePosition) {
    char buffer[16] = "wheat.crp";
    typed("oa");
    keys({KEY_ESC});
    ASSERT_EQ(getfilename(buffer, ""), 0);
    // Escape leaves the box as it was: the text cursor on position 2.
    EXPECT_EQ(pixelat(216, 289), 3);  // an inverted background pixel
    EXPECT_EQ(pixelat(208, 289), 12);
}

// The input line is cleared over all thirteen positions before it is
// written again, so nothing of the text cursor stays in the last cell.
TEST_F(ScreenText, FileNamePromptClearsTheThirteenthCell) {
    char buffer[16] = {};
    typed("abcdefghijklm");  // the cursor was on cell 12 before the 13th key
    keys({KEY_ENTER});
    ASSERT_EQ(getfilename(buffer, ""), 1);
    EXPECT_EQ(textat(200, 288, 13), "abcdefghijklm");
    for (int y = 288; y < 296; ++y)
        for (int x = 296; x < 304; ++x)
            EXPECT_NE(pixelat(x, y), 3) << x << "," << y;
}

}  // namespace
