// The interrupt flag and the interrupt windows.
#include "machine/irq.h"

#include <atomic>

#include "machine/host.h"
#include "machine/mousedrv_internal.h"
#include "system/endsignals.h"

namespace {

bool flag = true;
bool in_handler = false;
bool in_window = false;
std::atomic<uint64_t> opened{0};

// Closes the window again even when the host ends the program from inside it.
struct window_guard {
    window_guard() { in_window = true; }
    ~window_guard() { in_window = false; }
};

void end_if_signalled() {
    if (const int sig = take_end_signal())
        throw host_quit{128 + sig};
}

void open_window(bool poll) {
    if (!flag || in_handler || in_window)
        return;
    // One writer: a plain store, no locked add; windows come at every routine.
    opened.store(opened.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    window_guard guard;
    // Input that arrived while interrupts were held off is delivered first.
    mousedrv_deliver_pending();
    // A caught SIGTERM and its kin end the program here, as a closed window
    // would: before the host is asked, and after, since it may have slept
    // until the signal woke it.
    end_if_signalled();
    host_backend* host = host_current();
    if (!host)
        return;
    // changed[input-at-waits]: a plain window is never a wait
    if (poll)
        host->poll();
    else if (host->hears_plain_windows())
        host->window();
    end_if_signalled();
}

}  // namespace

void cli() { flag = false; }

void sti() {
    flag = true;
    irq_window();
}

bool irq_enabled() { return flag; }

void irq_window() { open_window(false); }
void irq_poll() { open_window(true); }

uint64_t irq_windows_opened() { return opened.load(std::memory_order_relaxed); }

bool irq_window_can_open() { return flag && !in_handler && !in_window && host_current(); }

bool irq_in_handler() { return in_handler; }
void irq_enter_handler() { in_handler = true; }
void irq_leave_handler() { in_handler = false; }
