#include "host/script/scripthost.h"

#include <poll.h>

#include <cstdio>
#include <filesystem>
#include <utility>

#include "host/common/closing.h"
#include "host/script/snapshot.h"
#include "machine/keyboard.h"
#include "machine/mousedrv.h"
#include "system/filewatch.h"
#include "system/safewrite.h"
#include "system/spelt.h"

script_host::script_host(replay_script script, std::string snap_dir, std::string name)
    : script_(std::move(script)),
      snap_dir_(std::move(snap_dir)),
      name_(std::move(name)),
      windows_at_wait_(irq_windows_opened()) {
    hears_plain_windows_ = false;
}

void script_host::fail(int line, const std::string& what) {
    if (line > 0)
        std::fprintf(stderr, "vornel-replay: %s:%d: %s\n", spelt(name_).c_str(), line, spelt(what).c_str());
    else
        std::fprintf(stderr, "vornel-replay: %s: %s\n", spelt(name_).c_str(), spelt(what).c_str());
    std::fflush(stderr);
    stopped_ = true;
    throw host_quit{REPLAY_FAILED};
}

void script_host::deliver(const script_action& a) {
    switch (a.kind) {
    case script_action::MOVE: mousedrv_move_to(a.x, a.y); break;
    case script_action::BUTTON: mousedrv_button(a.button, a.down); break;
    case script_action::KEY:
        if (!kbd_push(a.code)) {
            char code[8];
            std::snprintf(code, sizeof code, "%04X", a.code);
            fail(a.line, std::string("key ") + code + "h refused: the key buffer is full");
        }
        break;
    case script_action::CLOSE: close_window_asking([&] { return a.answer; }); break;
    case script_action::SLEEP:
        sleep_until_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(a.ms);
        sleeping_ = true;
        break;
    case script_action::TITLE: {
        const std::string path = (std::filesystem::path(snap_dir_) / a.file).string();
        const std::string line = title_ + "\n";
        std::string why;
        if (!safe_write_file(path.c_str(), line.data(), line.size(), &why, safewrite_link::replace))
            fail(a.line, "title: " + why);
        break;
    }
    case script_action::SNAP: {
        const std::string path = (std::filesystem::path(snap_dir_) / a.file).string();
        const std::string err = write_snapshot_png(path);
        if (!err.empty())
            fail(a.line, "snap: " + err);
        break;
    }
    }
}

// changed[replay-over-time]: real time passes at a sleep step
bool script_host::sleep_some() {
    if (!sleeping_)
        return false;
    using namespace std::chrono;
    const auto left = duration_cast<milliseconds>(sleep_until_ - steady_clock::now()).count();
    if (left <= 0) {
        sleeping_ = false;
        return false;
    }
    // Back to the editor at every wake it asked for (a write of kept
    // changes) and whenever the followed picture changes, as a window
    // would be woken; it waits again at once after its work.
    const int limit = host_sleep_limit(int(left));
    pollfd fd{filewatch_fd(), POLLIN, 0};
    if (limit > 0 && ::poll(&fd, 1, limit) > 0)
        filewatch_drain();  // noted for the editor to find; read, so the next sleep sleeps
    return true;
}

bool script_host::stuck() const {
    return irq_windows_opened() - windows_at_wait_.load(std::memory_order_relaxed) >= stuck_windows_;
}

std::string script_host::stuck_message() const {
    return "the editor has not waited for input in " + std::to_string(stuck_windows_) + " interrupt windows; stopped";
}

void script_host::poll() {
    if (stopped_)
        return;  // shutting down: its last windows get nothing
    if (!rule_.poll()) {
        if (stuck())
            fail(0, stuck_message());
        return;
    }
    // The editor waits for input.
    windows_at_wait_.store(irq_windows_opened(), std::memory_order_relaxed);
    if (sleep_some())
        return;
    bool input = false;
    bool stepped = false;
    try {
        stepped = script_.next_step([this, &input](const script_action& a) {
            deliver(a);
            input = input ||
                    (a.kind != script_action::SNAP && a.kind != script_action::TITLE && a.kind != script_action::SLEEP);
        });
    } catch (const script_error& e) {
        fail(e.line, e.what());  // a script that comes as it runs is checked as it comes
    }
    if (!stepped)
        fail(0, "the script ended while the editor still runs");
    ++done_;
    // A snapshot changes nothing the editor sees: the next step may follow
    // at its very next poll.
    if (input)
        rule_.input_delivered();
}
