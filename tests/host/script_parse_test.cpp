/*
 * Feeds short replay scripts to the parser and checks the steps, line numbers and error messages
 * that come out. steps_of drains a script through next_step, and describe turns the result into
 * compact text that a table can hold. The two big tables run each script twice: through
 * parse_script on the whole text, and through a replay_script that takes its lines from a stream.
 * The first way must throw a fault from parse_script itself, the second from next_step once the
 * reading gets there, with the same line and words.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "host/script/script.h"

namespace {

// The actions of every step, as the host is handed them.
std::vector<std::vector<script_action>> steps_of(replay_script script) {
    // The script comes in by value because next_step is called on it; describe can so pass its
    // const script and leave the caller's object to be asked again.
    std::vector<std::vector<script_action>> steps;
    std::vector<script_action> step;
    // next_step hands over one step's actions through the callback and returns false when no step
    // is left. Moving the vector into steps leaves it empty, so the next step starts without the
    // actions of the one before.
    while (script.next_step([&step](const script_action& a) { step.push_back(a); }))
        steps.push_back(std::move(step));
    return steps;
}

// One step per line of text: actions separated by spaces, e.g. "M10,20 P0 R0 K1E61 S(a.png)".
std::string describe(const replay_script& script) {
    std::ostringstream out;
    for (const auto& s : steps_of(script)) {
        bool first = true;
        for (const script_action& a : s) {
            if (!first)
                out << ' ';
            first = false;
            switch (a.kind) {
            case script_action::MOVE: out << 'M' << a.x << ',' << a.y; break;
            // The button goes out as its number, so the tables read 0 for left, 1 for right and 2
            // for middle.
            case script_action::BUTTON: out << (a.down ? 'P' : 'R') << int(a.button); break;
            case script_action::KEY: {
                char buf[8];
                // Padded to four hex digits, so a code below 1000h keeps its leading zero: Esc is
                // K011B.
                std::snprintf(buf, sizeof buf, "K%04X", a.code);
                out << buf;
                break;
            }
            case script_action::SNAP: out << "S(" << a.file << ')'; break;
            case script_action::TITLE: out << "T(" << a.file << ')'; break;
            // The answers show as numbers too: save is 1, discard 2 and cancel 3.
            case script_action::CLOSE: out << "C" << int(a.answer); break;
            case script_action::SLEEP: out << "Z" << a.ms; break;
            }
        }
        // One newline per step, however many actions it holds; the check of steps_total counts on
        // this.
        out << '\n';
    }
    return out.str();
}

TEST(ScriptParse, EachStepAndWhatItDelivers) {
    const struct {
        const char* script;
        // A drag is a move to the start, a press, the moves and a release. Move i of n lies i/n of
        // the way along, in whole pixels: 3 pixels in 2 moves give x = 1 (3 * 1 / 2, fraction
        // dropped) and then 3. Without a count, the drag from 10,10 to 18,26 makes 8 moves, each 1
        // across and 2 down.
        const char* steps;
    } cases[] = {
        {"move 10 20\n", "M10,20\n"},
        {"move -5 700\n", "M-5,700\n"},  // the driver clamps, not the script
        {"press left\nrelease right\npress middle\n", "P0\nR1\nP2\n"},
        {"click 200 56\n", "M200,56\nP0\nR0\n"},
        {"drag 0 0 80 -40 4\n", "M0,0\nP0\nM20,-10\nM40,-20\nM60,-30\nM80,-40\nR0\n"},
        {"drag 10 10 18 26\n", "M10,10\nP0\nM11,12\nM12,14\nM13,16\nM14,18\nM15,20\nM16,22\nM17,24\nM18,26\nR0\n"},
        {"drag 0 0 3 0 2\n", "M0,0\nP0\nM1,0\nM3,0\nR0\n"},
        {"key a\nkey A\nkey 7\nkey Esc\nkey enter\nkey F10\nkey 0x3B00\nkey 0X1c0d\n",
         "K1E61\nK1E41\nK0837\nK011B\nK1C0D\nK4400\nK3B00\nK1C0D\n"},
        {"type Hi 2\n", "K2348\nK1769\nK3920\nK0332\n"},
        {"type #1 x\n", "K0423\nK0231\nK3920\nK2D78\n"},  // type takes '#' as text
        {"type  a \n", "K3920\nK1E61\nK3920\n"},          // rest of the line, blanks and all
        {"snap main.png\n", "S(main.png)\n"},
        {"key ctrl+z\nkey Ctrl+Y\nkey 0x2C1A\n", "K2C1A\nK1519\nK2C1A\n"},
        {"close save\nclose discard\nclose cancel\n", "C1\nC2\nC3\n"},
        {"title t.txt\n", "T(t.txt)\n"},
        {"sleep 250\nsleep 0\nsleep 600000\n", "Z250\nZ0\nZ600000\n"},
        {"burst\n  click 1 2\n  type ab\nend\nkey b\n", "M1,2 P0 R0 K1E61 K3062\nK3062\n"},
        {"# a comment\n\n   \nmove 1 1   # trailing comment\n  #indented\n", "M1,1\n"},
        {"move 4 6\r\nkey Tab\r\n", "M4,6\nK0F09\n"},  // CR LF line ends
        {"", ""},
    };
    for (const auto& c : cases) {
        const replay_script script = parse_script(c.script);
        EXPECT_EQ(describe(script), c.steps) << "script:\n" << c.script;
        const std::string d = c.steps;
        // A click is three steps, but a whole burst is one: the burst case has two lines and so a
        // total of 2, though it delivers six actions.
        EXPECT_EQ(script.steps_total(), uint64_t(std::count(d.begin(), d.end(), '\n'))) << c.script;
        // Read as it runs (from a pipe), it gives the same steps.
        std::istringstream in(c.script);
        EXPECT_EQ(describe(replay_script(std::make_shared<script_lines>(in, SCRIPT_LIMIT))), c.steps) << "streamed:\n"
                                                                                                      << c.script;
    }
}

TEST(ScriptParse, ActionsKnowTheirLine) {
    const auto steps = steps_of(parse_script("# x\nclick 1 1\n\nburst\nkey a\nkey b\nend\n"));
    // Three steps from the click and one from the burst; an assertion, since the lines below index
    // up to steps[3].
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0][0].line, 2);
    EXPECT_EQ(steps[2][0].line, 2);
    EXPECT_EQ(steps[3][0].line, 5);
    EXPECT_EQ(steps[3][1].line, 6);
}

TEST(ScriptParse, ErrorsNameTheLine) {
    const struct {
        const char* script;
        int line;
        // Only a part of the message, looked up with find, so the words around it may change
        // freely.
        const char* says;
    } cases[] = {
        {"jump 1 2\n", 1, "unknown step \"jump\""},
        {"ju\x01mp 1 2\n", 1, "unknown step \"ju\\x01mp\""},  // a control character, spelt out
        {"move 1 1\nmove 1\n", 2, "takes 2 arguments"},
        {"move 1 1 1\n", 1, "takes 2 arguments"},
        {"move 1 y\n", 1, "\"y\" is not a whole number"},
        {"move 1.5 2\n", 1, "\"1.5\" is not a whole number"},
        {"move 1 99999\n", 1, "\"99999\" is too large; it takes -32768 to 32767"},
        {"move 1000000000 0\n", 1, "\"1000000000\" is too large; it takes -32768 to 32767"},
        {"move -40000 0\n", 1, "is too small"},
        {"move 0x10 0x\n", 1, "\"0x\" is not a whole number"},
        {"press\n", 1, "takes 1 argument"},
        {"press both\n", 1, "not a button"},
        {"click 1\n", 1, "takes 2 arguments"},
        {"drag 1 2 3\n", 1, "takes 4 to 5 arguments"},
        // A drag's moves are counted from 1, and the refusal says so.
        {"drag 1 2 3 4 0\n", 1, "\"0\" is too small; it takes 1 to 32767"},
        {"drag 1 2 3 4 -5\n", 1, "\"-5\" is too small; it takes 1 to 32767"},
        {"drag 1 2 3 4 40000\n", 1, "\"40000\" is too large; it takes 1 to 32767"},
        {"key\n", 1, "takes 1 argument"},
        {"key Escape\n", 1, "\"Escape\" is not a key"},
        {"key 0x12345\n", 1, "not a key"},
        {"key 0xZZ\n", 1, "not a key"},
        {"key ctrl+1\n", 1, "\"ctrl+1\" is not a key"},
        {"close\n", 1, "takes 1 argument"},
        {"close later\n", 1, "\"later\" is not an answer"},
        {"key a b\n", 1, "takes 1 argument"},
        {"type\n", 1, "needs the text"},
        {"type caf\xc3\xa9\n", 1, "has no key"},
        {"snap\n", 1, "takes 1 argument"},
        {"\n\nburst\nkey a\n", 3, "\"burst\" without \"end\""},
        {"end\n", 1, "\"end\" without \"burst\""},
        {"burst\nburst\n", 2, "cannot hold another"},
        {"burst\nend\n", 2, "empty burst"},
        {"burst x\n", 1, "takes 0 arguments"},
        // The first bad word is named, whichever argument it is.
        {"move a b\n", 1, "\"a\" is not a whole number"},
        {"click x 5\n", 1, "\"x\" is not a whole number"},
        {"drag 1 q 3 r\n", 1, "\"q\" is not a whole number"},
        {"sleep\n", 1, "takes 1 argument"},
        {"sleep -1\n", 1, "\"-1\" is too small; it takes 0 to 600000"},
        {"sleep 600001\n", 1, "is too large"},
        {"burst\nkey a\nsleep 5\nend\n", 3, "cannot hold a sleep"},
    };
    for (const auto& c : cases) {
        try {
            parse_script(c.script);
            ADD_FAILURE() << "no error for:\n" << c.script;
        } catch (const script_error& e) {
            EXPECT_EQ(e.line, c.line) << c.script;
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << "message \"" << e.what() << "\" for:\n"
                                                                             << c.script;
        }
        // Read as it runs, the steps before the fault are taken, and the
        // fault is found at the same line with the same words.
        std::istringstream in(c.script);
        // Built outside the try: a fault must wait for next_step, as one thrown here would escape
        // the handler below and fail the test.
        replay_script streamed(std::make_shared<script_lines>(in, SCRIPT_LIMIT));
        try {
            // The steps are thrown away; the loop only pulls until the fault. With "move 1 1"
            // before a bad "move 1", the first call succeeds and the second throws.
            while (streamed.next_step([](const script_action&) {})) {
            }
            ADD_FAILURE() << "no error streamed for:\n" << c.script;
        } catch (const script_error& e) {
            EXPECT_EQ(e.line, c.line) << "streamed:\n" << c.script;
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
                << "streamed, message \"" << e.what() << "\" for:\n"
                << c.script;
        }
    }
}

// A bad word is quoted up to 80 characters, however long it is.
TEST(ScriptParse, ALongBadWordIsQuotedShort) {
    const std::string word(5000, 'z');
    // The long word stands in turn as a number, a key name and a step name, so each of these
    // messages has to shorten it.
    for (const std::string& script : {"move 1 " + word + "\n", "key " + word + "\n", word + "\n"}) {
        try {
            parse_script(script);
            ADD_FAILURE() << "no error";
        } catch (const script_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("\"" + std::string(80, 'z') + "...\""), std::string::npos) << what;
            // The search above would also match the tail of a longer quote if it did not start at
            // the quotation mark; this one rules out a longer run anywhere in the message.
            EXPECT_EQ(what.find(std::string(81, 'z')), std::string::npos) << what;
        }
    }
}

// The stream is read as it comes and refused past the limit, also when it
// is one line that never ends; within the limit it parses as the text does.
TEST(ScriptParse, AStreamPastTheLimitIsRefused) {
    // The limit itself is still allowed: the first script is 9 + 6 = 15 bytes, which passes at 15
    // and is refused at 14. The 20000 '#' are a plain comment without a line end, so only their
    // size can refuse them.
    const struct {
        std::string script;
        size_t limit;
        bool refused;
    } cases[] = {
        {"move 1 2\nkey a\n", 15, false},
        {"move 1 2\nkey a\n", 14, true},
        {std::string(20000, '#'), 10000, true},
        {std::string(9000, ' ') + "key b", 10000, false},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.script);
        try {
            const auto steps = parse_script(in, c.limit);
            EXPECT_FALSE(c.refused) << c.script.size() << " bytes within " << c.limit;
            EXPECT_EQ(steps.steps_total(), parse_script(c.script).steps_total());
        } catch (const script_error& e) {
            EXPECT_TRUE(c.refused) << e.what();
            // Other faults arrive as script_error too, so the word "refused" tells the size limit
            // from a syntax error.
            EXPECT_NE(std::string(e.what()).find("refused"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
