#include "host/script/script.h"

#include <cstdio>
#include <sstream>
#include <utility>

#include "host/common/keycodes.h"
#include "system/numbers.h"

namespace {

constexpr int DRAG_MOVES = 8;
constexpr long SLEEP_MAX_MS = 600'000;  // ten minutes: more is a typing slip

std::vector<std::string> split_words(const std::string& s) {
    std::vector<std::string> words;
    std::istringstream in(s);
    std::string w;
    while (in >> w) {
        if (w[0] == '#')
            break;
        words.push_back(w);
    }
    return words;
}

// A bad word as an error line quotes it: at most 80 characters of it, a
// control character (a NUL would end the line) as \xNN.
std::string quoted(const std::string& w) {
    constexpr size_t MAX_QUOTED = 80;
    std::string q = "\"";
    for (size_t i = 0; i < w.size() && i < MAX_QUOTED; ++i) {
        const unsigned char c = static_cast<unsigned char>(w[i]);
        if (c < 0x20 || c == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            q += hex;
        } else {
            q += w[i];
        }
    }
    return q + (w.size() > MAX_QUOTED ? "...\"" : "\"");
}

struct line_parser {
    int line;
    std::vector<std::string> words;

    [[noreturn]] void fail(const std::string& what) const { throw script_error(line, what); }

    void want_args(size_t lo, size_t hi) const {
        const size_t n = words.size() - 1;
        if (n < lo || n > hi) {
            std::string count = lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi);
            fail(quoted(words[0]) + " takes " + count + " argument" + (hi == 1 ? "" : "s") + ", not " +
                 std::to_string(n));
        }
    }

    // A coordinate, or another number held to lo..hi.
    int number(size_t i, long lo = -32768, long hi = 32767) const {
        long v = 0;
        const number_fault fault = read_number(words[i], lo, hi, v);
        if (fault != number_fault::none)
            fail(quoted(words[i]) + " " + number_fault_text(fault, lo, hi));
        return int(v);
    }

    mouse_button button(size_t i) const {
        const std::string& w = words[i];
        if (w == "left")
            return MOUSE_LEFT;
        if (w == "right")
            return MOUSE_RIGHT;
        if (w == "middle")
            return MOUSE_MIDDLE;
        fail(quoted(w) + " is not a button (left, right or middle)");
    }

    uint16_t key(const std::string& w) const {
        if (w.size() == 1) {
            if (uint16_t code = bios_key_for_char(static_cast<unsigned char>(w[0])))
                return code;
        } else if (w.size() > 2 && (w[0] == '0') && (w[1] == 'x' || w[1] == 'X')) {
            long v = 0;
            if (read_number(w, 0, 0xFFFF, v) == number_fault::none)
                return uint16_t(v);
        } else if (uint16_t code = bios_key_by_name(w)) {
            return code;
        }
        fail(quoted(w) + " is not a key");
    }
};

// The text of a `type` line: everything after the one blank that follows
// the word.
std::string type_text(const std::string& raw) {
    size_t p = raw.find_first_not_of(" \t");
    p += 4;  // "type"
    if (p < raw.size())
        ++p;
    return p < raw.size() ? raw.substr(p) : std::string();
}

}  // namespace

