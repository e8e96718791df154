// The window's title: the crop file's name, with a "*" in front while the
// crop in memory would change that file when saved.
#include "shell/windowtitle.h"

#include <cstring>
#include <string>

#include "crop/fileevents.h"
#include "crop/ondisk.h"
#include "machine/host.h"
#include "state/editorcrop.h"
#include "system/spelt.h"

namespace {

std::string shown;
bool notkept = false;  // the crop's unsaved changes cannot be kept

class titlewatch : public cropfile_observer {
    void again() { showwindowtitle(workfilename, crop_differs_from_disk()); }
    void crop_read(const char*, const cropidentity&) override {
        notkept = false;
        again();
    }
    void crop_saved(const char*, const cropidentity&) override { again(); }
    void crop_kept(const char*, const std::string& why) override {
        notkept = !why.empty();
        again();
    }
    void crop_changed_outside(const char*) override { again(); }
};

titlewatch watcher;

}  // namespace

// changed[window-title]: the file's name, and "*" while Save would change it
void showwindowtitle(const char* filename, bool changed) {
    // The file's own name: a path would push it out of a narrow title bar.
    const char* slash = std::strrchr(filename, '/');
    // changed[kept-failure-unboxed]: the title says so while changes cannot be kept
    // (only while there are unsaved changes: after a Save there is nothing to keep)
    const std::string title = std::string(changed ? "*" : "") + "vornel - " + spelt(slash ? slash + 1 : filename) +
                              (notkept && changed ? " (unsaved changes cannot be kept)" : "");
    if (title == shown)
        return;
    shown = title;
    host_set_title(title.c_str());
}

void windowtitle_watch(bool on) { on ? cropfile_watch(&watcher) : cropfile_unwatch(&watcher); }
