// Helpers for tests that run the programs: the one way a test starts one
// (run_program, and run_replay for a script), with the files around it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A fresh empty directory under the system's temporary directory.
std::string make_temp_dir(const std::string& tag);

std::vector<uint8_t> read_file(const std::string& path);
void write_file(const std::string& path, const std::vector<uint8_t>& bytes);
bool file_exists(const std::string& path);

struct ReplayResult {
    int status = -1;     // the exit status of vornel-replay
    std::string output;  // what it printed, stdout and stderr together
};

// Writes `script` to DIR/test.replay and runs, in DIR,
//   vornel-replay --snap-dir DIR test.replay ARGS...
ReplayResult run_replay(const std::string& dir, const std::string& script, const std::vector<std::string>& args);

struct ProgramResult {
    int status = -1;
    std::string out, err;  // what it printed on stdout and on stderr
};
// What a run is given besides its arguments.
struct RunOptions {
    std::vector<std::string> unset;                        // environment variables taken away
    std::vector<std::pair<std::string, std::string>> set;  // and set (an empty value stays set)
    std::optional<std::string> input;                      // its stdin (else the test's own)
    bool merge_stderr = false;                             // stderr into `out`, in order
};
// Runs argv (argv[0] a path to the program) in DIR. A program killed by a
// signal has status 128 + the signal.
ProgramResult run_program(const std::string& dir, const std::vector<std::string>& argv, const RunOptions& options = {});

// A snapshot PNG as the replay host writes it: one colour index per pixel.
struct IndexedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    uint8_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};
IndexedImage read_snapshot(const std::string& path);

// Path of a sample crop built from data/samples (e.g. "wheat").
std::string sample_crop_path(const std::string& name);
