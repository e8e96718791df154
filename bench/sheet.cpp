// The contact sheet of many crops: its memory must not grow with the
// unpacked picture (1,000 crops make a 1140 x 80,032 sheet, 87 MiB of
// pixels), only with the packed file, which is made a row at a time and
// joined into one buffer for the write at the end. The crops have random
// pictures, the worst case for packing. Counters: the most heap in use at
// once while the sheet is made, the unpacked picture's size, the file's,
// and the ratio of the peak to the unpacked size.
//
// The bound: at most twice the packed file (its pieces and the joined
// buffer) plus 4 MiB, and for 1,000 crops under 32 MiB; a run above fails.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "sheet/contactsheet.h"

namespace {

constexpr double BOUND_MIB = 32, SLACK_MIB = 4;

std::atomic<size_t> live{0}, peak{0};

}  // namespace

// Every allocation of the program is counted. Kept out of line: the
// compiler must not pair a new-expression with the free inside.
__attribute__((noinline)) void* operator new(size_t n) {
    void* p = std::malloc(n);
    if (p == nullptr)
        throw std::bad_alloc();
    const size_t now = live += malloc_usable_size(p);
    size_t was = peak.load();
    while (now > was && !peak.compare_exchange_weak(was, now)) {
    }
    return p;
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    if (p == nullptr)
        return;
    live -= malloc_usable_size(p);
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

std::vector<std::string> random_crops(const std::string& dir, int n) {
    std::filesystem::create_directories(dir);
    std::mt19937 rng(1);
    std::vector<std::string> files;
    std::vector<char> bytes(5890);
    for (int i = 0; i < n; ++i) {
        for (char& b : bytes)
            b = char(rng());
        const std::string path = dir + "/crop" + std::to_string(i) + ".crp";
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        files.push_back(path);
    }
    return files;
}

void BM_ContactSheet(benchmark::State& state) {
    const int crops = int(state.range(0));
    const std::string dir =
        std::filesystem::temp_directory_path().string() + "/vornel-bench-sheet-" + std::to_string(getpid());
    const std::vector<std::string> files = random_crops(dir, crops);
    size_t png_bytes = 0;
    double worst = 0;
    for (auto _ : state) {
        const size_t before = live.load();
        peak = before;
        contact_sheet sheet;
        const std::string why = make_contact_sheet(files, sheet_order::name, 1, sheet);
        if (!why.empty()) {
            state.SkipWithError(why.c_str());
            break;
        }
        png_bytes = sheet.png.size();
        worst = std::max(worst, double(peak.load() - before));
    }
    std::filesystem::remove_all(dir);
    const double unpacked =
        double(sheet_layout::WIDTH) * (sheet_layout::HEADER_HEIGHT + sheet_layout::ROW_HEIGHT * crops);
    state.counters["peak_heap_MiB"] = worst / (1 << 20);
    state.counters["unpacked_MiB"] = unpacked / (1 << 20);
    state.counters["png_MiB"] = double(png_bytes) / (1 << 20);
    state.counters["peak_to_unpacked"] = worst / unpacked;
    const double peak_mib = worst / (1 << 20), png_mib = double(png_bytes) / (1 << 20);
    if (peak_mib > 2 * png_mib + SLACK_MIB || (crops >= 1000 && peak_mib > BOUND_MIB))
        state.SkipWithError(("the sheet took " + std::to_string(peak_mib) + " MiB, above the stated bound").c_str());
}
BENCHMARK(BM_ContactSheet)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
BENCHMARK_MAIN();
