// The keyboard editors of the name and the two texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "crop/cropscreen.h"
#include "crop/texteditors.h"
#include "screen/screentext.h"
#include "state/croprecord.h"

namespace {

// A key is one 16-bit code, with the scan code in the high byte and the character in the low byte.
// The cursor keys and F1 have a low byte of 0, which is how they differ from typed characters.
constexpr uint16_t UP = 0x4800, DOWN = 0x5000, LEFT = 0x4B00, RIGHT = 0x4D00, F1 = 0x3B00;
constexpr uint16_t ENTER = 0x1C0D, ESC = 0x011B, BACKSPACE = 0x0E08, TAB = 0x0F09;
// The undo keys as the hosts send them (Ctrl+Shift+Z comes as Ctrl+Y).
constexpr uint16_t CTRL_Z = 0x2C1A, CTRL_Y = 0x1519;

// The step through uint8_t keeps a char with its top bit set from sign-extending into the scan
// code byte.
uint16_t ch(char c) { return uint16_t(uint8_t(c)); }

std::vector<uint16_t> repeat(uint16_t key, int n) { return std::vector<uint16_t>(size_t(n), key); }

// The left operand is taken by value and returned, so key lists can be chained with + and the
// originals stay as they were.
std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<uint16_t> chars(const std::string& s) {
    std::vector<uint16_t> v;
    for (char c : s)
        v.push_back(ch(c));
    return v;
}

// Runs an editor to its end inside one call: the keys are queued in pending beforehand, and the
// window hook hands them over while the editor waits. The tests then look at the stored bytes, or
// at the screen as kept before the closing key.
class TextEditor : public CropScreen {
protected:
    std::deque<uint16_t> pending;
    std::vector<uint8_t> beforelastkey;  // the screen while the last key still waits

