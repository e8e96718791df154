#include "pictures/follow.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>

#include "import/imagecut.h"
#include "pictures/pcxbutton.h"
#include "platform/filewatch.h"
#include "platform/host.h"

namespace {

using clock_type = std::chrono::steady_clock;

// What stat says of the file: enough to see that it changed under a read.
struct stamp {
    bool there = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long mtime_s = 0, mtime_ns = 0, ctime_s = 0, ctime_ns = 0;
    bool operator==(const stamp& o) const {
        return there == o.there && dev == o.dev && ino == o.ino && size == o.size && mtime_s == o.mtime_s &&
               mtime_ns == o.mtime_ns && ctime_s == o.ctime_s && ctime_ns == o.ctime_ns;
    }
    bool operator!=(const stamp& o) const { return !(*this == o); }
};

stamp stamp_of(const std::string& path) {
    struct stat st;
    stamp s;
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

std::string path;  // the picture followed; empty when none
std::string note;
bool pending = false;  // changed, and not read since
stamp seen;            // as last looked at while pending
clock_type::time_point still_since;

std::string own_name() {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void say(const std::string& what) {
    note = what;
    std::fflush(stdout);
    std::fprintf(stderr, "vornel: %s\n", what.c_str());
}

void start_waiting(clock_type::time_point now) {
    pending = true;
    seen = stamp_of(path);
    still_since = now;
    host_wake_within(FOLLOW_STILL_MS);
}

// Reads the picture whole, once, and takes it when it stayed as it was
// while it was read.
void take() {
    const stamp before = stamp_of(path);
    const char* why = read_import_image(path.c_str());
    if (why == nullptr && stamp_of(path) != before) {
        start_waiting(clock_type::now());  // written again meanwhile: wait for it to settle
        return;
    }
    if (why != nullptr) {
        say(own_name() + " not taken: " + why);
        return;
    }
    const std::string dump_fault = import_read_image();
    note = "following " + own_name();
    if (!dump_fault.empty())
        say("imported " + own_name() + ", but could not write " + IMPORT_DUMP_NAME + ": " + dump_fault);
}

}  // namespace

// changed[follow-picture]: a change on disk is imported again once the file is still
void follow_start(const char* picture) {
    path = picture;
    pending = false;
    note = "following " + own_name();
    std::string why;
    if (!filewatch_follow(path, &why))
        say("cannot follow " + own_name() + ": " + why);
}

void follow_stop() {
    filewatch_stop();
    path.clear();
    note.clear();
    pending = false;
}

const std::string& follow_note() { return note; }

bool follow_tick() {
    if (path.empty())
        return false;
    const clock_type::time_point now = clock_type::now();
    if (filewatch_take()) {
        start_waiting(now);
        return false;
    }
    if (!pending)
        return false;
    const stamp s = stamp_of(path);
    if (s != seen) {
        start_waiting(now);
        return false;
    }
    const auto still = std::chrono::duration_cast<std::chrono::milliseconds>(now - still_since).count();
    if (still < FOLLOW_STILL_MS) {
        host_wake_within(int(FOLLOW_STILL_MS - still));
        return false;
    }
    pending = false;
    if (!s.there)
        return false;  // gone, or on its way back under its name: that comes as a change
    take();
    return true;
}

bool follow_reimport() {
    if (path.empty())
        return false;
    pending = false;
    take();
    return true;
}
