#include "system/endsignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace {

volatile sig_atomic_t caught = 0;
int wake[2] = {-1, -1};  // read end, write end

void note(int sig) {
    caught = sig;
    // A page gets no signals, and has no host to wake.
#ifndef __EMSCRIPTEN__
    const int saved = errno;  // the interrupted code may be about to read it
    const char byte = 1;
    // Never blocks; a full pipe already wakes whoever watches it.
    const ssize_t n = wake[1] >= 0 ? ::write(wake[1], &byte, 1) : 0;
    (void)n;
    errno = saved;
#endif
}

}  // namespace

void catch_end_signals() {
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

bool end_signal_pending() { return caught != 0; }

int end_signal_fd() {
    // Made when a host first asks: a program whose host never sleeps that
    // way (the page, the replay) needs none.
    if (wake[0] < 0) {
        int made[2];
        if (::pipe2(made, O_CLOEXEC | O_NONBLOCK) != 0)
            return -1;
        wake[0] = made[0];
        wake[1] = made[1];  // from here on the handler writes
    }
    return wake[0];
}
