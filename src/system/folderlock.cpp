#include "system/folderlock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "system/diskwrites.h"

#ifndef __EMSCRIPTEN__
namespace {

void onalarm(int) {}  // only to cut the wait short

double seconds_now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A blocking flock cut short by a timer aimed at this thread: the waiter
// sleeps in the kernel (no polling), and a killed holder wakes it at once.
bool lockwithin(int fd, int seconds) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK)
        return true;  // taken, or a file system without locks: nothing to wait for
    struct sigaction quiet {
    }, before{};
    quiet.sa_handler = onalarm;
    sigemptyset(&quiet.sa_mask);
    quiet.sa_flags = 0;  // no restart: the timer must end the wait
    sigaction(SIGALRM, &quiet, &before);
    sigevent ev{};
    ev.sigev_notify = SIGEV_THREAD_ID;
    ev.sigev_signo = SIGALRM;
    ev._sigev_un._tid = gettid();
    timer_t timer{};
    const bool timed = timer_create(CLOCK_MONOTONIC, &ev, &timer) == 0;
    const double until = seconds_now() + seconds;
    bool got = false;
    while (timed) {
        const double left = until - seconds_now();
        if (left <= 0)
            break;
        itimerspec when{};
        when.it_value.tv_sec = time_t(left);
        when.it_value.tv_nsec = long((left - double(time_t(left))) * 1e9) + 1;
        timer_settime(timer, 0, &when, nullptr);
        const int r = flock(fd, LOCK_EX);
        const int err = errno;
        const itimerspec off{};
        timer_settime(timer, 0, &off, nullptr);
        if (r == 0) {
            got = true;
            break;
        }
        if (err != EINTR)
            break;
    }
    if (timed)
        timer_delete(timer);
    sigaction(SIGALRM, &before, nullptr);
    return got;
}

}  // namespace
#endif

std::string crop_lock_folder(const char* filename) {
    // The file's real name where it exists (links followed); else its folder's.
    char real[PATH_MAX];
    std::string name = realpath(filename, real) ? std::string(real) : std::string(filename);
    return folder_of(name);
}

// changed[one-writer-lock]: two writers of one crop take turns
crop_folder_lock::crop_folder_lock(const char* filename) : folder_(crop_lock_folder(filename)) {
#ifdef __EMSCRIPTEN__
    return;  // the page has one program and one writer
#else
    fd_ = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    if (!lockwithin(fd_, FOLDER_LOCK_WAIT_SECONDS)) {
        close(fd_);
        fd_ = -1;
        why_ = "another program is writing in " + folder_ + " (waited " + std::to_string(FOLDER_LOCK_WAIT_SECONDS) +
               " seconds for it)";
    }
#endif
}

crop_folder_lock::~crop_folder_lock() {
    if (fd_ >= 0)
        close(fd_);  // closing the last descriptor drops the lock
}