    // The base fixture is set up first. The dots and the sixteen different letters are known
    // filler, so a byte written where it should not be stands out.
    void SetUp() override {
        CropScreen::SetUp();
        std::memset(worktextdata, '.', sizeof worktextdata);
        std::memcpy(workcropdata.cropname, "ABCDEFGHIJKLMNOP", 16);
        host.on_window = [this] {
            // Keys go in as the editor takes them; the screen is kept just
            // before the last key, so the edit box can be looked at.
            while (!pending.empty() && kbd_waiting() == 0) {
                // The last key closes the editor, so this is the last moment its box is sure to be
                // on the screen. Drawing for the key before may not be finished yet, so tests that
                // look at pixels put ignored keys ahead of the closing one.
                if (pending.size() == 1)
                    beforelastkey = screenpixels();
                kbd_push(pending.front());
                pending.pop_front();
            }
        };
    }
    // The key list must end with ENTER or ESC, since the editor runs until it is told to close.
    // Keys left in pending mean that it returned too early, and donestatus must still be 0 even
    // when Escape closed it.
    void run(hboxhandler editor, const std::vector<uint16_t>& keys) {
        pending.assign(keys.begin(), keys.end());
        editor(0, 0, 0, 0, 0);
        EXPECT_TRUE(pending.empty());
        EXPECT_EQ(donestatus, 0);
    }
    uint8_t shownpixel(int x, int y) const { return screenat(beforelastkey, x, y); }
};

// Cells are counted from the start of worktextdata for both texts, so those of the bureau text
// begin at 128.
struct textcase {
    const char* what;
    std::vector<uint16_t> keys;
    std::vector<std::pair<int, uint8_t>> changed;  // cell of the text, new byte
};

// The cells from `first` on holding s, one character each.
std::vector<std::pair<int, uint8_t>> cellsfrom(int first, const std::string& s) {
    std::vector<std::pair<int, uint8_t>> cells;
    for (char c : s)
        cells.push_back({first++, uint8_t(c)});
    return cells;
}

// Checks the whole buffer, not only the listed cells: a cell that is not in tc.changed must still
// hold the filler dot. This catches an editor that writes into the other text.
void expecttext(const uint8_t* text, size_t size, const textcase& tc) {
    for (size_t i = 0; i < size; ++i) {
        uint8_t want = '.';
        for (const auto& [cell, byte] : tc.changed) {
            if (size_t(cell) == i)
                want = byte;
        }
        EXPECT_EQ(text[i], want) << tc.what << ": cell " << i;
    }
}

TEST_F(TextEditor, BuyTextKeysMoveAndStoreWithinTheGrid) {
    const textcase cases[] = {
        {"Backspace at column 0 blanks the cell and stays",
         repeat(DOWN, 2) + std::vector{BACKSPACE, ENTER},
         {{32, ' '}}},
        {"Backspace never goes to the line above",
         repeat(DOWN, 2) + std::vector{BACKSPACE, ch('Z'), ENTER},
         {{32, 'Z'}}},
        {"Backspace steps back and blanks", chars("ab") + std::vector{BACKSPACE, ENTER}, {{0, 'a'}, {1, ' '}}},
        {"column 15 of line 2 wraps to line 3",
         repeat(DOWN, 2) + repeat(RIGHT, 15) + chars("AB") + std::vector{ENTER},
         {{47, 'A'}, {48, 'B'}}},
        {"the 16th character fills column 15, the 17th starts line 1", chars("abcdefghijklmnopq") + std::vector{ENTER},
         cellsfrom(0, "abcdefghijklmnopq")},
        {"column 15 of line 7 stays on line 7",
         repeat(DOWN, 7) + repeat(RIGHT, 15) + chars("AB") + std::vector{ENTER},
         {{127, 'A'}, {112, 'B'}}},
        {"Right stops at the last column", repeat(RIGHT, 20) + chars("R") + std::vector{ENTER}, {{15, 'R'}}},
        {"Left stops at column 0", std::vector{RIGHT, LEFT, LEFT, ch('L'), ENTER}, {{0, 'L'}}},
        {"Up stops at line 0", std::vector{DOWN, UP, UP, ch('U'), ENTER}, {{0, 'U'}}},
        {"Down stops at line 7", repeat(DOWN, 10) + chars("D") + std::vector{ENTER}, {{112, 'D'}}},
        {"other extended keys are ignored", std::vector{F1, ch('x'), ENTER}, {{0, 'x'}}},
        {"Escape keeps the changes", chars("XY") + std::vector{ESC}, {{0, 'X'}, {1, 'Y'}}},
        {"codes without a glyph are stored",
         std::vector{TAB, ch('{'), ch('~'), uint16_t(0x01FF), ENTER},
         {{0, 0x09}, {1, '{'}, {2, '~'}, {3, 0xFF}}},
        {"Ctrl+Z and Ctrl+Y store nothing and leave the cursor",
         std::vector{ch('a'), CTRL_Z, CTRL_Y, ch('b'), CTRL_Y, CTRL_Z, BACKSPACE, ch('c'), ENTER},
         {{0, 'a'}, {1, 'c'}}},
        {"other control codes are stored", std::vector{uint16_t(0x2E03), uint16_t(0x1F13), ENTER}, {{0, 3}, {1, 0x13}}},
    };
    for (const auto& tc : cases) {
        // Each case starts from plain filler, or the changes of the case before would count as
        // stray writes.
        std::memset(worktextdata, '.', sizeof worktextdata);
        run(editbuytext, tc.keys);
        expecttext(worktextdata, sizeof worktextdata, tc);
    }
}

TEST_F(TextEditor, BureauTextUsesItsWiderGrid) {
    const textcase cases[] = {
        {"column 31 of line 2 wraps to line 3",
         repeat(DOWN, 2) + repeat(RIGHT, 31) + chars("AB") + std::vector{ENTER},
         {{128 + 95, 'A'}, {128 + 96, 'B'}}},
        {"bottom-right goes to the start of line 7",
         repeat(DOWN, 7) + repeat(RIGHT, 40) + chars("AB") + std::vector{ENTER},
         {{383, 'A'}, {128 + 224, 'B'}}},
        {"typing starts at the first cell", chars("hi") + std::vector{ESC}, {{128, 'h'}, {129, 'i'}}},
        {"the 32nd character fills column 31, the 33rd starts line 1",
         chars("abcdefghijklmnopqrstuvwxyzABCDEFG") + std::vector{ENTER},
         cellsfrom(128, "abcdefghijklmnopqrstuvwxyzABCDEFG")},
    };
    for (const auto& tc : cases) {
        std::memset(worktextdata, '.', sizeof worktextdata);
        run(editburotext, tc.keys);
        expecttext(worktextdata, sizeof worktextdata, tc);
    }
}

// Tab, "{" and "~" are kept but have no glyph: their cells stay blank.
TEST_F(TextEditor, CellsWithoutAGlyphShowBlank) {
    // Two ignored keys let the last redraw finish before the screen is kept.
    run(editbuytext, std::vector{TAB, ch('{'), ch('~'), ch('A'), ch('!'), F1, F1, ENTER});
    // Collects the 64 pixels of one cell on the grid's first line, whose top left corner is at
    // 192, 136.
    auto cellcolours = [this](int col) {
        std::vector<uint8_t> c;
        for (int y = 136; y < 144; ++y)
            for (int x = 192 + 8 * col; x < 200 + 8 * col; ++x)
                c.push_back(shownpixel(x, y));
        return c;
    };
    // A blank cell is colour 12 throughout. After five characters the cursor stands in column 5,
    // so its inverted cell does not disturb the columns checked here.
    for (int col : {0, 1, 2})
        EXPECT_EQ(cellcolours(col), std::vector<uint8_t>(64, 12)) << col;
    for (int col : {3, 4}) {
        std::vector<uint8_t> c = cellcolours(col);
        EXPECT_NE(std::count(c.begin(), c.end(), 0), 0) << col;
    }
    // The margin around the grid is box colour.
    EXPECT_EQ(shownpixel(184, 128), 12);
    // The box is 144 by 80 pixels: 16 by 8 cells of 8 pixels, with a margin of 8 on each side.
    // This is its bottom right pixel.
    EXPECT_EQ(shownpixel(184 + 143, 128 + 79), 12);
}

// Each stored line in its own row, each byte in its own column: every cell
// is compared with its byte drawn alone.
TEST_F(TextEditor, EveryCellShowsTheByteStoredForIt) {
    struct gridcase {
        const char* what;
        hboxhandler editor;
        size_t first;
        int columns;
    };
    const gridcase cases[] = {{"buy text", editbuytext, 0, 16}, {"bureau text", editburotext, 128, 32}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        // Lines that differ everywhere, a cell without a glyph here and there.
        for (size_t i = 0; i < sizeof worktextdata; ++i)
            worktextdata[i] = i % 13 == 5 ? ' ' : uint8_t(0x21 + (i * 7) % 90);
        // Two ignored keys let the drawing finish before the screen is kept.
        run(tc.editor, std::vector{F1, F1, ENTER});
        // The reference cells are drawn at the top left of the live screen, so the window is
        // opened to all of it. The editor's picture is already kept in beforelastkey and is not
        // touched by this.
        set_window(0, 0, 639, 479);
        for (int line = 0; line < 8; ++line)
            for (int col = 0; col < tc.columns; ++col) {
                uint8_t byte = worktextdata[tc.first + size_t(line * tc.columns + col)];
                // Clearing first removes the previous glyph, and leaves the cell blank for a byte
                // outside 0x21 to 0x7A. Glyphs are numbered from the space, so 'A' (65) is tile
                // 33.
                eclpclrblk(12, 0, 0, 8, 8, SCREEN_SEG);
                if (byte >= 0x21 && byte <= 0x7A)
                    ceclrmtile8x8(0, 0, uint16_t(byte - 32), fontbase, SCREEN_SEG, 0);
                // The ignored keys did not move the cursor, so it is still on the first cell,
                // which is shown inverted.
                if (line == 0 && col == 0)
                    gcinvertblk(0, 0, 8, 8);  // the cursor
                std::vector<uint8_t> want = rectpixels(0, 0, 8, 8), shown;
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x)
                        shown.push_back(shownpixel(192 + 8 * col + x, 136 + 8 * line + y));
                ASSERT_EQ(shown, want) << "line " << line << ", column " << col;
            }
    }
}

