// Replay scripts: the steps a script host feeds the editor, one each time
// the editor waits for input.
//
//   move X Y              pointer to screen pixel (X, Y)
//   press left|right|middle
//   release left|right|middle
//   click X Y             move, press left, release left
//   drag X1 Y1 X2 Y2 [N]  move, press left, N evenly spaced moves (default 8), release left
//   key K                 a character, a key name (Esc Enter Backspace Tab Up Down Left
//                         Right F1..F10) or a raw code 0xSSCC
//   type TEXT             one key per character of the rest of the line
//   burst ... end         the steps between go in at once, in one interrupt window
//   snap FILE.png         the screen as an indexed PNG
//   title FILE            the window's title, as a line of text in FILE
//   close save|discard|cancel   the window's close button, and the answer to
//                         its question should the crop hold unsaved changes
//
// A line whose first word starts with '#' is a comment, and so is the rest
// of any line from a '#' that follows a space, except after `type`, which
// takes the rest of its line as it stands (so '#' can be typed).
#pragma once
#include <cstddef>
#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/mousedrv.h"

struct ScriptAction {
    enum Kind { MOVE, BUTTON, KEY, SNAP, TITLE, CLOSE } kind = MOVE;
    int line = 0;          // where it stands in the script
    int x = 0, y = 0;      // MOVE
    mouse_button button = MOUSE_LEFT;  // BUTTON
    bool down = false;     // BUTTON
    uint16_t code = 0;     // KEY
    std::string file;      // SNAP, TITLE
    close_answer answer = close_answer::cancel;  // CLOSE
};

// What goes in at one wait: one action, or the actions of a burst.
struct ScriptStep {
    std::vector<ScriptAction> actions;
};

struct ScriptError : std::runtime_error {
    int line;
    ScriptError(int line, const std::string& what) : std::runtime_error(what), line(line) {}
};

// Throws ScriptError for the first line that is not a valid step. The
// stream is read as it comes; more than `limit` bytes in all are refused.
constexpr size_t SCRIPT_LIMIT = size_t(64) << 20;
std::vector<ScriptStep> parse_script(std::istream& in, size_t limit = SCRIPT_LIMIT);
std::vector<ScriptStep> parse_script(const std::string& text);
