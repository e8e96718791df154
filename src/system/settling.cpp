/*
 * Waits until a changed file's stat stamp has stayed the same for still_ms_ milliseconds, then
 * lets the caller check that it did not change again during the read.
 */
#include "system/settling.h"

#include <sys/stat.h>

file_stamp stamp_of(const std::string& path) {
    struct stat st;
    file_stamp s;
    if (::stat(path.c_str(), &st) != 0)
        return s;
    s.there = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime_s = long(st.st_mtim.tv_sec);
    s.mtime_ns = long(st.st_mtim.tv_nsec);
    s.ctime_s = long(st.st_ctim.tv_sec);
    s.ctime_ns = long(st.st_ctim.tv_nsec);
    return s;
}

void settling_file::changed(clock::time_point now) {
    pending_ = true;
    seen_ = stamp_of(path_);
    since_ = now;
}

int settling_file::wait_ms(clock::time_point now) {
    if (!pending_)
        return -1;
    const file_stamp s = stamp_of(path_);
    if (!(s == seen_)) {
        // A file still being written restarts the wait at each look that finds a new stamp.
        seen_ = s;
        since_ = now;
    }
    const auto still = std::chrono::duration_cast<std::chrono::milliseconds>(now - since_).count();
    // With still_ms_ at 200 and 150 ms passed, 50 is returned and the change stays pending.
    if (still < still_ms_)
        return int(still_ms_ - still);
    pending_ = false;
    // Gone (a rename on its way, or removed): its coming back is a change.
    return s.there ? 0 : -1;
}

bool settling_file::same_after_read(clock::time_point now) {
    if (stamp_of(path_) == seen_)
        return true;
    // What was read may mix old and new bytes, so the wait begins again.
    changed(now);
    return false;
}
