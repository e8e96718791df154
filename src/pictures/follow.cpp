#include "pictures/follow.h"

#include <cstdio>
#include <optional>

#include "import/imagecut.h"
#include "machine/host.h"
#include "pictures/pcxbutton.h"
#include "system/filewatch.h"
#include "system/settling.h"

namespace {

constexpr int FOLLOW_WAKE_SLACK_MS = 10;

std::optional<settling_file> followed;  // none when nothing is followed
std::string note;

std::string own_name() {
    const std::string& path = followed->path();
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void say(const std::string& what) {
    note = what;
    std::fflush(stdout);
    std::fprintf(stderr, "vornel: %s\n", what.c_str());
}

// Reads the picture whole, once; when it settled first, takes it only if
// it stayed as it was while it was read.
void take(bool settled) {
    const reason why = read_import_image(followed->path().c_str());
    if (why.empty() && settled && !followed->same_after_read(settling_file::clock::now())) {
        host_wake_within(FOLLOW_STILL_MS);  // written again meanwhile: wait for it to settle
        return;
    }
    if (!why.empty()) {
        say(own_name() + " not taken: " + why);
        return;
    }
    const std::string dump_fault = import_read_image();
    note = "following " + own_name();
    if (!dump_fault.empty())
        say("imported " + own_name() + ", but could not write " + IMPORT_DUMP_NAME + ": " + dump_fault);
}

}  // namespace

// changed[follow-picture]: a change on disk is imported again once the file is still
void follow_start(const char* picture) {
    followed.emplace(picture, FOLLOW_STILL_MS);
    note = "following " + own_name();
    std::string why;
    if (!filewatch_follow(picture, &why))
        say("cannot follow " + own_name() + ": " + why);
}

void follow_stop() {
    filewatch_stop();
    followed.reset();
    note.clear();
}

std::string follow_note() { return note; }

bool follow_tick() {
    if (!followed)
        return false;
    const auto now = settling_file::clock::now();
    if (filewatch_take())
        followed->changed(now);
    const int wait = followed->wait_ms(now);
    if (wait != 0) {
        // A little past the moment: the main loop asks for input more than
        // once a round, and a wake-up that falls due at the first would be
        // gone by the second.
        if (wait > 0)
            host_wake_within(wait + FOLLOW_WAKE_SLACK_MS);
        return false;
    }
    take(true);
    return true;
}

bool follow_reimport() {
    if (!followed)
        return false;
    take(false);
    return true;
}
