#include "host/script/script.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "host/common/keycodes.h"

namespace {

constexpr int DRAG_MOVES = 8;

std::vector<std::string> split_words(const std::string& s)
{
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

// A bad word as an error line quotes it: at most 80 characters of it.
std::string quoted(const std::string& w)
{
    constexpr size_t MAX_QUOTED = 80;
    if (w.size() <= MAX_QUOTED)
        return "\"" + w + "\"";
    return "\"" + w.substr(0, MAX_QUOTED) + "...\"";
}

struct line_parser {
    int line;
    std::vector<std::string> words;

    [[noreturn]] void fail(const std::string& what) const { throw ScriptError(line, what); }

    void want_args(size_t lo, size_t hi) const
    {
        const size_t n = words.size() - 1;
        if (n < lo || n > hi) {
            std::string count = lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi);
            fail(quoted(words[0]) + " takes " + count + " argument" + (hi == 1 ? "" : "s") +
                 ", not " + std::to_string(n));
        }
    }

    int number(size_t i) const
    {
        const std::string& w = words[i];
        char* end = nullptr;
        errno = 0;
        long v = std::strtol(w.c_str(), &end, 10);
        if (w.empty() || *end != '\0' || errno == ERANGE || v < -32768 || v > 32767)
            fail(quoted(w) + " is not a number");
        return int(v);
    }

    mouse_button button(size_t i) const
    {
        const std::string& w = words[i];
        if (w == "left")
            return MOUSE_LEFT;
        if (w == "right")
            return MOUSE_RIGHT;
        if (w == "middle")
            return MOUSE_MIDDLE;
        fail(quoted(w) + " is not a button (left, right or middle)");
    }

    uint16_t key(const std::string& w) const
    {
        if (w.size() == 1) {
            if (uint16_t code = bios_key_for_char(static_cast<unsigned char>(w[0])))
                return code;
        } else if (w.size() > 2 && (w[0] == '0') && (w[1] == 'x' || w[1] == 'X')) {
            char* end = nullptr;
            unsigned long v = std::strtoul(w.c_str() + 2, &end, 16);
            if (*end == '\0' && w.size() <= 6 && v <= 0xFFFF)
                return uint16_t(v);
        } else if (uint16_t code = bios_key_by_name(w)) {
            return code;
        }
        fail(quoted(w) + " is not a key");
    }

    ScriptAction action(ScriptAction::Kind kind) const
    {
        ScriptAction a;
        a.kind = kind;
        a.line = line;
        return a;
    }
    ScriptAction move(int x, int y) const
    {
        ScriptAction a = action(ScriptAction::MOVE);
        a.x = x;
        a.y = y;
        return a;
    }
    ScriptAction press(mouse_button b, bool down) const
    {
        ScriptAction a = action(ScriptAction::BUTTON);
        a.button = b;
        a.down = down;
        return a;
    }
    ScriptAction keystroke(uint16_t code) const
    {
        ScriptAction a = action(ScriptAction::KEY);
        a.code = code;
        return a;
    }
};

// The text of a `type` line: everything after the one blank that follows
// the word.
std::string type_text(const std::string& raw)
{
    size_t p = raw.find_first_not_of(" \t");
    p += 4;  // "type"
    if (p < raw.size())
        ++p;
    return p < raw.size() ? raw.substr(p) : std::string();
}

// The single actions of one script line, each for a wait of its own.
std::vector<ScriptAction> line_actions(const line_parser& lp, const std::string& raw)
{
    const std::string& cmd = lp.words[0];
    std::vector<ScriptAction> out;
    // Arguments are read left to right, so an error names the first bad one.
    if (cmd == "move") {
        lp.want_args(2, 2);
        const int x = lp.number(1), y = lp.number(2);
        out.push_back(lp.move(x, y));
    } else if (cmd == "press" || cmd == "release") {
        lp.want_args(1, 1);
        out.push_back(lp.press(lp.button(1), cmd == "press"));
    } else if (cmd == "click") {
        lp.want_args(2, 2);
        const int x = lp.number(1), y = lp.number(2);
        out.push_back(lp.move(x, y));
        out.push_back(lp.press(MOUSE_LEFT, true));
        out.push_back(lp.press(MOUSE_LEFT, false));
    } else if (cmd == "drag") {
        lp.want_args(4, 5);
        const int x1 = lp.number(1), y1 = lp.number(2), x2 = lp.number(3), y2 = lp.number(4);
        const int n = lp.words.size() > 5 ? lp.number(5) : DRAG_MOVES;
        if (n < 1)
            lp.fail("a drag needs at least 1 move, not " + std::to_string(n));
        out.push_back(lp.move(x1, y1));
        out.push_back(lp.press(MOUSE_LEFT, true));
        for (int i = 1; i <= n; ++i)
            out.push_back(lp.move(x1 + (x2 - x1) * i / n, y1 + (y2 - y1) * i / n));
        out.push_back(lp.press(MOUSE_LEFT, false));
    } else if (cmd == "key") {
        lp.want_args(1, 1);
        out.push_back(lp.keystroke(lp.key(lp.words[1])));
    } else if (cmd == "type") {
        const std::string text = type_text(raw);
        if (text.empty())
            lp.fail("\"type\" needs the text to type");
        for (char ch : text) {
            const uint16_t code = bios_key_for_char(static_cast<unsigned char>(ch));
            if (!code)
                lp.fail("\"type\": character " + std::to_string(static_cast<unsigned char>(ch)) +
                        " has no key");
            out.push_back(lp.keystroke(code));
        }
    } else if (cmd == "snap") {
        lp.want_args(1, 1);
        ScriptAction a = lp.action(ScriptAction::SNAP);
        a.file = lp.words[1];
        out.push_back(a);
    } else {
        lp.fail("unknown step " + quoted(cmd));
    }
    return out;
}

}  // namespace