// The name must supply at least 16 bytes, because the test reads exactly that many, beyond a zero
// byte inside it.
struct namecase {
    const char* what;
    std::vector<uint16_t> keys;
    const char* name;  // the 16 bytes afterwards
    int shownlength;   // characters drawn in the name box
};

// Unlike the text grids, the name field has no cursor movement: RIGHT stores its low byte, 0, and
// advances, so the y after it goes to position 2. That y is stored but not shown, because the
// shown name ends at the zero.
TEST_F(TextEditor, TheNameTakesEveryCodeAndWrapsAfter16) {
    const namecase cases[] = {
        {"17 characters put the 17th at position 0", chars("abcdefghijklmnopq") + std::vector{ENTER},
         "qbcdefghijklmnop", 16},
        {"a cursor key stores 0 and the name ends there", std::vector{ch('x'), RIGHT, ch('y'), ENTER},
         "x\0yDEFGHIJKLMNOP", 1},
        {"the at sign ends the shown name", chars("x@") + std::vector{ENTER}, "x@CDEFGHIJKLMNOP", 1},
        {"Backspace at 0 blanks the first", std::vector{BACKSPACE, ENTER}, " BCDEFGHIJKLMNOP", 16},
        {"Backspace steps back", std::vector{ch('q'), ch('r'), BACKSPACE, ESC}, "q CDEFGHIJKLMNOP", 16},
        {"Escape keeps the changes", chars("Oat") + std::vector{ESC}, "OatDEFGHIJKLMNOP", 16},
        {"Ctrl+Z and Ctrl+Y store nothing and do not advance",
         std::vector{CTRL_Z, ch('R'), CTRL_Y, ch('y'), CTRL_Z, CTRL_Y, ch('e'), ENTER}, "RyeDEFGHIJKLMNOP", 16},
        {"Backspace after them steps back over what was typed", std::vector{ch('R'), CTRL_Z, BACKSPACE, ENTER},
         " BCDEFGHIJKLMNOP", 16},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        std::memcpy(workcropdata.cropname, "ABCDEFGHIJKLMNOP", 16);
        std::vector<uint8_t> before = screenpixels();
        run(vornelname, tc.keys);
        // Both strings are built with a length of 16, so bytes after a stored zero are compared
        // too.
        EXPECT_EQ(std::string(workcropdata.cropname, 16), std::string(tc.name, 16));
        // Drawn without a cursor: glyph pixels in colour 0 on colour 12 only.
        for (int cell = 0; cell < 16; ++cell) {
            std::vector<uint8_t> px = rectpixels(248 + 8 * cell, 280, 8, 8);
            bool inked = std::count(px.begin(), px.end(), 0) > 0;
            bool blank = tc.name[cell] == ' ';
            EXPECT_EQ(std::count(px.begin(), px.end(), 0) + std::count(px.begin(), px.end(), 12), 64) << cell;
            // A space has no ink whether it is drawn or not, so it cannot tell where the shown
            // name ends.
            if (!blank) {
                EXPECT_EQ(inked, cell < tc.shownlength) << cell;
            }
        }
        // Only the name box and the name's strip on the title line are drawn.
        std::vector<uint8_t> after = screenpixels();
        // The strips left out are 128 pixels wide (16 characters, x 248 to 375) and 8 high,
        // starting at y 280 and y 45. Every other pixel must match the screen from before the run.
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (x < 248 || x >= 376 || ((y < 280 || y >= 288) && (y < 45 || y >= 53))) {
                    ASSERT_EQ(screenat(after, x, y), screenat(before, x, y)) << x << "," << y;
                }
    }
}

