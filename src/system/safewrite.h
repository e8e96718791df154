// Replacing a file on disk so that a failed write never damages what was
// there: the one way every crop file, and every file written beside one,
// reaches the disk (the editor's Save, the import dump, vornel-crp).
#pragma once
#include <cstddef>
#include <functional>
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

// The same for a file made as it is written (a contact sheet of thousands
// of crops): the source hands its bytes to put in order, a piece at a time,
// and returns false when it cannot make them (with why, or errno, saying
// so) or when put returned false; the old file then stays. It may be asked
// again, from the start, when a first way of writing failed before anything
// was replaced.
using safe_write_put = std::function<bool(const void* data, size_t size)>;
using safe_write_source = std::function<bool(const safe_write_put& put, std::string& why)>;
bool safe_write_stream(const char* filename, const safe_write_source& source, std::string* why = nullptr,
                       safewrite_link link = safewrite_link::follow);

// While one is alive, a folder written into is synced once, when it ends,
// not after every file: a program writing many files (vornel-crp's batches,
// export) waits on the disk once per folder. Each file still reaches the
// disk before it replaces the old one, so a crash leaves every file either
// old or new.
class safe_write_batch {
public:
    safe_write_batch();
    ~safe_write_batch();
    safe_write_batch(const safe_write_batch&) = delete;
    safe_write_batch& operator=(const safe_write_batch&) = delete;

private:
    bool outer_ = false;  // a batch inside another leaves the syncs to it
};

// Temporary files of this program are named ".vornel-tmp-", the id of the
// process writing them, "-" and six characters (no other name is ever taken
// for one); one left by a killed save is
// removed at a later save into its folder (or safe_write_tidy) once that
// process is gone, or once it is older than this. A process looks for them
// once per folder, in a folder of thousands of files at its second write
// there.
constexpr int STALE_TEMP_SECONDS = 60;
// A folder whose listing takes more than this many bytes (thousands of
// files) is looked through only at a second write into it.
constexpr long LARGE_LISTING_BYTES = 64 * 1024;

// Removes such leftovers from the folder the named file would be saved in.
void safe_write_tidy(const char* filename);

// A new, empty temporary file of ours beside the named one, named as the
// sweep above knows them and private to the user: its descriptor (-1 with
// errno set when the folder refuses it), and in name its path.
int safe_write_make_temp(const char* beside, std::string& name);
