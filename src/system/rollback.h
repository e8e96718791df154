// The copy of a file's old bytes taken before it is overwritten in place,
// so that a write cut off part way (the program killed) never leaves a
// mixed file for good: the next program on that file puts the old bytes
// back.
#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <vector>

// Where the copy of a file whose real name is target goes: beside it where
// its folder takes a new file, else in the user's state folder
// ($XDG_STATE_HOME/vornel, else ~/.local/state/vornel). Each copy holds the
// file's name, which file it was (device and inode), the writer's process
// id, the time the write began, the old bytes and the new ones.
class rollback_copy {
public:
    // Writes and syncs the copy before the write begins. False, with why
    // in words, when there is nowhere to keep one.
    bool take(const std::string& target, const struct stat& st, const std::vector<char>& old, const void* data,
              size_t size, std::string& why);
    // The write is done (or was undone): the copy goes.
    // A copy of a write that failed and could not be undone stays for the
    // next program on the file.
    void drop();

private:
    std::string path_;
};

// On a file about to be read or written: where a write into it was cut off
// (its writer gone, the file's bytes each the old or the new ones) the old
// bytes are put back. Returns what was done in words, or empty when there
// was nothing to do; a file changed since is left alone, and the words name
// the copy kept of its old bytes.
std::string rollback_recover(const char* filename);

// The name of the copy of target's bytes beside it, and in the state folder
// (empty when there is none).
std::string rollback_beside(const std::string& target);
std::string rollback_in_state(const std::string& target);
