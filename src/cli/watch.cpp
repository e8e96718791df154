// put --watch: the crop file follows a picture being painted in another
// program, as the editor follows the picture it imported.
#include <poll.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/commands.h"
#include "cli/cropdoc.h"
#include "import/imagecut.h"
#include "system/endsignals.h"
#include "system/filewatch.h"
#include "system/settling.h"
#include "system/spelt.h"

namespace {

// As long as the editor waits for a picture to be still.
constexpr int WATCH_STILL_MS = 200;

// One write of the picture, put; what went wrong said, and the watch goes on.
void put_once(settling_file& picture, const std::string& file, bool force, picture_reading reading) {
    const std::string& image = picture.path();
    try {
        const crop_write_turn turn(file);  // the lock every writer of a crop takes
        const cropdoc d = read_cropdoc_to_change(file, force);
        std::string note;
        const reason why = read_import_image(image.c_str(), reading == picture_reading::by_index,
                                             reading == picture_reading::by_colour, &note);
        if (why.empty() && !picture.same_after_read(settling_file::clock::now()))
            return;  // written again while it was read: that write comes next
        if (!why.empty()) {
            std::fprintf(stderr, "vornel-crp put: %s not taken: %s\n", spelt(image).c_str(), why.c_str());
            return;
        }
        if (!note.empty())
            std::fprintf(stderr, "vornel-crp put: %s: %s\n", spelt(image).c_str(), spelt(note).c_str());
        put_read_image(file, d);
        std::printf("%s: the pictures of %s put\n", spelt(file).c_str(), spelt(image).c_str());
        std::fflush(stdout);
    } catch (const cli_error& e) {
        std::fprintf(stderr, "vornel-crp put: %s\n", e.what());
    }
}

}  // namespace

int put_watch_command(const std::string& file, const std::string& image, bool force, picture_reading reading) {
    read_cropdoc_to_change(file, force);  // a FILE that will not do ends it now
    catch_end_signals();
    std::string why;
    if (!filewatch_follow(image, &why))
        throw cli_error("cannot watch " + image + ": " + why);
    std::fprintf(stderr, "vornel-crp put: watching %s; each new write of it goes into %s (Ctrl+C ends)\n",
                 spelt(image).c_str(), spelt(file).c_str());
    settling_file picture(image, WATCH_STILL_MS);
    pollfd fds[2] = {{filewatch_fd(), POLLIN, 0}, {end_signal_fd(), POLLIN, 0}};
    for (;;) {
        if (const int sig = take_end_signal())
            return 128 + sig;
        int wait = picture.wait_ms(settling_file::clock::now());
        if (wait == 0) {
            put_once(picture, file, force, reading);
            continue;
        }
        if (::poll(fds, 2, wait) < 0 && errno != EINTR)
            throw cli_error(std::string("cannot wait for ") + image + ": " + std::strerror(errno));
        if (filewatch_take())
            picture.changed(settling_file::clock::now());
    }
}
