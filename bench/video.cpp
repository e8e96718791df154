// The planar video library's heavy paths, and the host's frame conversion.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "machine/vga.h"
#include "video/ega.h"

namespace {

std::vector<uint8_t> random_bytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = uint8_t(rng());
    return v;
}

void graphics_screen() {
    setvidmode(0x12);
    initvideovars();
    wleft = 0;
    wtop = 0;
    wright = scrxres;
    wbottom = scryres;
}

void random_screen() {
    std::mt19937 rng(1);
    for (auto& plane : vga.planes)
        for (int i = 0; i < 480 * 80; ++i)
            plane[i] = uint8_t(rng());
}

constexpr size_t FRAME_PIXELS = 640 * 480;

// Converting a frame for the host against copying the same number of output
// bytes, both timed in the same run; "ratio" is render time / copy time.
void BM_RenderRgbAgainstMemcpy(benchmark::State& state) {
    graphics_screen();
    random_screen();
    std::vector<uint32_t> out(FRAME_PIXELS), src(FRAME_PIXELS, 0x00123456), copy(FRAME_PIXELS);
    using clock = std::chrono::steady_clock;
    double render_s = 0, copy_s = 0;
    for (auto _ : state) {
        const auto t0 = clock::now();
        vga_render_rgb(out.data(), 480);
        benchmark::ClobberMemory();
        const auto t1 = clock::now();
        std::memcpy(copy.data(), src.data(), FRAME_PIXELS * 4);
        benchmark::ClobberMemory();
        const auto t2 = clock::now();
        const double r = std::chrono::duration<double>(t1 - t0).count();
        render_s += r;
        copy_s += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(r);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(copy.data());
    state.counters["ratio"] = copy_s > 0 ? render_s / copy_s : 0;
    state.counters["memcpy_us"] = benchmark::Counter(copy_s * 1e6 / double(state.iterations()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FRAME_PIXELS * 4));
}
BENCHMARK(BM_RenderRgbAgainstMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A full-screen picture as start-up loads it: 48 chunks of ten rows.
void BM_Blit10linesFullScreen(benchmark::State& state) {
    graphics_screen();
    const auto file = random_bytes(48 * 3200, 2);
    for (auto _ : state) {
        for (uint16_t y = 0; int16_t(y) < scryres; y = uint16_t(y + 10))
            blit10lines(file.data() + 320 * y, y);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_Blit10linesFullScreen)->Unit(benchmark::kMicrosecond);

struct Place {
    uint16_t x, y;
};
// The fourteen 16 x 16 pictures' screen places: field pictures, growth
// phases, harvest and seed.
constexpr Place SMALL_PLACES[14] = {{512, 56},  {512, 144}, {72, 88},   {104, 88},  {72, 120},  {104, 120}, {160, 224},
                                    {200, 224}, {240, 224}, {280, 224}, {320, 224}, {360, 224}, {400, 224}, {440, 224}};

// All fifteen crop pictures drawn at double size, then read back at half size.
void BM_CropPicturesDrawAndReadBack(benchmark::State& state) {
    graphics_screen();
    const auto big = random_bytes(3584, 3);
    const auto small = random_bytes(14 * 128, 4);
    std::vector<uint8_t> bigback(3584), smallback(14 * 128);
    for (auto _ : state) {
        cetile112X64(200, 56, 0, big.data(), SCREEN_SEG);
        for (int i = 0; i < 14; ++i)
            exptile16X16(SMALL_PLACES[i].x, SMALL_PLACES[i].y, uint16_t(i), small.data(), SCREEN_SEG);
        readshrinkblock(200, 56, 224, 128, bigback.data());
        for (int i = 0; i < 14; ++i)
            readshrinkblock(SMALL_PLACES[i].x, SMALL_PLACES[i].y, 32, 32, smallback.data() + 128 * i);
        benchmark::ClobberMemory();
    }
    if (bigback != big || smallback != small)
        state.SkipWithError("the pictures did not read back as drawn");
}
BENCHMARK(BM_CropPicturesDrawAndReadBack)->Unit(benchmark::kMicrosecond);

// The flood fill's inner operation: one span per row across the big picture.
void BM_EnewhlineSpans(benchmark::State& state) {
    graphics_screen();
    wleft = 200;
    wtop = 56;
    wright = 424;
    wbottom = 184;
    uint8_t colour = 0;
    for (auto _ : state) {
        for (int16_t y = 56; y < 184; ++y)
            enewhline(int16_t(203 + y % 5), int16_t(421 - y % 3), y, colour);
        colour = uint8_t((colour + 1) & 15);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EnewhlineSpans)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
