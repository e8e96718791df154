/*
 * Runs child processes for a test on a private X server and talks to that server directly through
 * Xlib. Each launch path builds the environment, forks, and lets the child go through exec_child,
 * while the parent closes its copy of the descriptor handed over. Ends of children are collected
 * through wait_exit, which stop_child also uses between its signals. XServer keeps its server's
 * pid from start to the destructor, and its display string is what the two window functions need
 * to connect. Those open a connection of their own per call and share no state.
 */
#include "e2e/xsession.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

// The pointers lead into the strings of v, so v must outlive the result and stay unmodified while
// it is used. The closing null is how execve finds the end of the list.
std::vector<char*> c_strings(std::vector<std::string>& v) {
    std::vector<char*> out;
    for (std::string& s : v)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// The environment of this process with `extra` (NAME=value) put over it.
std::vector<std::string> environment_with(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // An inherited entry is dropped when extra names the same variable: with DISPLAY=:7 in
        // extra, an inherited DISPLAY=:0 goes and only :7 remains. Leaving both would let the
        // program pick up the old value.
        for (const std::string& x : extra)
            if (x.substr(0, x.find('=')) == name)
                replaced = true;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// After fork: set up the child's files and directory and run the program.
[[noreturn]] void exec_child(std::vector<std::string> argv, std::vector<std::string> env, const std::string& cwd,
                             int out_fd, int keep_fd) {
    // A process group of its own keeps signals meant for the test's group, such as Ctrl-C at the
    // terminal, from reaching the child directly.
    setpgid(0, 0);
    if (out_fd >= 0) {
        dup2(out_fd, 1);
        dup2(out_fd, 2);
    }
    const int null_fd = open("/dev/null", O_RDONLY);
    if (null_fd >= 0)
        dup2(null_fd, 0);
    // Inherited descriptors are closed after the dup2 calls, which still need out_fd and null_fd.
    // A leaked pipe write end would keep its reader from seeing end of file. keep_fd is spared for
    // a program that is told the number of a descriptor to write to; -1 spares none.
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keep_fd)
            close(fd);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0)
        _exit(126);
    std::vector<char*> a = c_strings(argv), e = c_strings(env);
    // execve does no PATH search, so argv[0] has to be a path already. It returns only on failure,
    // and _exit then ends the child without running the exit handlers copied from the parent.
    execve(a[0], a.data(), e.data());
    _exit(127);
}

// Folds both ways of ending into one number: exit code 3 gives 3, and death by SIGKILL (9) gives
// 137.
int decode_status(int st) {
    if (WIFEXITED(st))
        return WEXITSTATUS(st);
    if (WIFSIGNALED(st))
        return 128 + WTERMSIG(st);
    return -1;
}

}  // namespace

std::string find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty PATH entry stands for the current directory, so "/a::/b" tries /a, then ".",
        // then /b.
        const std::string full = (dir.empty() ? "." : dir) + "/" + name;
        if (access(full.c_str(), X_OK) == 0)
            return full;
    }
    return "";
}

pid_t spawn(const std::vector<std::string>& argv, const std::string& cwd, const std::vector<std::string>& env,
            const std::string& log) {
    int out_fd = -1;
    if (!log.empty())
        out_fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    else
        out_fd = open("/dev/null", O_WRONLY);
    std::vector<std::string> full_env = environment_with(env);
    const pid_t pid = fork();
    if (pid == 0)
        exec_child(argv, full_env, cwd, out_fd, -1);
    if (out_fd >= 0)
        close(out_fd);
    return pid;
}

