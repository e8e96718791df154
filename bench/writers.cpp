// Writers meeting one crop, in the large: a thousand pairs of vornel-crp set
// at once on one file (each pair's two changes must both land), and writes
// in place of a crop over a 4 MB file killed at moments spread over the
// write (after the next vornel-crp on it, no file may be a mixture). Each
// run that breaks either is reported failed.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/otherwriters.h"
#include "system/safewrite.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

constexpr int PAIRS = 1000;
constexpr int KILLS = 827;

// A scratch folder for one benchmark, named after the process id so that two runs at once don't
// share it. The destructor takes the error_code form of remove_all, so a failed removal does not
// throw.
struct Folder {
    std::string dir = (fs::temp_directory_path() / ("vornel-bench-writers-" + std::to_string(getpid()))).string();
    Folder() { fs::create_directories(dir); }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
};

// A file that can't be opened comes back empty, so the comparisons below count it as wrong.
std::vector<uint8_t> slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates and rewrites the existing file, so a hard link to it stays a link. The temporary
// stream closes at the end of the statement, before another process is started on the file.
void spill(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

int crp(const Folder& f, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {VORNEL_CRP_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return start_program(f.dir, argv, "/dev/null").wait();
}

void BM_PairsOfSetAtOnceOnOneFile(benchmark::State& state) {
    Folder f;
    const std::string sample = std::string(VORNEL_BUILD_DATA_DIR) + "/samples/wheat.crp";
    const std::vector<uint8_t> base = slurp(sample);
    std::vector<std::vector<uint8_t>> want;
    // The expected bytes for each value come from one set making both changes with no rival;
    // want[v - 1] belongs to value v.
    for (int v = 1; v <= 7; ++v) {
        spill(f.path("want.crp"), base);
        crp(f, {"set", "want.crp", "pest=" + std::to_string(v), "weed=" + std::to_string(v)});
        want.push_back(slurp(f.path("want.crp")));
    }
    int lost = 0, failed = 0;
    for (auto _ : state) {
        const auto t0 = clock_type::now();
        for (int i = 0; i < PAIRS; ++i) {
            // Runs through 1 to 7: i = 6 gives 7, i = 7 gives 1 again.
            const int v = i % 7 + 1;
            spill(f.path("f.crp"), base);
            // Both programs are started before either is waited for, so that their writes can
            // overlap.
            running a =
                start_program(f.dir, {VORNEL_CRP_BIN, "set", "f.crp", "pest=" + std::to_string(v)}, "/dev/null");
            running b =
                start_program(f.dir, {VORNEL_CRP_BIN, "set", "f.crp", "weed=" + std::to_string(v)}, "/dev/null");
            // Adds 0, 1 or 2; both programs have ended before the file is read.
            failed += (a.wait() != 0) + (b.wait() != 0);
            lost += slurp(f.path("f.crp")) != want[size_t(v - 1)];
        }
        state.SetIterationTime(std::chrono::duration<double>(clock_type::now() - t0).count());
    }
    state.counters["pairs"] = PAIRS;
    state.counters["lost"] = lost;
    state.counters["failed"] = failed;
    if (lost != 0 || failed != 0)
        state.SkipWithError("a pair of set lost a change or failed");
}
BENCHMARK(BM_PairsOfSetAtOnceOnOneFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_KilledWritesInPlaceOverA4MBFile(benchmark::State& state) {
    Folder f;
    std::mt19937 rng(1);
    std::vector<uint8_t> old(4 << 20), now(5890);
    for (auto& b : old)
        b = uint8_t(rng());
    for (auto& b : now)
        b = uint8_t(rng());
    spill(f.path("f.crp"), old);
    fs::create_hard_link(f.path("f.crp"), f.path("g.crp"));  // written in place
    // The child leaves by _exit, so it never returns into the benchmark, where Folder's destructor
    // would delete the files under the parent.
    const auto writer = [&] {
        const pid_t child = fork();
        if (child == 0)
            _exit(safe_write_file(f.path("f.crp").c_str(), now.data(), now.size()) ? 0 : 1);
        return child;
    };
    // One write left to finish, timed with its fork and wait, sets the span the kills are spread
    // over.
    const auto t0 = clock_type::now();
    waitpid(writer(), nullptr, 0);
    const long took = long(std::chrono::duration_cast<std::chrono::microseconds>(clock_type::now() - t0).count());
    int mixed = 0;
    for (auto _ : state) {
        const auto t1 = clock_type::now();
        for (int i = 0; i < KILLS; ++i) {
            spill(f.path("f.crp"), old);
            const pid_t child = writer();
            // Sleeps 0 to took microseconds. A child already finished stays unreaped until
            // waitpid, so its pid can't pass to another process before the kill.
            std::this_thread::sleep_for(std::chrono::microseconds(long(rng() % unsigned(took + 1))));
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            // Reading through the other name undoes a cut write, as read_head does by
            // undo_cut_write; the bytes are judged afterwards, not the exit status.
            crp(f, {"show", "g.crp"});
            const std::vector<uint8_t> got = slurp(f.path("f.crp"));
            // Wholly old (killed early) and wholly new (finished in time) both pass.
            mixed += got != old && got != now;
        }
        state.SetIterationTime(std::chrono::duration<double>(clock_type::now() - t1).count());
    }
    state.counters["kills"] = KILLS;
    state.counters["mixed"] = mixed;
    state.counters["write_us"] = double(took);
    if (mixed != 0)
        state.SkipWithError("a killed write in place left a mixed file");
}
BENCHMARK(BM_KilledWritesInPlaceOverA4MBFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
