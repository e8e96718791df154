// The script host: feeds the editor a replay script, one step each time the
// editor waits for input, and writes the snapshots the script asks for.
// Anything that goes wrong with the script (it ran out while the editor still
// runs, a key the full buffer refused, a snapshot that cannot be written, an
// editor that never waits) is said on stderr and ends the program with
// status 3.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "host/common/idle.h"
#include "host/script/script.h"
#include "machine/host.h"
#include "machine/irq.h"

constexpr int REPLAY_FAILED = 3;

class script_host : public host_backend {
public:
    // Windows of either kind without a wait after which the editor is taken
    // to be stuck.
    static constexpr uint64_t STUCK_WINDOWS = 200'000'000;

    // `name` is how messages name the script (its file name).
    script_host(replay_script script, std::string snap_dir, std::string name = "script");

    // Never called: the editor is at work in a plain window, so nothing is
    // delivered there (the machine counts them, irq_windows_opened).
    void window() override {}
    // At a wait, delivers the next step.
    void poll() override;
    void set_title(const char* title) override { title_ = title; }

    // Steps delivered so far, and how many the script has.
    uint64_t steps_done() const { return done_; }
    uint64_t steps_total() const { return script_.steps_total(); }
    // Windows opened so far; the watchdog of vornel-replay watches it move.
    uint64_t windows() const { return irq_windows_opened(); }
    // Whether the editor has opened STUCK_WINDOWS windows (or the number
    // set here, for tests) since it last waited; a poll finds out itself, a
    // watchdog may ask between polls. Safe to call from another thread.
    bool stuck() const;
    void set_stuck_windows(uint64_t windows) { stuck_windows_ = windows; }
    // What vornel-replay says when it stops a stuck editor.
    std::string stuck_message() const;

private:
    [[noreturn]] void fail(int line, const std::string& what);
    void deliver(const script_action& a);
    // During a sleep step: lets time pass, and true, until it is over.
    bool sleep_some();

    replay_script script_;
    std::string snap_dir_;
    std::string name_;
    std::string title_;  // as a window would show it
    uint64_t done_ = 0;
    wait_rule rule_;
    std::atomic<uint64_t> windows_at_wait_;
    uint64_t stuck_windows_ = STUCK_WINDOWS;
    bool stopped_ = false;  // failed once: the program is on its way out
    bool sleeping_ = false;
    std::chrono::steady_clock::time_point sleep_until_;
};
