// What the kept changes of other crops cost a start: with 10,000 kept files
// of other crops in the folder, the start's look for the crop's own (the
// note of who holds it, and its sets). Goal: under 50 ms and 10 MB; a run
// over the memory bound is reported failed. The listing, which reads every
// file's header, is measured beside it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "history/keptfiles.h"

namespace {

namespace fs = std::filesystem;

constexpr int OTHERS = 10'000;
constexpr double MEMORY_BOUND_MB = 10;

// The folder, once: one kept set written as the editor writes it, and that
// file's bytes under the names of 10,000 other crops.
const std::string& folder() {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/vornel-bench-kept-XXXXXX";
        const std::string d = ::mkdtemp(tmpl) ? tmpl : "/tmp/vornel-bench-kept";
        ::setenv("XDG_STATE_HOME", d.c_str(), 1);
        std::string why;
        if (!recovery_write("/crops/first.crp", statebytes(5926, 1), 1, &why))
            std::fprintf(stderr, "cannot write kept changes: %s\n", why.c_str());
        const std::vector<keptchanges> sets = recovery_sets("/crops/first.crp");
        if (sets.empty())
            return d;
        std::vector<char> bytes(fs::file_size(sets[0].file));
        const int in = ::open(sets[0].file.c_str(), O_RDONLY);
        if (in < 0 || ::read(in, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
            std::fprintf(stderr, "cannot read %s\n", sets[0].file.c_str());
        ::close(in);
        for (int i = 0; i < OTHERS; ++i) {
            char name[128];
            std::snprintf(name, sizeof name, "%s/vornel/crop%05d.crp-%016x.1-%016x.kept", d.c_str(), i, i * 7919, i);
            const int out = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || ::write(out, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
                std::fprintf(stderr, "cannot write %s\n", name);
            ::close(out);
        }
        return d;
    }();
    return dir;
}

long maxrss_kb() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_StartAmongOthersKept(benchmark::State& state) {
    folder();
    const std::string key = "/crops/wheat.crp";
    const long before = maxrss_kb();
    size_t found = 0;
    for (auto _ : state) {
        found += recovery_sets(key).size();
        benchmark::DoNotOptimize(recovery_other_holder(key));
    }
    const double mb = double(maxrss_kb() - before) / 1024;
    state.counters["found"] = double(found);
    state.counters["peak_growth_MB"] = mb;
    if (mb > MEMORY_BOUND_MB)
        state.SkipWithError("a start among 10,000 others' kept files grew the memory over 10 MB");
}
BENCHMARK(BM_StartAmongOthersKept)->Unit(benchmark::kMillisecond);

void BM_ListingOfAll(benchmark::State& state) {
    folder();
    size_t listed = 0;
    for (auto _ : state)
        listed += recovery_list().size();
    state.counters["listed"] = benchmark::Counter(double(listed) / double(state.iterations()));
}
BENCHMARK(BM_ListingOfAll)->Unit(benchmark::kMillisecond);

// Leaves nothing behind in /tmp.
struct cleanup {
    ~cleanup() {
        std::error_code ec;
        if (std::getenv("XDG_STATE_HOME") &&
            std::string(std::getenv("XDG_STATE_HOME")).rfind("/tmp/vornel-bench-kept", 0) == 0)
            fs::remove_all(std::getenv("XDG_STATE_HOME"), ec);
    }
} cleaned;

}  // namespace

BENCHMARK_MAIN();
