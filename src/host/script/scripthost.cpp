#include "host/script/scripthost.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "host/script/snapshot.h"
#include "platform/keyboard.h"
#include "platform/mousedrv.h"

ScriptHost::ScriptHost(std::vector<ScriptStep> steps, std::string snap_dir, std::string name)
    : steps_(std::move(steps)), snap_dir_(std::move(snap_dir)), name_(std::move(name))
{
}

void ScriptHost::fail(int line, const std::string& what)
{
    if (line > 0)
        std::fprintf(stderr, "vornel-replay: %s:%d: %s\n", name_.c_str(), line, what.c_str());
    else
        std::fprintf(stderr, "vornel-replay: %s: %s\n", name_.c_str(), what.c_str());
    std::fflush(stderr);
    stopped_ = true;
    throw host_quit{REPLAY_FAILED};
}

void ScriptHost::deliver(const ScriptAction& a)
{
    switch (a.kind) {
    case ScriptAction::MOVE:
        mousedrv_move_to(a.x, a.y);
        break;
    case ScriptAction::BUTTON:
        mousedrv_button(a.button, a.down);
        break;
    case ScriptAction::KEY:
        if (!kbd_push(a.code)) {
            char code[8];
            std::snprintf(code, sizeof code, "%04X", a.code);
            fail(a.line, std::string("key ") + code + "h refused: the key buffer is full");
        }
        break;
    case ScriptAction::SNAP: {
        const std::string path = (std::filesystem::path(snap_dir_) / a.file).string();
        const std::string err = write_snapshot_png(path);
        if (!err.empty())
            fail(a.line, "snap: " + err);
        break;
    }
    }
}

void ScriptHost::count_window()
{
    windows_.fetch_add(1, std::memory_order_relaxed);
    if (stopped_)
        return;
    if (++windows_since_wait_ >= STUCK_WINDOWS)
        fail(0, "the editor has not waited for input in " + std::to_string(STUCK_WINDOWS) +
                    " interrupt windows; stopped");
}

void ScriptHost::window()
{
    count_window();
}

void ScriptHost::poll()
{
    count_window();
    if (stopped_ || !rule_.poll())
        return;  // shutting down (its last windows get nothing), or at work
    // The editor waits for input.
    windows_since_wait_ = 0;
    if (next_ >= steps_.size())
        fail(0, "the script ended while the editor still runs");
    const ScriptStep& step = steps_[next_++];
    bool input = false;
    for (const ScriptAction& a : step.actions) {
        deliver(a);
        input = input || a.kind != ScriptAction::SNAP;
    }
    // A snapshot changes nothing the editor sees: the next step may follow
    // at its very next poll.
    if (input)
        rule_.input_delivered();
}
