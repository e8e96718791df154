#include "system/filewatch.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

// The page's file system knows no watches: the page says what changed.
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#define FILEWATCH_INOTIFY 1
#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#endif

namespace {

std::mutex guard;      // the name and the watch, shared with a host's watching thread
std::string followed;  // the file's own name in its folder; empty when none
#ifdef FILEWATCH_INOTIFY
int watch = -1;     // on its folder
int instance = -1;  // the inotify descriptor, made once
#endif
std::atomic<bool> touched{false};
std::atomic<unsigned long> changes{0};

void note_change() {
    touched = true;  // before the count: a host that sees the count finds it
    ++changes;
}

void split(const std::string& path, std::string& folder, std::string& name) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

}  // namespace

int filewatch_fd() {
#ifdef FILEWATCH_INOTIFY
    std::lock_guard<std::mutex> lock(guard);
    if (instance < 0)
        instance = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    return instance;
#else
    return -1;
#endif
}

bool filewatch_follow(const std::string& path, std::string* why) {
    filewatch_stop();
    std::string folder, name;
    split(path, folder, name);
    if (name.empty()) {
        if (why)
            *why = "names a folder, not a picture";
        return false;
    }
#ifdef FILEWATCH_INOTIFY
    const int fd = filewatch_fd();
    std::lock_guard<std::mutex> lock(guard);
    if (fd < 0) {
        if (why)
            *why = std::string("cannot watch files: ") + std::strerror(errno);
        return false;
    }
    // Every way a file's bytes or its name can change; a rename over it
    // arrives as MOVED_TO.
    const uint32_t mask = IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_ATTRIB;
    watch = inotify_add_watch(fd, folder.c_str(), mask | IN_ONLYDIR);
    if (watch < 0) {
        if (why)
            *why = "cannot watch its folder " + folder + ": " + std::strerror(errno);
        return false;
    }
#else
    std::lock_guard<std::mutex> lock(guard);
#endif
    followed = name;
    touched = false;
    return true;
}

void filewatch_stop() {
    std::lock_guard<std::mutex> lock(guard);
#ifdef FILEWATCH_INOTIFY
    if (watch >= 0 && instance >= 0)
        inotify_rm_watch(instance, watch);
    watch = -1;
#endif
    followed.clear();
    touched = false;
}

bool filewatch_drain() {
#ifdef FILEWATCH_INOTIFY
    std::lock_guard<std::mutex> lock(guard);
    if (instance < 0)
        return false;
    alignas(inotify_event) char buf[sizeof(inotify_event) + NAME_MAX + 1 + 4096];
    bool named = false;
    for (;;) {
        const ssize_t n = ::read(instance, buf, sizeof buf);
        if (n <= 0)
            break;  // EAGAIN: nothing more waits
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
            // Events of a watch since removed may still come: only the
            // current one counts.
            if (e->wd == watch && e->len > 0 && !followed.empty() && followed == e->name)
                named = true;
            if ((e->mask & IN_Q_OVERFLOW) && !followed.empty())
                named = true;  // events were lost: look again
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    }
    if (named)
        note_change();
    return named;
#else
    return false;
#endif
}

void filewatch_changed(const std::string& name) {
    std::string folder, own;
    split(name, folder, own);
    std::lock_guard<std::mutex> lock(guard);
    if (!followed.empty() && own == followed)
        note_change();
}

unsigned long filewatch_changes() { return changes.load(); }

bool filewatch_take() {
    filewatch_drain();
    return touched.exchange(false);
}
