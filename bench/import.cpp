// The import's decoding of the worst small files it takes, against the
// 640 x 480 template it is made for ("ratio": worst / template, measured in
// the same run). The goal: no import stalls the page's one thread for more
// than 100 ms, so each worst case stays within a few milliseconds natively
// (the page runs some 2-3 times slower). "peak_bytes" is the decoder's own
// count of what it held at once.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <random>

#include "import/picturefile.h"
#include "png/deflate.h"
#include "png/inflate.h"
#include "png/png.h"

namespace {

using bytes = std::vector<uint8_t>;

void put32(bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}

// A PNG whose pixel data are all zero bytes: a bomb that packs some
// thousand to one.
bytes zero_png(uint32_t w, uint32_t h, uint8_t colour, bool interlaced) {
    const int channels = colour == 6 ? 4 : 1;
    size_t raw = 0;
    for (auto [x0, y0, dx, dy] : interlaced ? std::vector<std::array<uint32_t, 4>>{{0, 0, 8, 8},
                                                                                   {4, 0, 8, 8},
                                                                                   {0, 4, 4, 8},
                                                                                   {2, 0, 4, 4},
                                                                                   {0, 2, 2, 4},
                                                                                   {1, 0, 2, 2},
                                                                                   {0, 1, 1, 2}}
                                            : std::vector<std::array<uint32_t, 4>>{{0, 0, 1, 1}}) {
        const size_t pw = w > x0 ? (w - x0 + dx - 1) / dx : 0, ph = h > y0 ? (h - y0 + dy - 1) / dy : 0;
        if (pw != 0)
            raw += ph * (1 + pw * channels);
    }
    bytes f = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char* type, const bytes& data) {
        put32(f, uint32_t(data.size()));
        const size_t start = f.size();
        f.insert(f.end(), type, type + 4);
        f.insert(f.end(), data.begin(), data.end());
        uint32_t c = 0xFFFFFFFFu;
        for (size_t i = start; i < f.size(); ++i) {
            c ^= f[i];
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        put32(f, c ^ 0xFFFFFFFFu);
    };
    bytes ihdr;
    put32(ihdr, w);
    put32(ihdr, h);
    ihdr.insert(ihdr.end(), {8, colour, 0, 0, uint8_t(interlaced ? 1 : 0)});
    chunk("IHDR", ihdr);
    if (colour == 3)
        chunk("PLTE", {0, 0, 0});
    chunk("IDAT", zlib_deflate(bytes(raw, 0)));
    chunk("IEND", {});
    return f;
}

bytes template_png() {
    std::mt19937 rng(3);
    png_indexed t{640, 480, bytes(640 * 480, 0), {}};
    for (int i = 0; i < 16; ++i)
        t.palette.push_back({uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 7)});
    for (int y = 0; y < 112; ++y)
        for (int x = 0; x < 128; ++x)
            t.pixels[size_t(y) * 640 + size_t(x)] = uint8_t(rng() % 16);
    return png_encode(t);
}

// An uncompressed 24-bit BMP of w x h black pixels.
bytes black_bmp(uint32_t w, uint32_t h) {
    const uint32_t row = (w * 3 + 3) / 4 * 4, size = 54 + row * h;
    bytes f(size, 0);
    auto le = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            f[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B', f[1] = 'M';
    le(2, size, 4), le(10, 54, 4), le(14, 40, 4), le(18, w, 4), le(22, h, 4), le(26, 1, 2), le(28, 24, 2);
    return f;
}

double seconds_to_decode(const bytes& file, size_t& peak) {
    const auto t0 = std::chrono::steady_clock::now();
    picture_source s;
    benchmark::DoNotOptimize(decode_picture(file, 112, s));
    peak = s.peak_bytes;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void decode_against_template(benchmark::State& state, const bytes& worst) {
    static const bytes tpl = template_png();
    double worst_s = 0, tpl_s = 0;
    size_t peak = 0, tpl_peak = 0;
    for (auto _ : state) {
        const double w = seconds_to_decode(worst, peak);
        tpl_s += seconds_to_decode(tpl, tpl_peak);
        worst_s += w;
        state.SetIterationTime(w);
    }
    state.counters["ratio"] = tpl_s > 0 ? worst_s / tpl_s : 0;
    state.counters["template_us"] = benchmark::Counter(tpl_s * 1e6 / double(state.iterations()));
    state.counters["peak_bytes"] = double(peak);
    state.counters["file_bytes"] = double(worst.size());
}

void BM_PngBombTopRows(benchmark::State& state) {
    static const bytes bomb = zero_png(8192, 4096, 3, false);  // 32 MiB of rows
    decode_against_template(state, bomb);
}

void BM_PngInterlacedAtTheLimit(benchmark::State& state) {
    static const bytes f = zero_png(700, 700, 6, true);  // just under 2 MiB of rows
    decode_against_template(state, f);
}

void BM_BmpAtTheLimit(benchmark::State& state) {
    static const bytes f = black_bmp(1280, 800);  // just under 1 M pixels
    decode_against_template(state, f);
}

}  // namespace

BENCHMARK(BM_PngBombTopRows)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngInterlacedAtTheLimit)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpAtTheLimit)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
