#include "platform/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

int kindfault(const struct stat& st) {
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    return S_ISREG(st.st_mode) ? 0 : NOT_REGULAR;
}

}  // namespace

// changed[regular-files-only]: nothing but a regular file is read
std::FILE* fopen_regular(const char* name, int* fault) {
    struct stat st;
    if (stat(name, &st) != 0) {
        *fault = errno;
        return nullptr;
    }
    if ((*fault = kindfault(st)) != 0)
        return nullptr;
    // O_NONBLOCK: should a FIFO take the file's place after the check, the
    // open still returns at once.
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *fault = errno;
        return nullptr;
    }
    if (fstat(fd, &st) != 0 || (*fault = kindfault(st)) != 0 ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        if (*fault == 0)
            *fault = errno;
        close(fd);
        return nullptr;
    }
    std::FILE* fp = fdopen(fd, "rb");
    if (fp == nullptr) {
        *fault = errno;
        close(fd);
    }
    return fp;
}

const char* open_fault_text(int fault) {
    return fault == NOT_REGULAR ? "not a regular file" : std::strerror(fault);
}