std::vector<ScriptStep> parse_script(std::istream& in, size_t limit)
{
    std::vector<ScriptStep> steps;
    int line = 0;
    int burst_line = 0;  // line of the open burst, 0 when none
    ScriptStep burst;
    size_t total = 0;
    std::string raw;
    // changed[replay-script-input]: read as it comes, within a limit
    // Line by line as the script comes, never more than the limit in all:
    // a script may be a pipe, and a line need not end.
    char block[4096];
    std::string pending;
    bool ended = false;
    auto next_line = [&](std::string& out) -> bool {
        for (;;) {
            const size_t nl = pending.find('\n');
            if (nl != std::string::npos) {
                out.assign(pending, 0, nl);
                pending.erase(0, nl + 1);
                return true;
            }
            if (ended) {
                if (pending.empty())
                    return false;
                out.swap(pending);
                pending.clear();
                return true;
            }
            in.read(block, sizeof block);
            const size_t got = size_t(in.gcount());
            total += got;
            if (total > limit)
                throw ScriptError(line + 1, "the script is longer than " + std::to_string(limit >> 20) +
                                                " MiB; refused");
            pending.append(block, got);
            if (got < sizeof block)
                ended = true;
        }
    };
    while (next_line(raw)) {
        ++line;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        line_parser lp{line, split_words(raw)};
        if (lp.words.empty())
            continue;
        const std::string& cmd = lp.words[0];
        if (cmd == "burst") {
            lp.want_args(0, 0);
            if (burst_line)
                lp.fail("a burst cannot hold another (the one on line " + std::to_string(burst_line) +
                        " is still open)");
            burst_line = line;
            burst.actions.clear();
            continue;
        }
        if (cmd == "end") {
            lp.want_args(0, 0);
            if (!burst_line)
                lp.fail("\"end\" without \"burst\"");
            if (burst.actions.empty())
                lp.fail("empty burst");
            steps.push_back(std::move(burst));
            burst = ScriptStep{};
            burst_line = 0;
            continue;
        }
        std::vector<ScriptAction> actions = line_actions(lp, raw);
        if (burst_line) {
            burst.actions.insert(burst.actions.end(), actions.begin(), actions.end());
        } else {
            for (ScriptAction& a : actions)
                steps.push_back(ScriptStep{{std::move(a)}});
        }
    }
    if (in.bad())
        throw ScriptError(line, "the script could not be read");
    if (burst_line)
        throw ScriptError(burst_line, "\"burst\" without \"end\"");
    return steps;
}

std::vector<ScriptStep> parse_script(const std::string& text)
{
    std::istringstream in(text);
    return parse_script(in, text.size());
}
