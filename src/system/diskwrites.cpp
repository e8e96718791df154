/*
 * Writes with pwrite at explicit offsets, so the descriptor's own file position never moves, and
 * syncs folders by opening them read-only just for the fsync.
 */
#include "system/diskwrites.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

bool write_all_at(int fd, const void* data, size_t size, off_t at) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = pwrite(fd, p, size, at);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes sets no errno, so EIO stands in; otherwise the caller would report
        // a stale error.
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        p += n;
        at += n;
        size -= size_t(n);
    }
    return true;
}

void sync_folder(const std::string& dir) {
    const int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}