// One call corrects at most one coordinate and returns 1 if it did. The cases fix the order: x too
// large, y too large, x below 0, y below 0. So 16, 8 becomes 15, 8 with y still out of range, and
// -1, 8 becomes -1, 7.
TEST(FixXYRange, CorrectsOneCoordinateInOrder) {
    struct rangecase {
        int16_t x, y, wantx, wanty, changed;
    };
    const rangecase cases[] = {
        {0, 0, 0, 0, 0},  {15, 7, 15, 7, 0}, {16, 3, 15, 3, 1},  {3, 8, 3, 7, 1},     {-1, 3, 0, 3, 1},
        {3, -1, 3, 0, 1}, {16, 8, 15, 8, 1}, {-1, -1, 0, -1, 1}, {16, -1, 15, -1, 1}, {-1, 8, -1, 7, 1},
    };
    for (const auto& tc : cases) {
        // fixxyrange changes its first two arguments in place, so it gets copies and the case
        // keeps its input for the messages.
        int16_t x = tc.x, y = tc.y;
        EXPECT_EQ(fixxyrange(x, y, 15, 7), tc.changed) << tc.x << "," << tc.y;
        EXPECT_EQ(x, tc.wantx) << tc.x << "," << tc.y;
        EXPECT_EQ(y, tc.wanty) << tc.x << "," << tc.y;
    }
}

}  // namespace
