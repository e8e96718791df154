// The contact sheet and the growth animation: how fast our deflate packs
// them against zlib, and how much memory making them takes.
//
// BM_DeflateAgainstZlib packs the rows of a 1,000-crop sheet (random
// pictures, the worst case for packing) with our deflate and with zlib at
// its default level 6, in turns, and gives the medians: time and size
// ratios, ours over zlib's. The goal: time at most 1.0, size at most 1.02
// (a run above 1.02 in size fails).
//
// BM_ContactSheet makes sheets of 10 and 10,000 crops straight to a sink,
// as vornel-crp writes them to the file: the most heap in use at once must
// be the same for both, within 2 MiB (a run above fails).
//
// BM_Animation writes the eight growth phases at scale 1 and 8: the peaks
// may differ by no more than one frame at scale 8 (a run above fails).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "png/deflate.h"
#include "png/png.h"
#include "sheet/contactsheet.h"

#include "heapcount.h"

namespace {

struct crop_folder {
    std::string dir;
    std::vector<std::string> files;
    explicit crop_folder(int n) {
        dir = std::filesystem::temp_directory_path().string() + "/vornel-bench-sheet-" + std::to_string(getpid()) +
              "-" + std::to_string(n);
        std::filesystem::create_directories(dir);
        std::mt19937 rng(1);
        std::vector<char> bytes(5890);
        for (int i = 0; i < n; ++i) {
            for (char& b : bytes)
                b = char(rng());
            const std::string path = dir + "/crop" + std::to_string(i) + ".crp";
            std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
            files.push_back(path);
        }
    }
    ~crop_folder() { std::filesystem::remove_all(dir); }
};

// The peaks of the sheets measured so far, by number of crops.
std::map<int, double> sheet_peaks;

void BM_ContactSheet(benchmark::State& state) {
    const int crops = int(state.range(0));
    const crop_folder folder(crops);
    size_t png_bytes = 0;
    double worst = 0;
    for (auto _ : state) {
        std::string why;
        std::vector<sheet_failure> failed;
        png_bytes = 0;
        worst = std::max(worst, peak_of([&] {
                             why = make_contact_sheet(
                                 folder.files, sheet_order::name, 1, [&](const uint8_t*, size_t n) { png_bytes += n; },
                                 failed);
                         }));
        if (!why.empty()) {
            state.SkipWithError(why.c_str());
            return;
        }
    }
    sheet_peaks[crops] = worst;
    state.counters["peak_heap_MiB"] = worst / MIB;
    state.counters["png_MiB"] = double(png_bytes) / MIB;
    const double least = sheet_peaks.begin()->second;
    state.counters["above_smallest_MiB"] = (worst - least) / MIB;
    if (worst - least > 2 * MIB)
        state.SkipWithError(("the sheet of " + std::to_string(crops) + " crops took " +
                             std::to_string((worst - least) / MIB) + " MiB more than the smallest")
                                .c_str());
}
BENCHMARK(BM_ContactSheet)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The rows of a sheet as the deflate sees them: a filter byte, then indices.
std::vector<uint8_t> sheet_rows(int crops) {
    const crop_folder folder(crops);
    contact_sheet sheet;
    if (const reason why = make_contact_sheet(folder.files, sheet_order::name, 1, sheet); why.failed()) {
        std::fprintf(stderr, "bench_sheet: no sheet of %d crops: %s\n", crops, why.c_str());
        std::exit(1);
    }
    // The image data unpacked by zlib: the sheet is taller than our reader
    // takes.
    std::vector<uint8_t> packed;
    const std::vector<uint8_t>& f = sheet.png;
    const auto be32 = [&](size_t at) {
        return uint32_t(f[at]) << 24 | uint32_t(f[at + 1]) << 16 | uint32_t(f[at + 2]) << 8 | f[at + 3];
    };
    for (size_t at = 8; at + 12 <= f.size();) {
        const uint32_t len = be32(at);
        if (std::memcmp(&f[at + 4], "IDAT", 4) == 0)
            packed.insert(packed.end(), &f[at + 8], &f[at + 8 + len]);
        at += 12 + len;
    }
    const size_t height = sheet_layout::HEADER_HEIGHT + size_t(sheet_layout::ROW_HEIGHT) * size_t(crops);
    std::vector<uint8_t> raw(height * (size_t(sheet_layout::WIDTH) + 1));
    uLongf n = uLongf(raw.size());
    if (uncompress(raw.data(), &n, packed.data(), uLong(packed.size())) != Z_OK || n != raw.size())
        raw.clear();
    return raw;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_DeflateAgainstZlib(benchmark::State& state) {
    const std::vector<uint8_t> raw = sheet_rows(int(state.range(0)));
    if (raw.empty()) {
        state.SkipWithError("the sheet's rows could not be unpacked");
        return;
    }
    const size_t row = size_t(sheet_layout::WIDTH) + 1;
    std::vector<double> ours, theirs;
    size_t our_size = 0, their_size = 0;
    std::vector<uint8_t> packed(compressBound(uLong(raw.size())));
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        for (int run = 0; run < 5; ++run) {
            // Row by row, as the sheet packs them.
            auto t0 = clock::now();
            zlib_deflater z;
            std::vector<uint8_t> out;
            our_size = 0;
            for (size_t at = 0; at < raw.size(); at += row) {
                z.add(&raw[at], std::min(row, raw.size() - at));
                z.take_into(out);
                our_size += out.size();
                out.clear();
            }
            z.finish();
            our_size += z.take().size();
            ours.push_back(std::chrono::duration<double, std::milli>(clock::now() - t0).count());

            t0 = clock::now();
            uLongf n = uLongf(packed.size());
            if (compress2(packed.data(), &n, raw.data(), uLong(raw.size()), 6) != Z_OK) {
                state.SkipWithError("zlib failed");
                return;
            }
            their_size = n;
            theirs.push_back(std::chrono::duration<double, std::milli>(clock::now() - t0).count());
        }
    }
    const double size_ratio = double(our_size) / double(their_size);
    state.counters["ours_ms"] = median(ours);
    state.counters["zlib6_ms"] = median(theirs);
    state.counters["time_ratio"] = median(ours) / median(theirs);
    state.counters["ours_MiB"] = double(our_size) / MIB;
    state.counters["zlib6_MiB"] = double(their_size) / MIB;
    state.counters["size_ratio"] = size_ratio;
    if (size_ratio > 1.02)
        state.SkipWithError(("our deflate is " + std::to_string(size_ratio) + "x zlib's size").c_str());
}
BENCHMARK(BM_DeflateAgainstZlib)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

std::map<int, double> animation_peaks;

void BM_Animation(benchmark::State& state) {
    const int scale = int(state.range(0)), side = 16 * scale;
    std::mt19937 rng(2);
    size_t bytes = 0;
    double worst = 0;
    for (auto _ : state) {
        worst = std::max(worst, peak_of([&] {
                             png_animation_writer a(side, side, std::vector<png_rgb>(16), 8, 400,
                                                    [&](const uint8_t*, size_t n) { bytes += n; });
                             // Each row scaled from the 16 x 16 picture as it is
                             // written, as export --animate makes them.
                             std::vector<uint8_t> picture(256), row(static_cast<size_t>(side));
                             for (int f = 0; f < 8; ++f) {
                                 for (uint8_t& p : picture)
                                     p = uint8_t(rng() & 15);
                                 for (int y = 0; y < side; ++y) {
                                     for (int x = 0; x < side; ++x)
                                         row[size_t(x)] = picture[size_t(y / scale) * 16 + size_t(x / scale)];
                                     a.add_row(row.data());
                                 }
                             }
                             a.finish();
                         }));
    }
    animation_peaks[scale] = worst;
    const double frame = double(side) * side;
    state.counters["peak_heap_KiB"] = worst / 1024;
    state.counters["frame_KiB"] = frame / 1024;
    const double least = animation_peaks.begin()->second;
    if (worst - least > frame)
        state.SkipWithError("the animation's memory grows with more than one frame");
}
BENCHMARK(BM_Animation)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
BENCHMARK_MAIN();
