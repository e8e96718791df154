#include "platform/endsignals.h"

#include <signal.h>

#include <initializer_list>

namespace {

volatile sig_atomic_t caught = 0;

void note(int sig) { caught = sig; }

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
