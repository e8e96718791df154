// Helpers for tests that run the editor end to end through vornel-replay.
#include "support/replay.h"

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

// Starts programs in child processes for the tests, collects what they print and how they ended,
// and handles the files around them. run_replay writes its script and run_program chooses where
// stderr goes; both then use run_child, which forks, redirects the standard streams, sends the
// input, drains the output and waits, in that order. read_snapshot turns a palette PNG into one
// index byte per pixel. Failed opens, pipes and forks are thrown as std::runtime_error, while a
// program's own failure comes back as its status.
std::string make_temp_dir(const std::string& tag) {
    std::string pattern = (fs::temp_directory_path() / ("vornel-" + tag + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer that ends in a null.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("cannot make a temporary directory " + pattern + ": " + std::strerror(errno));
    return buf.data();
}

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    // Stream-buffer iterators take the raw bytes, whitespace included; an empty file gives an
    // empty vector.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // One check covers both steps: a stream that failed to open stays failed through the write.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

bool file_exists(const std::string& path) {
    std::error_code ec;
    // The error_code overload returns false on a lookup error instead of throwing.
    return fs::exists(path, ec);
}

namespace {

// Runs argv_s in dir as `options` say; stdout (and stderr too when err_path
// is empty) comes back in `output`, stderr otherwise goes to the file
// err_path. Returns the exit status, 128 + the signal for a killed child.
int run_child(const std::string& dir, std::vector<std::string> argv_s, const std::string& err_path, std::string& output,
              const RunOptions& options = {}) {
    int pipefd[2], infd[2] = {-1, -1};
    if (pipe(pipefd) != 0 || (options.input && pipe(infd) != 0))
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    // These pointers lead into the strings of argv_s, which must stay unchanged until execv has
    // used them.
    std::vector<char*> argv;
    for (auto& s : argv_s)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    // Kept changes never go to the user's folder, nor from one run to the
    // next: each run has a folder of its own, gone when it ends. A test that
    // follows kept changes across runs names its folder in XDG_STATE_HOME
    // (one other than the test run's, VORNEL_TESTS_STATE).
    static int runs = 0;
    const char* state = getenv("XDG_STATE_HOME");
    // Empty means the inherited XDG_STATE_HOME is kept and nothing is removed afterwards. The
    // process id keeps apart test processes running side by side, the counter the runs within one.
    const std::string ownstate = !state || std::string(state) == VORNEL_TESTS_STATE
                                     ? (std::filesystem::temp_directory_path() /
                                        ("vornel-state-" + std::to_string(getpid()) + "-" + std::to_string(++runs)))
                                           .string()
                                     : std::string();
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        dup2(pipefd[1], 1);
        if (err_path.empty()) {
            dup2(pipefd[1], 2);
        } else {
            // Opened before chdir, so a relative err_path is taken from the test's own directory,
            // not from dir.
            FILE* e = std::fopen(err_path.c_str(), "wb");
            if (!e)
                _exit(126);
            dup2(fileno(e), 2);
        }
        if (options.input) {
            dup2(infd[0], 0);
            close(infd[0]);
            // The child must drop its copy of the write end, or its stdin would never reach end of
            // file.
            close(infd[1]);
        }
        close(pipefd[0]);
        close(pipefd[1]);
        // Removals come first, so a name in both lists ends up set.
        for (const std::string& name : options.unset)
            unsetenv(name.c_str());
        for (const auto& [name, value] : options.set)
            setenv(name.c_str(), value.c_str(), 1);
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        // Comes after the options, so a private folder takes precedence over an XDG_STATE_HOME
        // given there.
        if (!ownstate.empty())
            setenv("XDG_STATE_HOME", ownstate.c_str(), 1);
        execv(argv[0], argv.data());
        // Reached only if execv failed. _exit leaves alone the stdio buffers copied from the test
        // process, which exit would flush a second time. The parent sees 127 here, and 126 when
        // the set-up above failed.
        _exit(127);
    }
    // While the parent holds this write end, the read loop below can never see end of file.
    close(pipefd[1]);
    if (options.input) {
        // Small inputs only: all of it goes before the output is read.
        close(infd[0]);
        const std::string& in = *options.input;
        // write may accept only part of the data, so done counts what has gone and the rest is
        // offered again.
        for (size_t done = 0; done < in.size();) {
            const ssize_t n = write(infd[1], in.data() + done, in.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += size_t(n);
        }
        // Gives the child end of file on its stdin.
        close(infd[1]);
    }
    char buf[4096];
    // Drained before waitpid: a child that fills the pipe blocks until someone reads, so waiting
    // first could hang both.
    for (;;) {
        ssize_t n = read(pipefd[0], buf, sizeof buf);
        if (n > 0)
            output.append(buf, size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(pipefd[0]);
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    // Only after the child has ended, as it may write there until then. Errors are dropped, and a
    // folder that was never created is not one.
    if (!ownstate.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(ownstate, ec);
    }
    if (WIFEXITED(st))
        return WEXITSTATUS(st);
    // For example, a child killed by SIGKILL (9) gives 137.
    if (WIFSIGNALED(st))
        return 128 + WTERMSIG(st);
    return -1;
}

}  // namespace

ReplayResult run_replay(const std::string& dir, const std::string& script, const std::vector<std::string>& args) {
    const std::string script_name = "test.replay";
    write_file(dir + "/" + script_name, std::vector<uint8_t>(script.begin(), script.end()));
    // The script goes by its bare name because run_child changes to dir before starting the
    // program.
    std::vector<std::string> argv_s = {VORNEL_REPLAY_BIN, "--snap-dir", dir, script_name};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    ReplayResult r;
    r.status = run_child(dir, argv_s, "", r.output);
    return r;
}

ProgramResult run_program(const std::string& dir, const std::vector<std::string>& argv, const RunOptions& options) {
    ProgramResult r;
    if (options.merge_stderr) {
        r.status = run_child(dir, argv, "", r.out, options);
        return r;
    }
    // A file rather than a second pipe, so run_child has one stream to drain. It lies in dir while
    // the program runs and is removed once read.
    const std::string err_path = dir + "/.stderr";
    r.status = run_child(dir, argv, err_path, r.out, options);
    const std::vector<uint8_t> err = read_file(err_path);
    r.err.assign(err.begin(), err.end());
    std::remove(err_path.c_str());
    return r;
}

IndexedImage read_snapshot(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        throw std::runtime_error("cannot open snapshot " + path);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        throw std::runtime_error("libpng could not start");
    }
    IndexedImage img;
    std::vector<png_bytep> rows;
    // libpng reports errors by jumping back here. img and rows are declared above so that the jump
    // passes over no constructor, and the throw then destroys them normally.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        throw std::runtime_error("not a readable PNG: " + path);
    }
    png_init_io(png, f);
    png_read_info(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        throw std::runtime_error("snapshot is not an indexed PNG: " + path);
    }
    // Indices, not colours: unpack sub-byte depths but never expand the palette.
    if (png_get_bit_depth(png, info) < 8)
        png_set_packing(png);
    // Makes the row layout follow the unpacking: a 640-pixel row at 4 bits goes from 320 bytes to
    // 640, matching the width-sized rows set up below.
    png_read_update_info(png, info);
    img.width = int(png_get_image_width(png, info));
    img.height = int(png_get_image_height(png, info));
    img.pixels.assign(size_t(img.width) * size_t(img.height), 0);
    rows.resize(size_t(img.height));
    // Each row pointer leads straight into img.pixels, which must not be resized before the read
    // is done.
    for (int y = 0; y < img.height; ++y)
        rows[size_t(y)] = img.pixels.data() + size_t(y) * size_t(img.width);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return img;
}

std::string sample_crop_path(const std::string& name) {
    return std::string(VORNEL_BUILD_DATA_DIR) + "/samples/" + name + ".crp";
}
