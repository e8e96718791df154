// Other writers beside a test: programs run while another process holds a
// folder's writers' lock, a look at who waits for it, and the copy of a
// file's old bytes as a writer killed part way leaves it.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "system/rollback.h"

extern char** environ;

// A program running on its own, its stderr kept in a file.
struct running {
    pid_t pid = -1;
    std::string errfile;

    // Waits for its end: the exit status, or -1 when it did not exit.
    int wait() {
        int st = 0;
        if (waitpid(pid, &st, 0) != pid)
            return -1;
        pid = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    std::string err() const {
        std::ifstream in(errfile);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// Starts argv (its first word the program's path) in dir.
inline running start_program(const std::string& dir, std::vector<std::string> argv, const std::string& errfile) {
    std::vector<char*> cargv;
    for (std::string& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, errfile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    running r;
    r.errfile = errfile;
    if (posix_spawn(&r.pid, cargv[0], &fa, nullptr, cargv.data(), environ) != 0)
        r.pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return r;
}

// Another writer holding the lock of a folder until it is killed (the
// system then drops the lock, as for any holder that ends).
class lockholder {
public:
    explicit lockholder(const std::string& dir) {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
            const char held = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
            (void)!write(ready[1], &held, 1);
            for (;;)
                pause();
        }
        close(ready[1]);
        char held = 'n';
        held_ = read(ready[0], &held, 1) == 1 && held == 'y';
        close(ready[0]);
    }
    ~lockholder() { end(); }
    void end() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    bool held() const { return held_; }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

// Whether the process waits for a lock on the inode, as /proc/locks shows
// a waiter ("->"), within a few seconds.
inline bool seenwaiting(pid_t pid, ino_t inode) {
    const std::string who = " " + std::to_string(pid) + " ";
    const std::string what = ":" + std::to_string(inode) + " ";
    for (int i = 0; i < 500; ++i) {
        std::ifstream locks("/proc/locks");
        for (std::string line; std::getline(locks, line);)
            if (line.find("->") != std::string::npos && line.find(who) != std::string::npos &&
                line.find(what) != std::string::npos)
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The copy of path's old bytes that a write in place of new bytes takes
// first, left by a writer since gone (a child process). True when taken.
inline bool copy_of_a_gone_writer(const std::string& path, const std::vector<char>& old, const std::vector<char>& now) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        rollback_copy r;
        std::string why;
        _exit(r.take(path, st, old, now.data(), now.size(), why) ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
