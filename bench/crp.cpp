// vornel-crp over many files, each figure a ratio measured in the same run:
// set on one file in a folder of 10,000 against a folder of one; a batch set
// of 10,000 files per file against a single set; show --json against
// --csv over the same files. The program runs as the user runs it, a
// process a call, its output thrown away.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

constexpr int MANY = 10000;

// Runs vornel-crp with args; its seconds, or -1 when it failed.
double run_crp(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string bin = VORNEL_CRP_BIN;
    argv.push_back(bin.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto t0 = clock_type::now();
    pid_t pid = 0;
    int status = 1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        waitpid(pid, &status, 0);
    const double s = std::chrono::duration<double>(clock_type::now() - t0).count();
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

// A folder of n copies of the sample crop, made once per run.
struct Folder {
    std::string dir;
    std::vector<std::string> files;
    Folder(const std::string& name, int n) {
        dir = (fs::temp_directory_path() / ("vornel-bench-" + std::to_string(getpid()) + "-" + name)).string();
        fs::create_directories(dir);
        const std::string sample = std::string(VORNEL_BUILD_DATA_DIR) + "/samples/wheat.crp";
        for (int i = 0; i < n; ++i) {
            files.push_back(dir + "/c" + std::to_string(i) + ".crp");
            fs::copy_file(sample, files.back(), fs::copy_options::overwrite_existing);
        }
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Folder& one_file() {
    static Folder f("one", 1);
    return f;
}
Folder& many_files() {
    static Folder f("many", MANY);
    return f;
}

std::string next_price() {
    static int n = 0;
    return "seed_price=" + std::to_string(n++ % 100);
}

void BM_SetInAFolderOf10000AgainstAFolderOf1(benchmark::State& state) {
    Folder& one = one_file();
    Folder& many = many_files();
    double one_s = 0, many_s = 0;
    for (auto _ : state) {
        const double m = run_crp({"set", many.files[MANY / 2], next_price()});
        const double o = run_crp({"set", one.files[0], next_price()});
        if (m < 0 || o < 0) {
            state.SkipWithError("vornel-crp set failed");
            return;
        }
        many_s += m;
        one_s += o;
        state.SetIterationTime(m);
    }
    state.counters["ratio"] = one_s > 0 ? many_s / one_s : 0;
    state.counters["one_file_folder_ms"] = one_s * 1e3 / double(state.iterations());
}
BENCHMARK(BM_SetInAFolderOf10000AgainstAFolderOf1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// One call over all 10,000 files: "per_file_ms" is its time a file;
// "ratio" that against one set of one file in the same folder.
void BM_BatchSetOf10000Files(benchmark::State& state) {
    Folder& many = many_files();
    double batch_s = 0, single_s = 0;
    for (auto _ : state) {
        std::vector<std::string> args = {"set"};
        args.insert(args.end(), many.files.begin(), many.files.end());
        args.push_back(next_price());
        const double b = run_crp(args);
        const double s = run_crp({"set", many.files[0], next_price()});
        if (b < 0 || s < 0) {
            state.SkipWithError("vornel-crp set failed");
            return;
        }
        batch_s += b;
        single_s += s;
        state.SetIterationTime(b);
    }
    const double per_file = batch_s / double(state.iterations()) / MANY;
    state.counters["per_file_ms"] = per_file * 1e3;
    state.counters["ratio"] = single_s > 0 ? per_file / (single_s / double(state.iterations())) : 0;
}
BENCHMARK(BM_BatchSetOf10000Files)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// show over 1,000 files as JSON Lines against CSV; "ratio" is json / csv.
void BM_ShowJsonAgainstCsv(benchmark::State& state) {
    Folder& many = many_files();
    std::vector<std::string> files(many.files.begin(), many.files.begin() + 1000);
    double json_s = 0, csv_s = 0;
    for (auto _ : state) {
        std::vector<std::string> json = {"show", "--json"}, csv = {"show", "--csv"};
        json.insert(json.end(), files.begin(), files.end());
        csv.insert(csv.end(), files.begin(), files.end());
        const double j = run_crp(json);
        const double c = run_crp(csv);
        if (j < 0 || c < 0) {
            state.SkipWithError("vornel-crp show failed");
            return;
        }
        json_s += j;
        csv_s += c;
        state.SetIterationTime(j);
    }
    state.counters["ratio"] = csv_s > 0 ? json_s / csv_s : 0;
    state.counters["csv_us_per_file"] = csv_s * 1e6 / double(state.iterations()) / double(files.size());
    state.counters["json_us_per_file"] = json_s * 1e6 / double(state.iterations()) / double(files.size());
}
BENCHMARK(BM_ShowJsonAgainstCsv)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
