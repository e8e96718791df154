// A program run in the background while a test acts around it (writes files
// it follows, feeds its script through a pipe, sends it a signal), and the
// bounded wait for what it should do meanwhile.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Polls `done` every 20 ms for at most `seconds`; true once it holds. A
// bound for a test that waits on another process, never a timing claim.
inline bool poll_until(const std::function<bool()>& done, double seconds = 10) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

inline std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class Background {
public:
    // Runs argv (argv[0] a path) in `dir`, stdout and stderr into dir/LOG;
    // with `fifo`, first makes dir/FIFO and keeps it open for writing, as
    // the program's script.
    Background(const std::string& dir, std::vector<std::string> argv, const std::string& fifo = "")
        : log_(dir + "/" + (fifo.empty() ? "background" : fifo) + ".log") {
        if (!fifo.empty() && mkfifo((dir + "/" + fifo).c_str(), 0600) != 0)
            throw std::runtime_error("mkfifo: " + std::string(std::strerror(errno)));
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        pid_ = fork();
        if (pid_ < 0)
            throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
        if (pid_ == 0) {
            const int out = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || chdir(dir.c_str()) != 0)
                _exit(127);
            dup2(out, 1);
            dup2(out, 2);
            execv(args[0], args.data());
            _exit(127);
        }
        if (!fifo.empty())
            script_ = open((dir + "/" + fifo).c_str(), O_WRONLY | O_CLOEXEC);  // waits for the program to open it
    }
    ~Background() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (script_ >= 0)
            close(script_);
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    // Lines for the script, as they come.
    void send(const std::string& lines) {
        if (script_ < 0 || write(script_, lines.data(), lines.size()) != ssize_t(lines.size()))
            throw std::runtime_error("the script's pipe is closed");
    }
    void signal(int sig) const { kill(pid_, sig); }
    // Ends the script (its pipe closes) and waits, at most `seconds`, for
    // the program to end: its status, 128 + a signal that killed it, or -1
    // when it did not end in time.
    int wait(double seconds = 20) {
        if (script_ >= 0) {
            close(script_);
            script_ = -1;
        }
        int st = 0;
        const bool ended = poll_until([&] { return waitpid(pid_, &st, WNOHANG) == pid_; }, seconds);
        if (!ended)
            return -1;
        pid_ = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    std::string output() const { return text_of(log_); }

private:
    std::string log_;
    pid_t pid_ = -1;
    int script_ = -1;
};