script_line parse_line(int line, const std::string& raw) {
    const line_parser lp{line, split_words(raw)};
    script_line out;
    out.line = line;
    if (lp.words.empty())
        return out;
    const std::string& cmd = lp.words[0];
    // Arguments are read left to right, so an error names the first bad one.
    if (cmd == "burst" || cmd == "end") {
        lp.want_args(0, 0);
        out.kind = cmd == "burst" ? script_line::BURST : script_line::END;
    } else if (cmd == "move" || cmd == "click") {
        lp.want_args(2, 2);
        out.kind = cmd == "move" ? script_line::MOVE : script_line::CLICK;
        out.x1 = lp.number(1);
        out.y1 = lp.number(2);
        out.actions = cmd == "move" ? 1 : 3;
    } else if (cmd == "press" || cmd == "release") {
        lp.want_args(1, 1);
        out.kind = cmd == "press" ? script_line::PRESS : script_line::RELEASE;
        out.button = lp.button(1);
        out.actions = 1;
    } else if (cmd == "drag") {
        lp.want_args(4, 5);
        out.kind = script_line::DRAG;
        out.x1 = lp.number(1);
        out.y1 = lp.number(2);
        out.x2 = lp.number(3);
        out.y2 = lp.number(4);
        out.moves = lp.words.size() > 5 ? lp.number(5, 1, 32767) : DRAG_MOVES;
        out.actions = size_t(out.moves) + 3;
    } else if (cmd == "key") {
        lp.want_args(1, 1);
        out.kind = script_line::KEY;
        out.code = lp.key(lp.words[1]);
        out.actions = 1;
    } else if (cmd == "type") {
        out.kind = script_line::TYPE;
        out.text = type_text(raw);
        if (out.text.empty())
            lp.fail("\"type\" needs the text to type");
        for (char ch : out.text)
            if (!bios_key_for_char(static_cast<unsigned char>(ch)))
                lp.fail("\"type\": character " + std::to_string(static_cast<unsigned char>(ch)) + " has no key");
        out.actions = out.text.size();
    } else if (cmd == "snap") {
        lp.want_args(1, 1);
        out.kind = script_line::SNAP;
        out.text = lp.words[1];
        out.actions = 1;
    } else if (cmd == "title") {
        lp.want_args(1, 1);
        out.kind = script_line::TITLE;
        out.text = lp.words[1];
        out.actions = 1;
    } else if (cmd == "sleep") {
        lp.want_args(1, 1);
        out.kind = script_line::SLEEP;
        out.x1 = lp.number(1, 0, SLEEP_MAX_MS);
        out.actions = 1;
    } else if (cmd == "close") {
        lp.want_args(1, 1);
        out.kind = script_line::CLOSE;
        const std::string& w = lp.words[1];
        if (w == "save")
            out.answer = close_answer::save;
        else if (w == "discard")
            out.answer = close_answer::discard;
        else if (w == "cancel")
            out.answer = close_answer::cancel;
        else
            lp.fail(quoted(w) + " is not an answer (save, discard or cancel)");
        out.actions = 1;
    } else {
        lp.fail("unknown step " + quoted(cmd));
    }
    return out;
}

script_action line_action(const script_line& l, size_t k) {
    script_action a;
    a.line = l.line;
    auto move = [&a](int x, int y) {
        a.kind = script_action::MOVE;
        a.x = x;
        a.y = y;
    };
    auto press = [&a](mouse_button b, bool down) {
        a.kind = script_action::BUTTON;
        a.button = b;
        a.down = down;
    };
    switch (l.kind) {
    case script_line::MOVE: move(l.x1, l.y1); break;
    case script_line::PRESS: press(l.button, true); break;
    case script_line::RELEASE: press(l.button, false); break;
    case script_line::CLICK:
        if (k == 0)
            move(l.x1, l.y1);
        else
            press(MOUSE_LEFT, k == 1);
        break;
    case script_line::DRAG: {
        // Move, press, the moves 1..n evenly spaced, release.
        const long n = l.moves, i = long(k) - 1;
        if (k == 0)
            move(l.x1, l.y1);
        else if (k == 1 || k == l.actions - 1)
            press(MOUSE_LEFT, k == 1);
        else
            move(int(l.x1 + (l.x2 - l.x1) * i / n), int(l.y1 + (l.y2 - l.y1) * i / n));
        break;
    }
    case script_line::KEY:
        a.kind = script_action::KEY;
        a.code = l.code;
        break;
    case script_line::TYPE:
        a.kind = script_action::KEY;
        a.code = bios_key_for_char(static_cast<unsigned char>(l.text[k]));
        break;
    case script_line::SNAP:
        a.kind = script_action::SNAP;
        a.file = l.text;
        break;
    case script_line::TITLE:
        a.kind = script_action::TITLE;
        a.file = l.text;
        break;
    case script_line::CLOSE:
        a.kind = script_action::CLOSE;
        a.answer = l.answer;
        break;
    case script_line::SLEEP:
        a.kind = script_action::SLEEP;
        a.ms = l.x1;
        break;
    case script_line::NONE:
    case script_line::BURST:
    case script_line::END: break;
    }
    return a;
}

