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
//   sleep MS              MS milliseconds of real time pass while the editor waits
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
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "machine/host.h"
#include "machine/mousedrv.h"

struct script_action {
    enum kinds { MOVE, BUTTON, KEY, SNAP, TITLE, CLOSE, SLEEP } kind = MOVE;
    int line = 0;                                // where it stands in the script
    int ms = 0;                                  // SLEEP
    int x = 0, y = 0;                            // MOVE
    mouse_button button = MOUSE_LEFT;            // BUTTON
    bool down = false;                           // BUTTON
    uint16_t code = 0;                           // KEY
    std::string file;                            // SNAP, TITLE
    close_answer answer = close_answer::cancel;  // CLOSE
};

struct script_error : std::runtime_error {
    int line;
    script_error(int line, const std::string& what) : std::runtime_error(what), line(line) {}
};

// One line of a script, read: what it does and with what. Its actions are
// made from it one by one (line_action).
struct script_line {
    enum kinds {
        NONE,
        BURST,
        END,
        MOVE,
        PRESS,
        RELEASE,
        CLICK,
        DRAG,
        KEY,
        TYPE,
        SNAP,
        TITLE,
        CLOSE,
        SLEEP
    } kind = NONE;
    int line = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, moves = 0;  // MOVE, CLICK: x1 y1; DRAG: all; SLEEP: x1 ms
    mouse_button button = MOUSE_LEFT;               // PRESS, RELEASE
    uint16_t code = 0;                              // KEY
    std::string text;                               // TYPE: the keys' characters; SNAP, TITLE: the file
    close_answer answer = close_answer::cancel;     // CLOSE
    size_t actions = 0;                             // how many it makes
};
// Throws script_error when the line is not a valid step.
script_line parse_line(int line, const std::string& raw);
// Action k (below line.actions) of the line.
script_action line_action(const script_line& line, size_t k);

// changed[replay-steps-lazy]: a script checked whole, kept as its text
// (comments dropped), whose steps are made as they are asked for: a line's
// actions (a drag's thousands of moves) are never stored. Running, a script
// takes at most its own length in memory, and a fixed amount besides,
// whatever its steps expand to; while it is read and checked, about twice
// that (the text as it grows, the line at hand). The length is bounded by
// the limit of parse_script.
// The lines of a script as they come from a stream: a script may be a pipe,
// and a line need not end. More than `limit` bytes in all are refused.
class script_lines {
public:
    script_lines(std::istream& in, size_t limit) : in_(in), limit_(limit) {}
    // The next line (without its '\r\n'); false at the end. Throws
    // script_error past the limit or when the stream fails.
    bool next(std::string& out);
    int line() const { return line_; }

private:
    std::istream& in_;
    size_t limit_;
    size_t total_ = 0;
    std::string pending_;
    size_t searched_ = 0;  // of pending_, known to hold no line end
    bool ended_ = false;
    int line_ = 0;
};

class replay_script {
public:
    replay_script() = default;
    replay_script(std::string text, uint64_t steps) : text_(std::move(text)), steps_(steps) {}
    // changed[replay-over-time]: a script from a pipe runs as it comes
    // A script whose lines are read only when its next step is asked for:
    // what the lines say is checked then, and a fault ends the run there
    // (next_step throws script_error). steps_total() counts what came so far.
    explicit replay_script(std::shared_ptr<script_lines> lines) : lines_(std::move(lines)) {}

    // Hands each action of the next step (one action, or a burst's) to
    // `each`, in order; false when no step is left.
    template <typename Each>
    bool next_step(Each&& each);

    // How many steps the script has in all (one read as it runs: so far).
    uint64_t steps_total() const { return lines_ ? steps_streamed_ : steps_; }

private:
    // The next line that is a step, or false at the end.
    bool next_line();

    std::string text_;
    std::shared_ptr<script_lines> lines_;  // where the lines come from, when not from text_
    uint64_t steps_ = 0;
    size_t at_ = 0;  // where the next line starts
    int line_ = 0;   // its number - 1
    script_line current_;
    size_t next_action_ = 0;  // of current_, when not in a burst
    uint64_t steps_streamed_ = 0;
};

// Throws script_error for a line a burst that began on line `burst` cannot
// hold (another burst, a sleep).
void burst_check(int burst, const script_line& l);

// Throws script_error for the first line that is not a valid step. The
// stream is read as it comes; more than `limit` bytes in all are refused.
constexpr size_t SCRIPT_LIMIT = size_t(64) << 20;
replay_script parse_script(std::istream& in, size_t limit = SCRIPT_LIMIT);
replay_script parse_script(const std::string& text);

template <typename Each>
bool replay_script::next_step(Each&& each) {
    if (next_action_ < current_.actions) {
        ++steps_streamed_;
        each(line_action(current_, next_action_++));
        return true;
    }
    if (!next_line())
        return false;
    if (current_.kind == script_line::END)
        throw script_error(current_.line, "\"end\" without \"burst\"");
    if (current_.kind != script_line::BURST) {
        next_action_ = 1;
        ++steps_streamed_;
        each(line_action(current_, 0));
        return true;
    }
    // A checked script has an "end" for every burst; one that comes as it
    // runs is checked here.
    const int burst = current_.line;
    bool any = false;
    for (;;) {
        if (!next_line())
            throw script_error(burst, "\"burst\" without \"end\"");
        if (current_.kind == script_line::END)
            break;
        burst_check(burst, current_);
        for (size_t k = 0; k < current_.actions; ++k) {
            any = true;
            each(line_action(current_, k));
        }
    }
    if (!any)
        throw script_error(current_.line, "empty burst");
    ++steps_streamed_;
    next_action_ = current_.actions;
    return true;
}
