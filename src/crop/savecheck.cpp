// Save's questions before it writes over a file the user may not mean to
// lose: the file as last seen is remembered by its size, time and inode.
#include "crop/savecheck.h"
#include "system/spelt.h"

#include <sys/stat.h>

#include "crop/fileevents.h"

namespace {

struct filestamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long sec = 0, nsec = 0;  // last change of the content

    bool operator==(const filestamp&) const = default;
};

filestamp stampof(const struct stat& st) {
    return {true, st.st_dev, st.st_ino, st.st_size, (long long)st.st_mtim.tv_sec, (long long)st.st_mtim.tv_nsec};
}

// Where the content lands: the file a link names, or the link itself when
// it names nothing (a dangling link planted meanwhile is a change too).
filestamp stampof(const char* name) {
    struct stat st;
    if (stat(name, &st) == 0 || lstat(name, &st) == 0)
        return stampof(st);
    return {};
}

struct checked {
    std::string name;     // the file the rest is about
    filestamp seen;       // as read or last saved
    bool saved = false;   // seen at a save, not at the read
    std::string foreign;  // what the file was when read, if not a crop
    bool foreignasked = false;
    bool changeasked = false;
    filestamp askedabout;  // the state the change question was about
};

checked state;

}  // namespace

void savecheck_read(const char* filename, const struct stat* opened, const std::string& foreign) {
    state = checked{};
    state.name = filename;
    state.seen = opened ? stampof(*opened) : stampof(filename);
    state.foreign = foreign;
}

void savecheck_baseline(const char* filename, const cropidentity& file) {
    state = checked{};
    state.name = filename;
    if (file.exists)
        state.seen = {true, dev_t(file.dev), ino_t(file.ino), off_t(file.size), file.sec, file.nsec};
}

void savecheck_saved(const char* filename) {
    state = checked{};
    state.name = filename;
    state.seen = stampof(filename);
    state.saved = true;
}

// changed[save-notices-change]: the file as read or saved is compared with the one on disk now
std::string savecheck_question(const char* filename) {
    if (state.name != filename)
        return {};  // nothing known of it
    const filestamp now = stampof(filename);
    std::string says;
    if (!state.foreign.empty() && !state.foreignasked && now.exists) {
        says = spelt(state.name) + " is " + state.foreign + ", not a crop file.";
        state.foreignasked = true;
    }
    if (now != state.seen && !(state.changeasked && now == state.askedabout)) {
        const char* since = state.saved ? "since it was last saved" : "since it was read";
        if (!says.empty())
            says += "\n";
        if (!now.exists)
            says += spelt(state.name) + " has been removed " + since + ".";
        else if (!state.seen.exists)
            says += spelt(state.name) + " has been made by another program " + since + ".";
        else
            says += spelt(state.name) + " has been changed by another program " + since + ".";
        state.changeasked = true;
        state.askedabout = now;
        cropfile_tell_changed_outside(filename);
    }
    if (says.empty())
        return {};
    return says + (now.exists ? "\nSave again to write this crop over it." : "\nSave again to write it anew.");
}
