// The script host driven in-process: the video library draws, a replay
// script feeds keys and mouse steps, and the snapshots are checked pixel by
// pixel against what the adapter shows.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "host/script/scripthost.h"
#include "machine/host.h"
#include "machine/keyboard.h"
#include "machine/regs.h"
#include "machine/vga.h"
#include "mouse/mouse.h"
#include "support/replay.h"
#include "video/ega.h"

namespace {

constexpr long MAX_PASSES = 20'000'000;  // far beyond any script here

class ScriptHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = make_temp_dir("host");
        kbd_clear();
        regs16 r;
        r.ax = 0;  // driver reset: no handler left over
        int86(0x33, r);
        eventcounter = 0;
        eventoutctr = 0;
        mousex = 0;
        mousey = 0;
        mousebtnstate = 0;
        mouseinstalled = 0;
        mouselock = 1;
        setvidmode(0x12);
        initvideovars();
        wleft = 0;
        wtop = 0;
        wright = 639;
        wbottom = 479;
    }
    void TearDown() override {
        host_install(nullptr);
        mouseinstalled = 0;
        mouselock = 0;
        regs16 r;
        r.ax = 0;
        int86(0x33, r);
    }

    // Installs a script host for `script` and runs `pass` until the host ends
    // the program; returns the status it ended with (-1: it never did).
    int run(const std::string& script, const std::function<void()>& pass) {
        script_host host(parse_script(script), dir, "test.replay");
        host_install(&host);
        int status = -1;
        try {
            for (long i = 0; i < MAX_PASSES; ++i)
                pass();
        } catch (const host_quit& q) {
            status = q.status;
        }
        host_install(nullptr);
        return status;
    }

    // The mouse module's handler on the driver, as start-up hooks it.
    static void hook_mouse() {
        setmouseint();
        mouseinstalled = 1;
    }

    std::string dir;
};

std::vector<uint8_t> shown_indices() {
    std::vector<uint8_t> px(640 * 480);
    vga_render_indices(px.data(), 480);
    return px;
}

std::vector<uint32_t> png_palette(const std::string& path) {
    std::vector<uint32_t> colours;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return colours;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_read_info(png, info);
        png_colorp pal = nullptr;
        int n = 0;
        if (png_get_PLTE(png, info, &pal, &n) == PNG_INFO_PLTE)
            for (int i = 0; i < n; ++i)
                colours.push_back(uint32_t(pal[i].red) << 16 | uint32_t(pal[i].green) << 8 | pal[i].blue);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return colours;
}

TEST_F(ScriptHostTest, KeysReachTheKeyboardReaderAndTheSnapshotHoldsColourIndices) {
    // The palette of a running editor: indices show their own colour registers.
    uint8_t pal[48];
    for (int i = 0; i < 48; ++i)
        pal[i] = uint8_t((i * 7 + 3) % 64);
    setpalette(pal);

    std::vector<uint16_t> keys;
    testing::internal::CaptureStderr();
    const int status = run("type ab\nkey Esc\nsnap shot.png\n", [&] {
        if (!chk_keyboard())
            return;
        const uint16_t k = get_keyboard();
        keys.push_back(k);
        // Each key draws; the next step only comes once the drawing is done.
        if (k == 0x1E61)
            eclearblk(9, 96, 50, 40, 20, SCREEN_SEG);  // whole bytes: 96 to 135
        if (k == 0x3062)
            setpoint(5, 7, 12);
    });
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(keys, (std::vector<uint16_t>{0x1E61, 0x3062, 0x011B}));
    EXPECT_EQ(status, REPLAY_FAILED);  // the editor kept running past the script's end
    EXPECT_NE(err.find("the script ended while the editor still runs"), std::string::npos) << err;

    ASSERT_TRUE(file_exists(dir + "/shot.png"));
    const IndexedImage img = read_snapshot(dir + "/shot.png");
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 480);
    EXPECT_EQ(img.pixels, shown_indices());
    EXPECT_EQ(img.at(96, 50), 9);
    EXPECT_EQ(img.at(135, 69), 9);
    EXPECT_EQ(img.at(136, 69), 0);
    EXPECT_EQ(img.at(95, 50), 0);
    EXPECT_EQ(img.at(96, 70), 0);
    EXPECT_EQ(img.at(5, 7), 12);
    EXPECT_EQ(img.at(6, 7), 0);

    const std::vector<uint32_t> colours = png_palette(dir + "/shot.png");
    ASSERT_EQ(colours.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(colours[size_t(i)], vga_index_rgb(i)) << "colour " << i;
}

