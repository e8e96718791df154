// A followed file that changed, and whether it has settled since: a program
// writes a picture in many pieces (or a temporary file first), and a file
// half written must never be read for the new one. It has settled when it
// has stayed as it is (its inode, size and times) for a moment.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>

// What stat says of a file: enough to see that it changed.
struct file_stamp {
    bool there = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long mtime_s = 0, mtime_ns = 0, ctime_s = 0, ctime_ns = 0;
    bool operator==(const file_stamp&) const = default;
};
file_stamp stamp_of(const std::string& path);

class settling_file {
public:
    using clock = std::chrono::steady_clock;
    settling_file(std::string path, int still_ms) : path_(std::move(path)), still_ms_(still_ms) {}
    const std::string& path() const { return path_; }

    // It changed (a watch said so): the moment starts again.
    void changed(clock::time_point now);
    // Looks again: -1 when nothing is waiting to be read, 0 when the file
    // has settled and is there to be read (asking again then says -1), else
    // the milliseconds to wait before asking again.
    int wait_ms(clock::time_point now);
    // After the read: whether the file is still as it was when it settled
    // (else it changed under the read, and is waited for again).
    bool same_after_read(clock::time_point now);

private:
    std::string path_;
    int still_ms_;
    bool pending_ = false;
    file_stamp seen_;
    clock::time_point since_;
};
