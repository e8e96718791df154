// Files written under temporary names, synced, and only then renamed into
// place together: a write that fails part way (a full disk) leaves every
// old file as it was and nothing of ours behind. Files on one file system
// wait for the disk once before the renames and once after.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

class staged_files {
public:
    staged_files() = default;
    ~staged_files();  // what was not put in place goes
    staged_files(const staged_files&) = delete;
    staged_files& operator=(const staged_files&) = delete;

    // Writes the content of path under a temporary name beside it. False,
    // with why in words, when it cannot.
    bool add(const std::string& path, const void* data, size_t size, std::string& why);
    // Syncs the files, renames each into place, then syncs their folders. False, with
    // why, when a rename fails (the files renamed so far are new).
    bool commit(std::string& why);

private:
    struct staged {
        std::string path, temp;
    };
    std::vector<staged> files_;
};