TEST_F(ScriptHostTest, APressIsHeldUntilTheReleaseComesAtTheNextWait) {
    hook_mouse();
    struct state {
        uint16_t x, y, buttons;
        bool operator==(const state&) const = default;
    };
    std::vector<state> seen;
    std::vector<long> polls;  // how many polls each state lasted
    testing::internal::CaptureStderr();
    const int status = run("click 100 60\nmove 31 45\n", [&] {
        const state s{mousex, mousey, mousebtnstate};
        if (seen.empty() || !(seen.back() == s)) {
            seen.push_back(s);
            polls.push_back(0);
        }
        ++polls.back();
    });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, REPLAY_FAILED);

    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[1], (state{100, 60, 0}));
    EXPECT_EQ(seen[2], (state{100, 60, 1}));
    EXPECT_EQ(seen[3], (state{100, 60, 0}));
    EXPECT_EQ(seen[4], (state{30, 44, 0}));  // the handler keeps positions even
    // Each state stands until the program has polled a good while: a handler
    // started by the press sees the button down.
    for (size_t i = 1; i + 1 < polls.size(); ++i)
        EXPECT_GE(polls[i], long(wait_rule::WAIT_POLLS) / 4) << "state " << i;

    // Every step went through the handler into the event queue.
    ASSERT_EQ(eventcounter.peek(), 4);
    EXPECT_EQ(eventq[0][1], 0x01);  // moved
    EXPECT_EQ(eventq[1][1], 0x02);  // left pressed
    EXPECT_EQ(eventq[2][1], 0x04);  // left released
    EXPECT_EQ(eventq[3][1], 0x01);
    EXPECT_EQ(eventq[1][2], 1);
}

TEST_F(ScriptHostTest, ADragReachesALoopThatRedrawsTheCursorAtEveryPass) {
    // As painting does: while the button is held, hide the cursor, plot the
    // cell under it, show the cursor. The screen changes at every pass, so
    // only what is new on it may hold the next step back.
    hook_mouse();
    mouselock = 1;
    freemouse();
    bool released = false;
    testing::internal::CaptureStderr();
    const int status = run("drag 200 56 240 56 4\nkey Esc\n", [&] {
        if (released) {
            chk_keyboard();
            return;
        }
        if (!(mousebtnstate & 1))
            return;
        while (mousebtnstate & 1) {
            const int16_t mx = int16_t(mousex), my = int16_t(mousey);
            killmouse();
            setpoint(mx, my, 15);
            setpoint(int16_t(mx + 1), my, 15);
            setpoint(mx, int16_t(my + 1), 15);
            setpoint(int16_t(mx + 1), int16_t(my + 1), 15);
            freemouse();
        }
        released = true;
    });
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(released);
    EXPECT_EQ(status, REPLAY_FAILED);

    killmouse();  // the cursor off the painted cells
    const std::vector<uint8_t> px = shown_indices();
    for (int x : {200, 210, 220, 230, 240})
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                EXPECT_EQ(px[size_t(56 + dy) * 640 + size_t(x + dx)], 15) << x + dx << "," << 56 + dy;
    EXPECT_EQ(px[56 * 640 + 202], 0);  // no line between the positions
    EXPECT_EQ(px[56 * 640 + 242], 0);
}

TEST_F(ScriptHostTest, ABurstGoesInAtOneWait) {
    hook_mouse();
    int waiting_at_first = -1;
    uint16_t events_at_first = 0;
    testing::internal::CaptureStderr();
    const int status = run("burst\ntype abc\nclick 10 12\nend\n", [&] {
        const int n = kbd_waiting();
        if (n > 0 && waiting_at_first < 0) {
            waiting_at_first = n;
            events_at_first = eventcounter.peek();
        }
        irq_poll();
    });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, REPLAY_FAILED);
    EXPECT_EQ(waiting_at_first, 3);
    EXPECT_EQ(events_at_first, 3);  // move, press, release
    EXPECT_EQ(mousebtnstate.peek(), 0);
}

