/*
 * Keeps one list of observer pointers for the program and passes each crop file event to them in
 * turn, on the caller's stack. The list does not own its observers, so each must be removed before
 * it is destroyed.
 */
#include "crop/fileevents.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<cropfile_observer*> watchers;

template <class F>
void tell(F f) {
    // A copy: a watcher may add or remove one while it is told.
    const std::vector<cropfile_observer*> now = watchers;
    // An observer removed during the round is still called from the copy; one added first hears
    // the next event.
    for (cropfile_observer* o : now)
        f(*o);
}

}  // namespace

void cropfile_watch(cropfile_observer* o) {
    // A null pointer or one already listed is ignored.
    if (o && std::find(watchers.begin(), watchers.end(), o) == watchers.end())
        watchers.push_back(o);
}

void cropfile_unwatch(cropfile_observer* o) {
    watchers.erase(std::remove(watchers.begin(), watchers.end(), o), watchers.end());
}

void cropfile_tell_leaving() {
    tell([](cropfile_observer& o) { o.crop_leaving(); });
}
void cropfile_tell_read(const char* filename, const cropidentity& file) {
    tell([&](cropfile_observer& o) { o.crop_read(filename, file); });
}
void cropfile_tell_opened(const char* filename) {
    tell([&](cropfile_observer& o) { o.crop_opened(filename); });
}
void cropfile_tell_saved(const char* filename, const cropidentity& file) {
    tell([&](cropfile_observer& o) { o.crop_saved(filename, file); });
}
void cropfile_tell_kept(const char* filename, const std::string& why) {
    tell([&](cropfile_observer& o) { o.crop_kept(filename, why); });
}
void cropfile_tell_changed_outside(const char* filename) {
    tell([&](cropfile_observer& o) { o.crop_changed_outside(filename); });
}
