// The replay's guards: a watchdog that stops the program when nothing moves
// for a long time, and the script's stream that counts what came.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <streambuf>
#include <string>
#include <thread>

// How long the watched progress may stand still.
constexpr auto STILL_LIMIT = std::chrono::seconds(30);

// Stops the whole program when `progress` stands still for a long time:
// the script does not come (a pipe with no writer), or the editor computes
// in a loop that no script step can end (it opens no interrupt window).
// `fault`, when given, is asked too: a message from it stops the program at
// once (the editor opens windows but has long stopped waiting). Stopping
// says why on stderr and exits with REPLAY_FAILED.
class progress_watchdog {
public:
    progress_watchdog(std::function<uint64_t()> progress, std::string what,
                      std::function<std::string()> fault = nullptr);
    ~progress_watchdog();
    progress_watchdog(const progress_watchdog&) = delete;
    progress_watchdog& operator=(const progress_watchdog&) = delete;

private:
    void run();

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
    int_type underflow() override;

private:
    int fd_;
    std::atomic<uint64_t>& bytes_;
    char buf_[65536];
};
