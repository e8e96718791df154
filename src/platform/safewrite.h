// Replacing a file on disk so that a failed write never damages what was
// there: the one way every crop file, and every file written beside one,
// reaches the disk (the editor's Save, the import dump, vornel-crp).
#pragma once
#include <cstddef>
#include <string>

// What a symbolic link of the given name means to a write.
enum class safewrite_link {
    follow,   // the file it names gets the content; the link stays (a crop file)
    replace,  // the link itself is replaced by the file (a dump of fixed name);
              // such a file is always replaced by a new one, never written in place
};

// Writes size bytes to filename. Returns false with errno set when the file
// could not be written, and, when why is given, the reason in words ("cannot
// write in folder DIR: Permission denied", "not a regular file", ...); the
// old file is then as it was.
//
// The file keeps its mode, owner, group, ACL and extended attributes. It is
// written beside the old one and renamed over it; where that would lose the
// owner, group or an attribute, break a hard link, or the folder refuses a
// new file or the rename (a sticky folder), the file is overwritten in place
// instead, and the old bytes are put back on failure. Only regular files are
// replaced. Links are followed as the system follows them for this user:
// another user's link in a sticky folder anyone may write is refused.
bool safe_write_file(const char* filename, const void* data, size_t size, std::string* why = nullptr,
                     safewrite_link link = safewrite_link::follow);

// Temporary files of this program are named ".vornel-", the id of the
// process writing them, "-" and six characters; one left by a killed save is
// removed at a later save into its folder (or safe_write_tidy) once that
// process is gone, or once it is older than this.
constexpr int STALE_TEMP_SECONDS = 60;

// Removes such leftovers from the folder the named file would be saved in.
void safe_write_tidy(const char* filename);