void burst_check(int burst, const script_line& l) {
    if (l.kind == script_line::BURST)
        throw script_error(l.line,
                           "a burst cannot hold another (the one on line " + std::to_string(burst) + " is still open)");
    if (l.kind == script_line::SLEEP)
        throw script_error(l.line, "a burst cannot hold a sleep (it goes in at once)");
}

bool script_lines::next(std::string& out) {
    char block[4096];
    for (;;) {
        const size_t nl = pending_.find('\n', searched_);
        if (nl != std::string::npos) {
            out.assign(pending_, 0, nl);
            pending_.erase(0, nl + 1);
            searched_ = 0;
            break;
        }
        searched_ = pending_.size();
        if (ended_) {
            if (pending_.empty())
                return false;
            out.swap(pending_);
            pending_.clear();
            break;
        }
        // A pipe hands over what its writer wrote so far: a short read is
        // no end, only a read of nothing is.
        std::streamsize got = in_.readsome(block, sizeof block);
        if (got <= 0 && in_.good()) {
            in_.read(block, 1);
            got = in_.gcount();
        }
        total_ += size_t(got);
        if (total_ > limit_)
            throw script_error(line_ + 1,
                               "the script is longer than " + std::to_string(limit_ >> 20) + " MiB; refused");
        pending_.append(block, size_t(got));
        if (got <= 0) {
            if (in_.bad())
                throw script_error(line_, "the script could not be read");
            ended_ = true;
        }
    }
    ++line_;
    if (!out.empty() && out.back() == '\r')
        out.pop_back();
    return true;
}

bool replay_script::next_line() {
    while (at_ < text_.size()) {
        const size_t nl = text_.find('\n', at_);
        const size_t end = nl == std::string::npos ? text_.size() : nl;
        std::string raw = text_.substr(at_, end - at_);
        at_ = end + 1;
        ++line_;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        current_ = parse_line(line_, raw);
        next_action_ = 0;
        if (current_.kind != script_line::NONE)
            return true;
    }
    std::string raw;
    while (lines_ && lines_->next(raw)) {
        current_ = parse_line(lines_->line(), raw);
        next_action_ = 0;
        if (current_.kind != script_line::NONE)
            return true;
    }
    current_ = script_line{};
    next_action_ = 0;
    return false;
}

replay_script parse_script(std::istream& in, size_t limit) {
    std::string text;
    uint64_t steps = 0;
    int burst_line = 0;  // line of the open burst, 0 when none
    size_t burst_actions = 0;
    std::string raw;
    // changed[replay-script-input]: read as it comes, within a limit
    script_lines lines(in, limit);
    while (lines.next(raw)) {
        const int line = lines.line();
        const script_line l = parse_line(line, raw);
        // Kept as the text to run; a comment only as its line end, which
        // keeps the lines numbered.
        if (l.kind != script_line::NONE)
            text += raw;
        text += '\n';
        if (burst_line && l.kind != script_line::END)
            burst_check(burst_line, l);
        if (l.kind == script_line::BURST) {
            burst_line = line;
            burst_actions = 0;
        } else if (l.kind == script_line::END) {
            if (!burst_line)
                throw script_error(line, "\"end\" without \"burst\"");
            if (burst_actions == 0)
                throw script_error(line, "empty burst");
            ++steps;
            burst_line = 0;
        } else if (burst_line) {
            burst_actions += l.actions;
        } else {
            steps += l.actions;
        }
    }
    if (burst_line)
        throw script_error(burst_line, "\"burst\" without \"end\"");
    return replay_script(std::move(text), steps);
}

replay_script parse_script(const std::string& text) {
    std::istringstream in(text);
    return parse_script(in, text.size());
}
