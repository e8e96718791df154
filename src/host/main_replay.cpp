// vornel-replay [--snap-dir DIR] SCRIPT [ARG...]: runs the editor as
// `vornel ARG...` in the current directory and feeds it SCRIPT.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <istream>
#include <string>
#include <vector>

#include "host/script/script.h"
#include "host/script/scripthost.h"
#include "host/script/watchdog.h"
#include "platform/host.h"
#include "shell/vornel.h"

namespace {

void usage()
{
    std::fprintf(stderr, "usage: vornel-replay [--snap-dir DIR] SCRIPT [ARG...]\n");
}

// Reads and parses the script; false (and said why) when it cannot be had.
// changed[replay-script-input]: a file or a pipe, watched
bool read_script(const std::string& path, std::vector<ScriptStep>& steps)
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
        steps = parse_script(in);
    } catch (const ScriptError& e) {
        std::fprintf(stderr, "vornel-replay: %s:%d: %s\n", path.c_str(), e.line, e.what());
        ok = false;
    }
    close(fd);
    return ok;
}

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
    std::vector<ScriptStep> steps;
    if (!read_script(script_path, steps))
        return REPLAY_FAILED;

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
        Watchdog watchdog([&host] { return host.windows(); }, "the editor opened no interrupt window",
                          [&host, &script_path] {
                              return host.stuck() ? script_path + ": " + host.stuck_message() : std::string();
                          });
        status = vornel_main(int(editor_argv.size()) - 1, editor_argv.data());
    }
    host_install(nullptr);
    std::fflush(stdout);
    return status;
}
