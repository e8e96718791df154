// What the hosts add to the editor's work. Each journey runs through the
// replay host and, in the same run, as the same routines called directly;
// "ratio" is host time / direct time (the goal: at most 1.10). The frame
// bench sets the conversion of a one-pixel change against a full frame's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "crop/bargraph.h"
#include "crop/cropfile.h"
#include "crop/hotboxes.h"
#include "history/undo.h"
#include "host/common/idle.h"
#include "host/script/scripthost.h"
#include "machine/host.h"
#include "machine/keyboard.h"
#include "machine/mousedrv.h"
#include "machine/vga.h"
#include "mouse/mouse.h"
#include "pictures/floodfill.h"
#include "pictures/painttools.h"
#include "pictures/picdisplay.h"
#include "screen/repaint.h"
#include "shell/dispatch.h"
#include "shell/vornel.h"
#include "state/globals.h"
#include "video/ega.h"

namespace {

using clock_type = std::chrono::steady_clock;

uint64_t last_windows = 0;  // interrupt windows of the last journey through the host

double seconds_of(const std::function<void()>& f) {
    const auto t0 = clock_type::now();
    f();
    return std::chrono::duration<double>(clock_type::now() - t0).count();
}

// Alternates the two ways, each after `prepare`; reports the host's time.
void paired(benchmark::State& state, const std::function<void()>& prepare, const std::function<void()>& host_way,
            const std::function<void()>& direct_way) {
    double host_s = 0, direct_s = 0;
    for (auto _ : state) {
        prepare();
        const double h = seconds_of(host_way);
        prepare();
        direct_s += seconds_of(direct_way);
        host_s += h;
        state.SetIterationTime(h);
    }
    state.counters["ratio"] = direct_s > 0 ? host_s / direct_s : 0;
    state.counters["direct_us"] = benchmark::Counter(direct_s * 1e6 / double(state.iterations()));
    state.counters["windows"] = double(last_windows);
}

// Runs `work` with a replay host feeding `script` at its waits.
void through_host(const std::string& script, const std::function<void()>& work) {
    script_host host(parse_script(script), "/tmp", "bench");
    const uint64_t windows_before = host.windows();
    host_install(&host);
    try {
        work();
    } catch (const host_quit&) {
    }
    host_install(nullptr);
    last_windows = host.windows() - windows_before;
}

// The banner and messages go nowhere while the editor runs.
int quiet_main(int argc, char** argv) {
    std::fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    const int status = vornel_main(argc, argv);
    std::fflush(stdout);
    dup2(saved, 1);
    close(null);
    close(saved);
    return status;
}

std::string sample_crop() { return std::string(VORNEL_BUILD_DATA_DIR) + "/samples/wheat.crp"; }

// The whole start-up to the title screen's first wait, and out: a key only
// leaves the title, so a first Escape brings the main screen and a second
// ends the editor there.
void BM_StartUpToTheFirstWait(benchmark::State& state) {
    std::string crop = sample_crop();
    char name[] = "vornel";
    char* argv[] = {name, crop.data(), nullptr};
    auto prepare = [] {
        exitstatus = 0;
        kbd_clear();
    };
    paired(
        state, prepare, [&] { through_host("key Esc\nkey Esc\n", [&] { quiet_main(2, argv); }); },
        [&] {
            kbd_push(0x011B);  // already waiting: the editor never has to wait
            kbd_push(0x011B);
            quiet_main(2, argv);
        });
}
BENCHMARK(BM_StartUpToTheFirstWait)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The editing screen with the sample crop, the pointer shown.
void editing_screen() {
    host_install(nullptr);
    sti();
    setvidmode(0x12);
    initvideovars();
    readtiles();
    setupmouse();
    readpalette("gralden.pal");
    read_crop_definition(sample_crop().c_str());
    readblock("egafont.fnt", fontbase, sizeof fontbase);
    install_mainscreen_painter(paintmainscreen);
    repaintmainscreen();
    freemouse();
}

constexpr int16_t BX = 200, BY = 56, BW = 224, BH = 128;  // the big picture on the screen

// Corridors one cell wide in the even cell columns, joined alternately at
// the bottom and the top, taken into the picture buffers.
void maze_in_big_picture() {
    killmouse();
    wleft = 0, wtop = 0, wright = 640, wbottom = 480;
    for (int j = BY; j < BY + BH; ++j)
        enewhline(BX, BX + BW, int16_t(j), 0);
    for (int i = 1; i < BW / 2; i += 2) {
        const int gap = (i / 2) % 2 == 0 ? BH / 2 - 1 : 0;
        for (int j = 0; j < BH / 2; ++j)
            if (j != gap)
                for (int r = 0; r < 2; ++r)
                    enewhline(int16_t(BX + 2 * i), int16_t(BX + 2 * i + 2), int16_t(BY + 2 * j + r), 1);
    }
    freemouse();
    get_crop_pics();
}

void full_window() { wleft = 0, wtop = 0, wright = int16_t(scrxres - 1), wbottom = int16_t(scryres - 1); }

// The pointer at (x, y), every event taken.
void pointer_at(int x, int y) {
    mousedrv_move_to(x, y);
    while (eventoutctr != eventcounter.peek())
        eventoutctr = uint16_t((eventoutctr + 1) % EVENTQ_SLOTS);
    kbd_clear();
}

// As the main loop takes events, until a key comes.
void dispatch_until_a_key() {
    while (!chk_keyboard())
        doevent();
    kbd_clear();
}

// A click with the fill tool in the maze: the fill, then the read-back and
// redraw of the pictures when the paint loop ends and at the release.
void BM_MazeFillClick(benchmark::State& state) {
    editing_screen();
    maze_in_big_picture();
    paint_tool = 1;
    uint8_t next = 2;
    auto prepare = [&] {
        currentcolor = next;
        next = next == 2 ? 0 : 2;  // every fill has the whole maze to paint
        pointer_at(BX, BY);
    };
    bool all_filled = true;  // the far end of the maze, after each way
    auto far_end_filled = [] { return readpoint(BX + BW - 4, BY + BH / 2) == currentcolor; };
    paired(
        state, prepare,
        [&] {
            through_host("press left\nrelease left\nkey x\n", dispatch_until_a_key);
            all_filled = all_filled && far_end_filled();
        },
        [&] {
            floodfill(BX, BY, BW, BH, BX, BY, currentcolor);
            all_filled = all_filled && far_end_filled();
            full_window();  // as the paint loop leaves it
            get_crop_pics();
            refreshcroppics();
            get_crop_pics();
            refreshcroppics();
        });
    paint_tool = 0;
    if (!all_filled)
        state.SkipWithError("a fill did not reach the end of the maze");
}
BENCHMARK(BM_MazeFillClick)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A press and release where no control is: the release reads all fifteen
// pictures back and redraws them.
void BM_ButtonRelease(benchmark::State& state) {
    editing_screen();
    paired(
        state, [] { pointer_at(630, 470); },
        [] { through_host("press left\nrelease left\nkey x\n", dispatch_until_a_key); },
        [] {
            get_crop_pics();
            refreshcroppics();
        });
}
BENCHMARK(BM_ButtonRelease)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A one-pixel change brought into the host's frame, against converting the
// whole frame; "ratio" is one pixel / whole frame.
void BM_OnePixelPresentedAgainstFullFrame(benchmark::State& state) {
    host_install(nullptr);
    setvidmode(0x12);
    initvideovars();
    wleft = 0, wtop = 0, wright = 639, wbottom = 479;
    shown_frame frame;
    frame.update();
    std::vector<uint32_t> whole(640 * 480);
    double one_s = 0, whole_s = 0;
    uint8_t c = 1;
    for (auto _ : state) {
        setpoint(321, 240, c);
        c = uint8_t(c % 15 + 1);
        const double one = seconds_of([&] {
            if (frame.is_new())
                frame.update();
        });
        whole_s += seconds_of([&] { vga_render_rgb(whole.data(), 480); });
        benchmark::DoNotOptimize(whole.data());
        one_s += one;
        state.SetIterationTime(one);
    }
    state.counters["ratio"] = whole_s > 0 ? one_s / whole_s : 0;
    state.counters["full_frame_us"] = benchmark::Counter(whole_s * 1e6 / double(state.iterations()));
}
BENCHMARK(BM_OnePixelPresentedAgainstFullFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The rows a click on a toggle brings to the host, against
// the one span from the first row the adapter marked to the last, which a
// host converted and sent before; "ratio" is rows / span. The pointer is in
// place and shown first, so only what the input changed is counted.
void BM_RowsSentForAToggleClick(benchmark::State& state) {
    const int x = 20, y = 241;  // the Tree box
    editing_screen();
    shown_frame frame;
    frame.update();
    double rows = 0, span = 0;
    for (auto _ : state) {
        through_host("move " + std::to_string(x) + " " + std::to_string(y) + "\nkey x\n", dispatch_until_a_key);
        frame.update();
        through_host("press left\nrelease left\nkey x\n", dispatch_until_a_key);
        const vga_row_set changed = frame.update();
        int first = -1, last = -1;
        frame.marked().for_each_span([&](int f, int l) {
            if (first < 0)
                first = f;
            last = l;
        });
        rows += changed.count();
        span += first < 0 ? 0 : last - first;
    }
    state.counters["rows"] = rows / double(state.iterations());
    state.counters["span_rows"] = span / double(state.iterations());
    state.counters["ratio"] = span > 0 ? rows / span : 0;
}

BENCHMARK(BM_RowsSentForAToggleClick)->Unit(benchmark::kMillisecond);

// The rows an undo of that click draws (Ctrl+Z as the main loop takes it:
// the step, then the bars redrawn as after every key), against the rows a
// repaint of the whole screen draws; "sent" are the rows that then differ.
void BM_RowsDrawnForAnUndoOfAToggle(benchmark::State& state) {
    editing_screen();
    undo_restart();
    shown_frame frame;
    frame.update();
    double drawn = 0, sent = 0, whole = 0;
    for (auto _ : state) {
        through_host("move 20 241\npress left\nrelease left\nkey x\n", dispatch_until_a_key);
        undo_take_changes();
        frame.update();
        undo_step();
        refreshbargraphs();
        sent += frame.update().count();
        drawn += frame.marked().count();
        repaintmainscreen();
        refreshbargraphs();
        frame.update();
        whole += frame.marked().count();
    }
    const double n = double(state.iterations());
    state.counters["rows_drawn"] = drawn / n;
    state.counters["rows_sent"] = sent / n;
    state.counters["whole_rows"] = whole / n;
    state.counters["ratio"] = whole > 0 ? drawn / whole : 0;
}
BENCHMARK(BM_RowsDrawnForAnUndoOfAToggle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
