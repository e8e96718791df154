// The replay's watchdog and counting stream.
#include "host/script/watchdog.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "host/script/scripthost.h"

// A background thread samples a progress count about once a second and ends the process when a
// fault is reported or the count stands still too long. The stream buffer adds the size of each
// read to a shared counter. The thread can start in the constructor because thread_ is declared
// last, after all that run() uses.
progress_watchdog::progress_watchdog(std::function<uint64_t()> progress, std::string what,
                                     std::function<std::string()> fault)
    : progress_(std::move(progress)), what_(std::move(what)), fault_(std::move(fault)), thread_([this] { run(); }) {}

progress_watchdog::~progress_watchdog() {
    {
        // Set under the mutex, the flag cannot slip between the thread's check and its sleep,
        // which would delay the join by up to a second.
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

void progress_watchdog::run() {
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
                // Runs no destructors or exit handlers, so a stuck main thread cannot hold up the
                // end.
                _exit(REPLAY_FAILED);
            }
        }
        if (now_seen != seen) {
            seen = now_seen;
            since = now;
        } else if (now - since >= STILL_LIMIT) {
            std::fprintf(stderr, "vornel-replay: %s for %d s; stopped\n", what_.c_str(), int(STILL_LIMIT.count()));
            std::fflush(stderr);
            _exit(REPLAY_FAILED);
        }
    }
}

countingbuf::int_type countingbuf::underflow() {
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
    // A byte 0xFF comes back as 255, distinct from eof, even where char is signed.
    return traits_type::to_int_type(buf_[0]);
}
