#include "platform/endsignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace {

volatile sig_atomic_t caught = 0;
int wake_fds[2] = {-1, -1};  // read and write end of the wake-up pipe

void note(int sig) {
    caught = sig;
    if (wake_fds[1] >= 0) {
        const int saved = errno;
        const char byte = 1;
        if (write(wake_fds[1], &byte, 1) < 0) {
            // A full pipe holds a wake-up already.
        }
        errno = saved;
    }
}

void make_wake_pipe() {
#ifndef __EMSCRIPTEN__  // the page has no signals to wait for
    if (wake_fds[0] >= 0 || pipe(wake_fds) != 0)
        return;
    for (int fd : wake_fds)
        if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
            close(wake_fds[0]);
            close(wake_fds[1]);
            wake_fds[0] = wake_fds[1] = -1;
            return;
        }
#endif
}

}  // namespace

void catch_end_signals() {
    make_wake_pipe();
    struct sigaction sa {};
    sa.sa_handler = note;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &sa, nullptr);
}

int take_end_signal() {
    const int sig = caught;
    caught = 0;
    return sig;
}

int end_signal_fd() { return wake_fds[0]; }
