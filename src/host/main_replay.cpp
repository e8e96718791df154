// vornel-replay [--snap-dir DIR] SCRIPT [ARG...]: runs the editor as
// `vornel ARG...` in the current directory and feeds it SCRIPT.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <istream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "host/script/script.h"
#include "host/script/scripthost.h"
#include "host/script/watchdog.h"
#include "machine/host.h"
#include "shell/vornel.h"
#include "system/spelt.h"

namespace {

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

void usage() { std::fprintf(stderr, "%s", usage_text); }

// Where the script comes from, open while it may still be read.
struct script_input {
    int fd = -1;
    std::atomic<uint64_t> bytes{0};
    std::unique_ptr<countingbuf> buf;
    std::unique_ptr<std::istream> stream;
    ~script_input() {
        if (fd >= 0)
            close(fd);
    }
};

// Reads and parses the script; false (and said why) when it cannot be had.
// changed[replay-script-input]: a file or a pipe, watched
bool read_script(const std::string& path, script_input& in, replay_script& script) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        std::fprintf(stderr, "vornel-replay: cannot read %s: %s\n", spelt(path).c_str(), std::strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
        std::fprintf(stderr, "vornel-replay: %s is not a regular file or a pipe\n", spelt(path).c_str());
        return false;
    }
    // Before the open: opening a pipe waits for its writer.
    progress_watchdog watchdog([&in] { return in.bytes.load(); }, "the script " + path + " gave nothing");
    in.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0) {
        std::fprintf(stderr, "vornel-replay: cannot read %s: %s\n", spelt(path).c_str(), std::strerror(errno));
        return false;
    }
    in.buf = std::make_unique<countingbuf>(in.fd, in.bytes);
    in.stream = std::make_unique<std::istream>(in.buf.get());
    // A pipe's steps run as they come, so that a
    // test can change files between two of them; a file is checked whole first.
    if (S_ISFIFO(st.st_mode)) {
        script = replay_script(std::make_shared<script_lines>(*in.stream, SCRIPT_LIMIT));
        return true;
    }
    bool ok = true;
    try {
        script = parse_script(*in.stream);
    } catch (const script_error& e) {
        std::fprintf(stderr, "vornel-replay: %s:%d: %s\n", spelt(path).c_str(), e.line, spelt(e.what()).c_str());
        ok = false;
    }
    return ok;
}

// The options before SCRIPT; false (and said why) when they are wrong.
// `i` is left at SCRIPT.
bool read_options(int argc, char** argv, int& i, std::string& snap_dir, bool& answered) {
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
            std::fprintf(stderr, "vornel-replay: unknown option %s\n", spelt(a).c_str());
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

// changed[replay-steps-lazy]: --help, --version, and no unknown option taken for SCRIPT
int replay_main(int argc, char** argv) {
    int i = 1;
    std::string snap_dir = ".";
    bool answered = false;
    if (!read_options(argc, argv, i, snap_dir, answered))
        return REPLAY_FAILED;
    if (answered)
        return 0;
    const std::string script_path = argv[i++];
    script_input input;
    replay_script script;
    if (!read_script(script_path, input, script))
        return REPLAY_FAILED;

    std::vector<char*> editor_argv;
    static char editor_name[] = "vornel";
    editor_argv.push_back(editor_name);
    for (; i < argc; ++i)
        editor_argv.push_back(argv[i]);
    editor_argv.push_back(nullptr);

    script_host host(std::move(script), snap_dir, script_path);
    // Uninstalled on every way out, a throw included.
    struct installed {
        explicit installed(host_backend* h) { host_install(h); }
        ~installed() { host_install(nullptr); }
    } in_place(&host);
    int status;
    {
        progress_watchdog watchdog(
            // A script that comes as it runs is progress too, while the
            // editor waits for its next line.
            [&host, &input] { return host.windows() + input.bytes.load(); }, "the editor opened no interrupt window",
            [&host, &script_path] { return host.stuck() ? script_path + ": " + host.stuck_message() : std::string(); });
        status = vornel_main(int(editor_argv.size()) - 1, editor_argv.data());
    }
    std::fflush(stdout);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // changed[replay-steps-lazy]: whatever goes wrong (memory that runs
    // out, a fault of the machine stand-in) ends in one line and the
    // script's status, never an abort.
    try {
        return replay_main(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fflush(stdout);
        std::fprintf(stderr, "vornel-replay: out of memory; stopped\n");
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "vornel-replay: %s; stopped\n", spelt(e.what()).c_str());
    } catch (...) {
        std::fflush(stdout);
        std::fprintf(stderr, "vornel-replay: an unexpected fault; stopped\n");
    }
    return REPLAY_FAILED;
}
