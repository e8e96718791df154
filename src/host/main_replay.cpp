// vornel-replay [--snap-dir DIR] SCRIPT [ARG...]: runs the editor as
// `vornel ARG...` in the current directory and feeds it SCRIPT.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "host/script/script.h"
#include "host/script/scripthost.h"
#include "platform/host.h"
#include "shell/vornel.h"

namespace {

constexpr auto NO_WINDOW_LIMIT = std::chrono::seconds(30);

void usage()
{
    std::fprintf(stderr, "usage: vornel-replay [--snap-dir DIR] SCRIPT [ARG...]\n");
}

// Stops the whole program when the editor opens no interrupt window for a
// long time, or opens many without ever waiting: it computes in a loop that
// no script step can end.
class Watchdog {
public:
    Watchdog(const ScriptHost& host, std::string name) : host_(host), name_(std::move(name)), thread_([this] { run(); }) {}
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
        uint64_t seen = host_.windows();
        auto since = std::chrono::steady_clock::now();
        while (!cv_.wait_for(lock, std::chrono::seconds(1), [this] { return stop_; })) {
            const uint64_t now_windows = host_.windows();
            const auto now = std::chrono::steady_clock::now();
            if (host_.stuck()) {
                std::fprintf(stderr, "vornel-replay: %s: %s\n", name_.c_str(), ScriptHost::stuck_message().c_str());
                std::fflush(stderr);
                _exit(REPLAY_FAILED);
            }
            if (now_windows != seen) {
                seen = now_windows;
                since = now;
            } else if (now - since >= NO_WINDOW_LIMIT) {
                std::fprintf(stderr, "vornel-replay: the editor opened no interrupt window for %d s; stopped\n",
                             int(NO_WINDOW_LIMIT.count()));
                std::fflush(stderr);
                _exit(REPLAY_FAILED);
            }
        }
    }

    const ScriptHost& host_;
    std::string name_;
    std::mutex m_;
    std::condition_variable cv_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace

int main(int argc, char** argv)
{
    int i = 1;
    std::string snap_dir = ".";
    if (i < argc && std::string(argv[i]) == "--snap-dir") {
        if (i + 1 >= argc) {
            usage();
            return REPLAY_FAILED;
        }
        snap_dir = argv[i + 1];
        i += 2;
    }
    if (i >= argc) {
        usage();
        return REPLAY_FAILED;
    }
    const std::string script_path = argv[i++];
    std::ifstream in(script_path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "vornel-replay: cannot read %s\n", script_path.c_str());
        return REPLAY_FAILED;
    }
    std::ostringstream text;
    text << in.rdbuf();

    std::vector<ScriptStep> steps;
    try {
        steps = parse_script(text.str());
    } catch (const ScriptError& e) {
        std::fprintf(stderr, "vornel-replay: %s:%d: %s\n", script_path.c_str(), e.line, e.what());
        return REPLAY_FAILED;
    }

    std::vector<char*> editor_argv;
    static char editor_name[] = "vornel";
    editor_argv.push_back(editor_name);
    for (; i < argc; ++i)
        editor_argv.push_back(argv[i]);
    editor_argv.push_back(nullptr);

    ScriptHost host(std::move(steps), snap_dir, script_path);
    host_install(&host);
    int status;
    {
        Watchdog watchdog(host, script_path);
        status = vornel_main(int(editor_argv.size()) - 1, editor_argv.data());
    }
    host_install(nullptr);
    std::fflush(stdout);
    return status;
}
