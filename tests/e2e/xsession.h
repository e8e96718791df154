// Child processes for the real-window test: a private X server (Xvfb), the
// editor in it, and xdotool to drive its pointer and keyboard.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// The full path of a program found on PATH, or "".
std::string find_program(const std::string& name);

// Starts argv[0] (a path) in `cwd` with `env` added to the environment;
// stdout and stderr go to `log` ("" for /dev/null). Returns the pid, or -1.
pid_t spawn(const std::vector<std::string>& argv, const std::string& cwd, const std::vector<std::string>& env,
            const std::string& log);

// Waits up to timeout_ms for the child to end; true and its status (the exit
// status, or 128 + signal) when it did.
bool wait_exit(pid_t pid, int timeout_ms, int* status);

// Ends a child that still runs, and reaps it.
void stop_child(pid_t pid);

struct CommandResult {
    int status = -1;  // -1 when it had to be stopped at the timeout
    std::string output;
};
// Runs a program to its end (at most timeout_ms), its output captured.
CommandResult run_command(const std::vector<std::string>& argv, const std::vector<std::string>& env, int timeout_ms);

// An X server of our own on a display number it picks itself.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    bool ok() const { return !display_.empty(); }
    const std::string& display() const { return display_; }  // ":N"
    const std::string& error() const { return error_; }

private:
    void start();  // one try; display_ set when it took
    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
};

// What a window manager does when the user clicks a window's close button:
// sends the window WM_DELETE_WINDOW. `window` is its id as xdotool prints
// it. False when the display or the window cannot be reached.
bool ask_window_to_close(const std::string& display, const std::string& window);

// A viewable top-level window of this name (a dialog SDL opens has no class
// that xdotool would find it by): its id as xdotool writes ids, and its size;
// "" when there is none.
std::string find_named_window(const std::string& display, const std::string& name, int* w, int* h);
