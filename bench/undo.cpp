// What undo and kept changes cost. An undo step (the state put back and what
// it changed drawn) against a repaint of the whole main screen, in the same
// run; the goal is an undo under one frame (16 ms). A write of kept changes against
// a Save of the crop, which goes the same safe way to disk.
//
// BM_HistoryPeakHeap makes thousands of the largest changes (Clear, imports,
// strokes over whole pictures, undos and new changes after them) and counts
// the heap the history takes at its most: within its bound of 16 MiB, or the
// run fails; and the last 1,000 changes must still undo.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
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

#include "../tests/support/samplescreen.h"
#include "heapcount.h"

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
    open_sample_screen();
    undo_restart();
}

// Each pair is one change undone and redone: two steps, each drawing what it
// changed, timed against two repaints of the whole screen.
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

// The largest changes the editor makes, one after another: an import (every
// picture new), Clear (pictures, name and texts blank), a stroke over every
// cell of the big picture, and now and then a few undone and a new change
// made over them.
void big_changes(int count) {
    std::mt19937 rng(7);
    auto each_picture = [](auto f) {
        for (auto* pic : {&growphasespics[0], &bigpicture[0], &fieldpicture[0], &harvestandseed[0]})
            f(pic, pic == growphasespics ? sizeof growphasespics
                   : pic == bigpicture   ? sizeof bigpicture
                   : pic == fieldpicture ? sizeof fieldpicture
                                         : sizeof harvestandseed);
    };
    for (int i = 0; i < count; ++i) {
        switch (i % 3) {
        case 0:
            each_picture([&](uint8_t* p, size_t n) {
                for (size_t k = 0; k < n; ++k)
                    p[k] = uint8_t(rng());
            });
            break;
        case 1:
            each_picture([](uint8_t* p, size_t n) { std::memset(p, 0, n); });
            std::memset(workcropdata.cropname, ' ', sizeof workcropdata.cropname);
            std::memset(worktextdata, ' ', sizeof worktextdata);
            break;
        default:
            for (uint8_t& b : bigpicture)
                b = uint8_t(~b ^ rng());
        }
        undo_take_changes();
        if (i % 97 == 96)
            for (int k = 0; k < 5; ++k)
                undo_step();
    }
}

void BM_HistoryPeakHeap(benchmark::State& state) {
    editor();
    constexpr int CHANGES = 4000;  // far more than the bound holds of such changes
    double worst = 0;
    int undone = 0;
    for (auto _ : state) {
        undo_restart();
        worst = std::max(worst, peak_of([] { big_changes(CHANGES); }));
        state.PauseTiming();
        for (undone = 0; undone < 1000 && undo_step(); ++undone) {
        }
        state.ResumeTiming();
    }
    state.counters["peak_heap_MiB"] = worst / MIB;
    state.counters["bound_MiB"] = 16;
    if (worst > 16 * MIB)
        state.SkipWithError(("the history took " + std::to_string(worst / MIB) + " MiB, above its 16 MiB").c_str());
    else if (undone < 1000)
        state.SkipWithError(("only " + std::to_string(undone) + " of the last 1,000 changes undo").c_str());
    undo_restart();
}
BENCHMARK(BM_HistoryPeakHeap)->Unit(benchmark::kMillisecond)->Iterations(1);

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
