#include "system/stagedwrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "system/diskwrites.h"
#include "system/safewrite.h"

staged_files::~staged_files() {
    for (const staged& f : files_)
        unlink(f.temp.c_str());
}

bool staged_files::add(const std::string& path, const void* data, size_t size, std::string& why) {
    std::string temp;
    const int fd = safe_write_make_temp(path.c_str(), temp);
    if (fd < 0) {
        why = "cannot write in folder " + folder_of(path) + ": " + std::strerror(errno);
        return false;
    }
    files_.push_back({path, temp});
    // The mode a new file gets; a file replaced keeps its own.
    struct stat st;
    mode_t mode = 0;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    const bool ok = fchmod(fd, mode) == 0 && write_all_at(fd, data, size, 0);
    const int err = errno;
    if (close(fd) != 0 || !ok) {
        why = "cannot write " + path + ": " + std::strerror(ok ? errno : err);
        return false;
    }
    return true;
}

bool staged_files::commit(std::string& why) {
    // Every file's data on the disk before any takes an old one's place: one
    // sync of each file system for them all.
    std::set<std::string> folders;
    for (const staged& f : files_)
        folders.insert(folder_of(f.path));
    for (const std::string& dir : folders) {
        const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool synced = fd >= 0 && syncfs(fd) == 0;
        if (fd >= 0)
            close(fd);
        if (!synced)
            sync();
    }
    while (!files_.empty()) {
        const staged& f = files_.front();
        if (rename(f.temp.c_str(), f.path.c_str()) != 0) {
            why = "cannot put " + f.path + " in place: " + std::strerror(errno);
            return false;
        }
        files_.erase(files_.begin());
    }
    for (const std::string& dir : folders)
        sync_folder(dir);
    return true;
}