TEST_F(ScriptHostTest, WorkBetweenPollsNeverTakesAStep) {
    // As the fill's search does: thousands of routines that each end in sti,
    // and no picture change, between two polls. No step may go in during
    // them, however long they take; the next poll after the work may.
    hook_mouse();
    size_t steps_during_work = 0;
    int works = 0;
    script_host* host_seen = nullptr;
    testing::internal::CaptureStderr();
    script_host host(parse_script("move 10 10\nmove 20 20\nmove 30 30\n"), dir, "test.replay");
    host_install(&host);
    host_seen = &host;
    try {
        for (long i = 0; i < MAX_PASSES; ++i) {
            if (mousex == 20 && works < 3) {
                ++works;
                const size_t before = host_seen->steps_done();
                for (int w = 0; w < 100000; ++w)
                    sti();
                steps_during_work += host_seen->steps_done() - before;
            }
        }
    } catch (const host_quit&) {
    }
    host_install(nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(works, 3);  // the pointer stood at 20 for more than one pass
    EXPECT_EQ(steps_during_work, 0u);
    EXPECT_EQ(host.steps_done(), host.steps_total());
}

TEST_F(ScriptHostTest, AnEditorThatNeverWaitsIsStopped) {
    // Polls with a new picture at every one never make a wait: the host
    // stops the run itself. Plain windows alone it cannot stop from inside;
    // it says it is stuck, for the watchdog.
    script_host host(parse_script("key a\n"), dir, "test.replay");
    host.set_stuck_windows(5000);
    host_install(&host);
    testing::internal::CaptureStderr();
    int status = -1;
    uint8_t c = 0;
    try {
        for (long i = 0; i < 640 * 400; ++i) {
            // A pixel never painted before, so every picture is new; the
            // routine ends in sti, a plain window.
            setpoint(int16_t(i % 640), int16_t(5 + i / 640), c = uint8_t(c % 15 + 1));
            chk_keyboard();
        }
    } catch (const host_quit& q) {
        status = q.status;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, REPLAY_FAILED);
    EXPECT_NE(err.find("test.replay: the editor has not waited for input in 5000 interrupt windows; stopped"),
              std::string::npos)
        << err;
    EXPECT_EQ(host.steps_done(), 0u);

    script_host quiet(parse_script(""), dir, "test.replay");
    quiet.set_stuck_windows(5000);
    host_install(&quiet);
    for (int i = 0; i < 4999; ++i)
        sti();
    EXPECT_FALSE(quiet.stuck());
    sti();
    EXPECT_TRUE(quiet.stuck());
    host_install(nullptr);
}

TEST_F(ScriptHostTest, ScriptFaultsStopWithStatus3AndSaySo) {
    const struct {
        const char* script;
        const char* says;
    } cases[] = {
        // the sixteenth key finds the buffer full (15 wait at most)
        {"# fill it\nburst\ntype 0123456789abcdef\nend\n", "test.replay:3: key 2166h refused: the key buffer is full"},
        {"key a\nsnap no/such/dir/x.png\n", "test.replay:2: snap: cannot write"},
        {"", "the script ended while the editor still runs"},
    };
    for (const auto& c : cases) {
        kbd_clear();
        testing::internal::CaptureStderr();
        const int status = run(c.script, [] { irq_poll(); });  // never takes a key
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, REPLAY_FAILED) << c.script;
        EXPECT_NE(err.find(c.says), std::string::npos) << "stderr: " << err;
    }
    kbd_clear();
}

TEST_F(ScriptHostTest, TheSameScriptGivesTheSameSnapshot) {
    hook_mouse();
    mouselock = 1;
    freemouse();
    const char* script = "move 300 200\nsnap a.png\nclick 33 77\nsnap b.png\n";
    std::vector<uint8_t> first_a, first_b;
    for (int round = 0; round < 2; ++round) {
        testing::internal::CaptureStderr();
        run(script, [] { irq_poll(); });
        testing::internal::GetCapturedStderr();
        const std::vector<uint8_t> a = read_file(dir + "/a.png"), b = read_file(dir + "/b.png");
        EXPECT_NE(a, b);  // the cursor moved
        if (round == 0) {
            first_a = a;
            first_b = b;
        } else {
            EXPECT_EQ(a, first_a);
            EXPECT_EQ(b, first_b);
        }
    }
}

}  // namespace
