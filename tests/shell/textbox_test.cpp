// The About box and the message box: shown after the opening press is
// released, closed by the next press, the main screen painted again.
#include <string>
#include <vector>

#include "machine/mousedrv.h"
#include "screen/screentext.h"
#include "shellscreen.h"

namespace {

constexpr int BOX_X0 = 184, BOX_Y0 = 128, BOX_X1 = 568, BOX_Y1 = 256;

bool inbox(int x, int y) { return x >= BOX_X0 && x < BOX_X1 && y >= BOX_Y0 && y < BOX_Y1; }

// The conditions of the queued events still to be dispatched; the entries
// a box emptied are stepped past.
std::vector<uint16_t> pending_conditions() {
    std::vector<uint16_t> conditions;
    for (uint16_t slot = eventoutctr; slot != eventcounter.peek(); slot = uint16_t((slot + 1) % EVENTQ_SLOTS))
        if (eventq[slot][0] == 1)
            conditions.push_back(eventq[slot][1]);
    return conditions;
}

class TextBox : public ShellScreen {
protected:
    // What the screen holds before the box: a colour the main screen hardly uses.
    static constexpr uint8_t kBefore = 13;
    std::vector<uint8_t> shown;  // the screen while the box waited
    bool drawnbeforerelease = false;
    int phase = 0;

    void SetUp() override {
        ShellScreen::SetUp();
        fill_screen(kBefore);
        mousecall(0x0000);
        install_mouse();
        eventcounter = 0;
        eventoutctr = 0;
        mousedrv_move_to(600, 440);         // the cursor, away from the box
        mousedrv_button(MOUSE_LEFT, true);  // the press that opened the box ...
        eventoutctr = eventcounter.peek();  // ... taken by the dispatcher
        host.on_window = [this] { step(); };
    }
    void TearDown() override {
        remove_mouse();
        ShellScreen::TearDown();
    }
    // The user: lets go of the button, looks at the box, clicks.
    void step() {
        const bool boxup = pixelat(186, 130) == 12;
        if (phase == 0) {
            drawnbeforerelease = boxup;
            mousedrv_button(MOUSE_LEFT, false);
            phase = 1;
        } else if (phase == 1 && boxup && mouselock == 0) {  // drawn, cursor shown: waiting
            shown = screenpixels();
            mousedrv_button(MOUSE_LEFT, true);
            phase = 2;
        } else if (phase == 2) {
            phase = 3;  // the box reads the press at this window
        } else if (phase == 3) {
            mousedrv_button(MOUSE_LEFT, false);
            phase = 4;
        }
    }
    // Every pixel the box changed lies inside its place (the cursor's
    // corner aside); the rest of the screen was left as it was.
    void expect_inside_the_box() {
        ASSERT_EQ(shown.size(), size_t(640 * 480));
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (!inbox(x, y) && !(x >= 600 && y >= 440)) {
                    ASSERT_EQ(screenat(shown, x, y), kBefore) << x << "," << y;
                }
    }
    // Line n of the box's text while it waited.
    std::string line(int n, int cells = 46) { return textin(shown, 192, 135 + 8 * n, cells); }
};

TEST_F(TextBox, MessageBoxShowsItsTextUntilAClickAndRepaints) {
    // A "~" in a file name is no line break: the name stays on its line (the
    // font has no glyph for it, so its cell stays blank).
    messagebox("Could not save old~1.crp: the disk is full");
    EXPECT_FALSE(drawnbeforerelease) << "the box came up before the button was let go";
    ASSERT_EQ(phase, 4) << "the box returns once the closing click is over";
    expect_inside_the_box();
    EXPECT_EQ(line(0, 44), " Could not save old 1.crp: the disk is full ");
    EXPECT_EQ(line(1, 10), "          ");

    // After the click the main screen is back, over the whole screen.
    const std::vector<uint8_t> after = screenpixels();
    int untouched = 0;
    for (uint8_t c : after)
        untouched += c == kBefore;
    EXPECT_LT(untouched, 640 * 480 / 2);
    EXPECT_EQ(mouselock, 0);
    // The closing click is the box's: nothing of it is left for the main
    // loop to dispatch to what lay under it. The release of the press that
    // opened the box came before the box and is still to be dispatched.
    EXPECT_EQ(pending_conditions(), std::vector<uint16_t>{0x04});
    EXPECT_EQ(mousebtnstate.peek() & 1, 0);
}

// A word wider than the box (a long path) breaks at the box's edge and goes
// on on the next line: every character is shown, in order, inside the box.
TEST_F(TextBox, ALongPathIsShownWholeInsideTheBox) {
    std::string path = "/home/grower";
    while (path.size() < 255)
        path += "/Crops_" + std::to_string(path.size()) + "-v2.d";
    path.resize(255);
    const std::string text = "Could not read " + path + ": Permission denied";
    messagebox(text.c_str());
    ASSERT_EQ(phase, 4);
    expect_inside_the_box();
    std::string all, want;
    for (int n = 0; n < 15; ++n) {
        const std::string l = line(n);
        EXPECT_EQ(l[0], ' ') << "line " << n << " begins with a blank cell";
        all += l;
    }
    const std::string shown = text + "Click to close this box.";
    for (char c : shown)
        if (c != ' ')
            want += c;
    std::string got;
    for (char c : all)
        if (c != ' ')
            got += c;
    EXPECT_EQ(got, want);
}

TEST_F(TextBox, TheAboutTextFitsItsFifteenLines) {
    aboutbuttonhit(312, 424, 48, 24, 39);
    ASSERT_GE(phase, 2);
    expect_inside_the_box();
    // Text only where the fifteen lines of 46 cells are.
    for (int y = BOX_Y0; y < BOX_Y1; ++y)
        for (int x = BOX_X0; x < BOX_X1; ++x)
            if (screenat(shown, x, y) == 0) {
                ASSERT_TRUE(x >= 192 && x < 192 + 368 && y >= 135 && y < 135 + 15 * 8) << x << "," << y;
            }
    const std::string first = line(0);
    EXPECT_EQ(first.substr(0, 8), " vornel ");
    const std::string second = line(1);
    EXPECT_NE(second.find("the vornel developers"), std::string::npos) << second;
    std::string all;
    for (int n = 0; n < 15; ++n)
        all += line(n) + "\n";
    EXPECT_NE(all.find("Escape"), std::string::npos) << all;
    EXPECT_NE(line(14).find_first_not_of(' '), std::string::npos) << "the last line is used";
}

}  // namespace

// A repaint asked for before the shell installed its painter would leave the
// box on the screen; the program stops and says why instead.
TEST(RepaintSeam, WithoutAPainterTheProgramStopsByName) {
    install_mainscreen_painter(nullptr);
    EXPECT_EXIT(repaintmainscreen(), ::testing::ExitedWithCode(70), "no painter of the main screen is installed");
}
