// The crop file's events, told one way: crop tells every watcher (the
// history of changes, the window title) when the crop is read, saved, its
// unsaved changes kept, or its file found changed by another program.
#pragma once
#include <cstdint>
#include <string>

// The crop's file as read or last saved: enough to tell later whether
// another program changed it.
struct cropidentity {
    bool exists = false;
    uint64_t size = 0;
    int64_t sec = 0, nsec = 0;  // last change of the content
    uint64_t dev = 0, ino = 0;
    uint64_t sum = 0;  // checksum_of the bytes read or written (at most one crop file's)

    bool operator==(const cropidentity&) const = default;
    // The same content, wherever and whenever it was written.
    bool same_content(const cropidentity& o) const {
        return exists == o.exists && (!exists || (size == o.size && sum == o.sum));
    }
};

class cropfile_observer {
public:
    virtual ~cropfile_observer() = default;
    // A confirmed Load is about to replace the crop in memory.
    virtual void crop_leaving() {}
    // The buffers were just read from `filename` (start-up, Load).
    virtual void crop_read(const char* filename, const cropidentity& file) {
        (void)filename;
        (void)file;
    }
    // The crop read by a Load shows, with its boxes closed.
    virtual void crop_opened(const char* filename) { (void)filename; }
    // The crop was written to `filename` whole.
    virtual void crop_saved(const char* filename, const cropidentity& file) {
        (void)filename;
        (void)file;
    }
    // Its unsaved changes were kept aside (`why` empty), or could not be.
    virtual void crop_kept(const char* filename, const std::string& why) {
        (void)filename;
        (void)why;
    }
    // Save found the file changed by another program since it was read or saved.
    virtual void crop_changed_outside(const char* filename) { (void)filename; }
};

// Watchers are told in the order they were added; each is added once.
void cropfile_watch(cropfile_observer* o);
void cropfile_unwatch(cropfile_observer* o);

void cropfile_tell_leaving();
void cropfile_tell_read(const char* filename, const cropidentity& file);
void cropfile_tell_opened(const char* filename);
void cropfile_tell_saved(const char* filename, const cropidentity& file);
void cropfile_tell_kept(const char* filename, const std::string& why);
void cropfile_tell_changed_outside(const char* filename);