// Polls with WNOHANG every 10 ms. The child is checked before the deadline, so a timeout of 0
// still makes one check. A successful call reaps the child, and its status cannot be fetched a
// second time; on false, *status is left untouched.
bool wait_exit(pid_t pid, int timeout_ms, int* status) {
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int st = 0;
        const pid_t r = waitpid(pid, &st, WNOHANG);
        if (r == pid) {
            *status = decode_status(st);
            return true;
        }
        if (r < 0 && errno != EINTR)
            return false;
        if (clock_type::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Goes from mild to harsh: reap a child that has already ended, then SIGTERM with up to 5 seconds
// to finish, then SIGKILL. Pids of 0 or less are ignored, since kill would take them as a group or
// as many processes.
void stop_child(pid_t pid) {
    if (pid <= 0)
        return;
    int st;
    if (wait_exit(pid, 0, &st))
        return;
    kill(pid, SIGTERM);
    if (wait_exit(pid, 5000, &st))
        return;
    kill(pid, SIGKILL);
    wait_exit(pid, 5000, &st);
}

CommandResult run_command(const std::vector<std::string>& argv, const std::vector<std::string>& env, int timeout_ms) {
    CommandResult res;
    int fds[2];
    if (pipe(fds) != 0)
        return res;
    std::vector<std::string> full_env = environment_with(env);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        exec_child(argv, full_env, "", fds[1], -1);
    }
    // While the parent holds a write end too, read would never report end of file, and the loop
    // below would run until the deadline.
    close(fds[1]);
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    bool timed_out = false;
    for (;;) {
        // The time left is worked out anew on each pass, so neither a signal nor a steady trickle
        // of output extends the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
        if (left.count() <= 0) {
            timed_out = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int r = poll(&p, 1, int(left.count()));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            timed_out = r == 0;
            break;
        }
        char buf[1024];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        res.output.append(buf, size_t(n));
    }
    close(fds[0]);
    // Status stays -1 here, but the output read so far is still returned.
    if (timed_out) {
        stop_child(pid);
        return res;
    }
    int st = 0;
    if (wait_exit(pid, timeout_ms, &st))
        res.status = st;
    else
        stop_child(pid);
    return res;
}

XServer::XServer() {
    // Servers started at once may race for a display number; the loser ends
    // at once, and another try gets the next free one.
    for (int tries = 0; tries < 3 && display_.empty(); ++tries)
        start();
}

void XServer::start() {
    error_.clear();
    const std::string xvfb = find_program("Xvfb");
    if (xvfb.empty()) {
        error_ = "Xvfb is not installed";
        return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "pipe failed";
        return;
    }
    // The write end's number goes to Xvfb as text, so that same descriptor must stay open across
    // exec; it is passed to exec_child as keep_fd.
    std::vector<std::string> argv = {xvfb,        "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                                     "-nolisten", "tcp"};
    std::vector<std::string> env = environment_with({});
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        const int null_fd = open("/dev/null", O_WRONLY);
        exec_child(argv, env, "", null_fd, fds[1]);
    }
    // With the parent's copy closed, a server that dies early shows up as end of file instead of
    // using up the 30 seconds.
    close(fds[1]);
    // Xvfb writes the display number it took once it accepts clients.
    std::string number;
    const auto deadline = clock_type::now() + std::chrono::seconds(30);
    while (clock_type::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        const int r = poll(&p, 1, 200);
        if (r < 0 && errno == EINTR)
            continue;
        if (r == 0)
            continue;
        char c;
        const ssize_t n = read(fds[0], &c, 1);
        // The newline marks the number as complete: "7\n" is read one byte at a time and gives the
        // display ":7".
        if (n <= 0 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        error_ = "Xvfb did not start";
        stop_child(pid_);
        // Resetting the pid keeps the destructor from signalling a process that is already gone;
        // display_ is still empty, so the constructor may try again.
        pid_ = -1;
        return;
    }
    display_ = ":" + number;
}

XServer::~XServer() { stop_child(pid_); }

bool ask_window_to_close(const std::string& display, const std::string& window) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = Window(std::strtoul(window.c_str(), nullptr, 10));
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    // Format 32 makes Xlib read the data as longs, which is why the atom and the time go into
    // data.l.
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With NoEventMask the event goes to the client that created the window, whatever events it
    // has selected.
    const bool sent = XSendEvent(d, e.xclient.window, False, NoEventMask, &e) != 0;
    // XSync waits until the server has handled the request before the connection is closed.
    XSync(d, False);
    XCloseDisplay(d);
    return sent;
}

std::string find_named_window(const std::string& display, const std::string& name, int* w, int* h) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return "";
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned n = 0;
    std::string found;
    // Only direct children of the root are looked at, and the first match ends the loop. *w and *h
    // are written only on a match.
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && found.empty(); ++i) {
            // The name as it is stored (SDL stores UTF-8, which XFetchName
            // does not hand out); an ASCII name reads the same either way.
            XTextProperty title{};
            XWindowAttributes a;
            if (XGetWMName(d, children[i], &title) && title.value &&
                name == std::string(reinterpret_cast<const char*>(title.value), title.nitems) &&
                XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) {
                found = std::to_string(children[i]);
                *w = a.width;
                *h = a.height;
            }
            // The title is freed for each window, matching or not, because Xlib allocated it.
            if (title.value)
                XFree(title.value);
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(d);
    return found;
}
