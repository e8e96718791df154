#include "platform/endsignals.h"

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
    if (wake[1] >= 0) {
        const int saved = errno;
        const char byte = char(sig);
        const ssize_t n = write(wake[1], &byte, 1);  // a full pipe wakes its reader already
        (void)n;
        errno = saved;
    }
}

}  // namespace

void catch_end_signals() {
#ifndef __EMSCRIPTEN__
    if (wake[0] < 0 && pipe2(wake, O_CLOEXEC) == 0)
        fcntl(wake[1], F_SETFL, O_NONBLOCK);  // the handler never blocks
#endif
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

int end_signal_wake_fd() { return wake[0]; }
