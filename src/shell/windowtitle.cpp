// The window's title: the crop file's name, with a "*" in front while the
// crop in memory would change that file when saved.
#include "shell/windowtitle.h"

#include <cstring>
#include <string>

#include "machine/host.h"
#include "pictures/follow.h"

namespace {

std::string shown;

}  // namespace

// changed[window-title]: the file's name, and "*" while Save would change it
void showwindowtitle(const char* filename, bool changed) {
    // The file's own name: a path would push it out of a narrow title bar.
    const char* slash = std::strrchr(filename, '/');
    std::string title = std::string(changed ? "*" : "") + "vornel - " + (slash ? slash + 1 : filename);
    if (!follow_note().empty())
        title += " - " + follow_note();  // the picture followed, or why its last change was not taken
    if (title == shown)
        return;
    shown = title;
    host_set_title(title.c_str());
}
