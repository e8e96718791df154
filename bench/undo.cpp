// What undo and kept changes cost. An undo step (the state put back and the
// main screen repainted) against the repaint alone, in the same run; the
// goal is an undo under one frame (16 ms). A write of kept changes against
// a Save of the crop, which goes the same safe way to disk.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "crop/cropfile.h"
#include "crop/hotboxes.h"
#include "history/keptfiles.h"
#include "history/undo.h"
#include "machine/host.h"
#include "machine/irq.h"
#include "screen/repaint.h"
#include "shell/vornel.h"
#include "state/croprecord.h"
#include "state/editorcrop.h"
#include "state/globals.h"
#include "video/ega.h"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_of(const std::function<void()>& f) {
    const auto t0 = clock_type::now();
    f();
    return std::chrono::duration<double>(clock_type::now() - t0).count();
}

// The editor's screen and the sample crop, as after start-up, without a host.
void editor() {
    static bool done = false;
    if (done)
        return;
    done = true;
    ::setenv("VORNEL_DATA_DIR", VORNEL_BUILD_DATA_DIR, 1);
    host_install(nullptr);
    sti();
    setvidmode(0x12);
    readtiles();
    initvideovars();
    wleft = 0, wtop = 0, wright = scrxres, wbottom = scryres;
    readpalette("gralden.pal");
    readblock("egafont.fnt", fontbase, 3008);
    install_mainscreen_painter(paintmainscreen);
    read_crop_definition((std::string(VORNEL_BUILD_DATA_DIR) + "/samples/wheat.crp").c_str());
    undo_restart();
}

// Each pair is one change undone and redone: two steps, each with its repaint,
// timed against two repaints.
void BM_UndoStep(benchmark::State& state) {
    editor();
    // A change of a toggle and of one picture row, as a stroke and a click make.
    hboxlist[34].bgvalue ^= 1;
    for (int i = 0; i < 16; ++i)
        bigpicture[i] ^= 0xFF;
    undo_take_changes();
    double steps_s = 0, repaint_s = 0;
    for (auto _ : state) {
        const double s = seconds_of([] {
            undo_step();
            redo_step();
        });
        repaint_s += seconds_of([] {
            repaintmainscreen();
            repaintmainscreen();
        });
        steps_s += s;
        state.SetIterationTime(s / 2);
    }
    state.counters["ratio"] = repaint_s > 0 ? steps_s / repaint_s : 0;
    state.counters["repaint_us"] = benchmark::Counter(repaint_s * 1e6 / 2 / double(state.iterations()));
}
BENCHMARK(BM_UndoStep)->UseManualTime()->Unit(benchmark::kMillisecond);

// One write of kept changes against one Save, both into a folder of their own.
void BM_KeptWrite(benchmark::State& state) {
    editor();
    const std::string dir = std::filesystem::temp_directory_path() / ("vornel-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ::setenv("XDG_STATE_HOME", dir.c_str(), 1);
    const std::string crop = dir + "/bench.crp";
    const std::string key = recovery_key(crop.c_str());
    const statebytes s = capture_state();
    double kept_s = 0, save_s = 0;
    for (auto _ : state) {
        const double k = seconds_of([&] { recovery_write(key, s, 0, nullptr); });
        save_s += seconds_of([&] { write_crop_definition(crop.c_str()); });
        kept_s += k;
        state.SetIterationTime(k);
    }
    state.counters["ratio"] = save_s > 0 ? kept_s / save_s : 0;
    state.counters["save_us"] = benchmark::Counter(save_s * 1e6 / double(state.iterations()));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_KeptWrite)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
