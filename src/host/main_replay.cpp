// vornel-replay [--snap-dir DIR] SCRIPT [ARG...]: runs the editor as
// `vornel ARG...` in the current directory and feeds it SCRIPT.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <functional>
#include <istream>
#include <mutex>
#include <new>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "host/script/script.h"
#include "host/script/scripthost.h"
#include "platform/host.h"
#include "shell/vornel.h"

namespace {

constexpr auto STILL_LIMIT = std::chrono::seconds(30);

const char usage_text[] =
    "usage: vornel-replay [--snap-dir DIR] SCRIPT [ARG...]\n"
    "Runs the editor as `vornel ARG...` in the current folder, without a window,\n"
    "and feeds it SCRIPT (a file or a pipe), one step each time it waits for input.\n"
    "Options:\n"
    "  --snap-dir DIR  write the script's snapshots into DIR\n"
    "  -h, --help      show this and exit\n"
    "  --version       show the version and exit\n"
    "  --              the next argument is SCRIPT, even if it starts with -\n"
    "Exit status: the editor's own, or 3 when the script or the run fails.\n";

void usage()
{
    std::fprintf(stderr, "%s", usage_text);
}

// Stops the whole program when `progress` stands still for a long time:
// the script does not come (a pipe with no writer), or the editor computes
// in a loop that no script step can end (it opens no interrupt window).
// `fault`, when given, is asked too: a message from it stops the program at
// once (the editor opens windows but has long stopped waiting).
class Watchdog {
public:
    Watchdog(std::function<uint64_t()> progress, std::string what,
             std::function<std::string()> fault = nullptr)
        : progress_(std::move(progress)), what_(std::move(what)), fault_(std::move(fault)),
          thread_([this] { run(); })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_);
        uint64_t seen = progress_();
        auto since = std::chrono::steady_clock::now();
        while (!cv_.wait_for(lock, std::chrono::seconds(1), [this] { return stop_; })) {
            const uint64_t now_seen = progress_();
            const auto now = std::chrono::steady_clock::now();
            if (fault_) {
                const std::string why = fault_();
                if (!why.empty()) {
                    std::fprintf(stderr, "vornel-replay: %s\n", why.c_str());
                    std::fflush(stderr);
                    _exit(REPLAY_FAILED);
                }
            }
            if (now_seen != seen) {
                seen = now_seen;
                since = now;
            } else if (now - since >= STILL_LIMIT) {
                std::fprintf(stderr, "vornel-replay: %s for %d s; stopped\n", what_.c_str(),
                             int(STILL_LIMIT.count()));
                std::fflush(stderr);
                _exit(REPLAY_FAILED);
            }
        }
    }

    std::function<uint64_t()> progress_;
    std::string what_;
    std::function<std::string()> fault_;
    std::mutex m_;
    std::condition_variable cv_;
    bool stop_ = false;
    std::thread thread_;
};

// The script read straight from its file descriptor, counting what came,
// so the watchdog sees a slow pipe as alive and a silent one as stuck.
class countingbuf : public std::streambuf {
public:
    countingbuf(int fd, std::atomic<uint64_t>& bytes) : fd_(fd), bytes_(bytes) {}

protected:
    int_type underflow() override
    {
        ssize_t n;
        do
            n = read(fd_, buf_, sizeof buf_);
        while (n < 0 && errno == EINTR);
        // A failed read must not pass for the script's end: the stream takes
        // the throw as its bad state, which names the fault.
        if (n < 0)
            throw std::system_error(errno, std::generic_category());
        if (n == 0)
            return traits_type::eof();
        bytes_ += uint64_t(n);
        setg(buf_, buf_, buf_ + n);
        return traits_type::to_int_type(buf_[0]);
    }

private:
    int fd_;
    std::atomic<uint64_t>& bytes_;
    char buf_[65536];
};

// Reads and parses the script; false (and said why) when it cannot be had.
bool read_script(const std::string& path, Script& script)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        std::fprintf(stderr, "vornel-replay: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
        std::fprintf(stderr, "vornel-replay: %s is not a regular file or a pipe\n", path.c_str());
        return false;
    }
    std::atomic<uint64_t> bytes{0};
    // Before the open: opening a pipe waits for its writer.
    Watchdog watchdog([&bytes] { return bytes.load(); }, "the script " + path + " gave nothing");
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "vornel-replay: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    countingbuf in_buf(fd, bytes);
    std::istream in(&in_buf);
    bool ok = true;
    try {
        script = parse_script(in);
    } catch (const ScriptError& e) {
        std::fprintf(stderr, "vornel-replay: %s:%d: %s\n", path.c_str(), e.line, e.what());
        ok = false;
    }
    close(fd);
    return ok;
}

// The options before SCRIPT; false (and said why) when they are wrong.
// `i` is left at SCRIPT.
bool read_options(int argc, char** argv, int& i, std::string& snap_dir, bool& answered)
{
    answered = false;
    for (i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "-h" || a == "--help") {
            std::printf("%s", usage_text);
            answered = true;
            return true;
        }
        if (a == "--version") {
            std::printf("vornel-replay " VORNEL_VERSION "\n");
            answered = true;
            return true;
        }
        if (a == "--snap-dir") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vornel-replay: --snap-dir needs a folder\n");
                usage();
                return false;
            }
            snap_dir = argv[++i];
            continue;
        }
        if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "vornel-replay: unknown option %s\n", a.c_str());
            usage();
            return false;
        }
        break;
    }
    if (i >= argc) {
        std::fprintf(stderr, "vornel-replay: no SCRIPT given\n");
        usage();
        return false;
    }
    return true;
}

int replay_main(int argc, char** argv)
{
    int i = 1;
    std::string snap_dir = ".";
    bool answered = false;
    if (!read_options(argc, argv, i, snap_dir, answered))
        return REPLAY_FAILED;
    if (answered)
        return 0;
    const std::string script_path = argv[i++];
    Script script;
    if (!read_script(script_path, script))
        return REPLAY_FAILED;

    std::vector<char*> editor_argv;
    static char editor_name[] = "vornel";
    editor_argv.push_back(editor_name);
    for (; i < argc; ++i)
        editor_argv.push_back(argv[i]);
    editor_argv.push_back(nullptr);

    ScriptHost host(std::move(script), snap_dir, script_path);
    // Uninstalled on every way out, a throw included.
    struct installed {
        explicit installed(Host* h) { host_install(h); }
        ~installed() { host_install(nullptr); }
    } in_place(&host);
    int status;
    {
        Watchdog watchdog([&host] { return host.windows(); }, "the editor opened no interrupt window",
                          [&host, &script_path] {
                              return host.stuck() ? script_path + ": " + host.stuck_message() : std::string();
                          });
        status = vornel_main(int(editor_argv.size()) - 1, editor_argv.data());
    }
    std::fflush(stdout);
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    // Whatever goes wrong (memory that runs out, a fault of the machine
    // stand-in) ends in one line and the script's status, never an abort.
    try {
        return replay_main(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fflush(stdout);
        std::fprintf(stderr, "vornel-replay: out of memory; stopped\n");
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "vornel-replay: %s; stopped\n", e.what());
    } catch (...) {
        std::fflush(stdout);
        std::fprintf(stderr, "vornel-replay: an unexpected fault; stopped\n");
    }
    return REPLAY_FAILED;
}
