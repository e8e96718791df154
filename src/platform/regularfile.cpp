#include "platform/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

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

bool read_regular(const char* name, void* buf, size_t cap, size_t* got, int* fault, long long* size) {
    *got = 0;
    // O_NONBLOCK: a FIFO or device is refused after the open, which then
    // has returned at once.
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *fault = errno;
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || (*fault = kindfault(st)) != 0) {
        if (*fault == 0)
            *fault = errno;
        close(fd);
        return false;
    }
    if (size)
        *size = (long long)st.st_size;
    // A regular file's reads stop short only at its end: once its size is
    // read (or the buffer full), no further read is needed to see the end.
    const size_t want = st.st_size >= 0 && size_t(st.st_size) < cap ? size_t(st.st_size) : cap;
    char* p = static_cast<char*>(buf);
    for (;;) {
        const ssize_t n = read(fd, p + *got, cap - *got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *fault = errno;
            close(fd);
            return false;
        }
        *got += size_t(n);
        if (n == 0 || *got >= want)
            break;
    }
    close(fd);
    return true;
}

const char* open_fault_text(int fault) { return fault == NOT_REGULAR ? "not a regular file" : std::strerror(fault); }

std::string read_regular_file(const char* name, size_t max_size, std::vector<uint8_t>& bytes) {
    bytes.clear();
    int fault = 0;
    std::FILE* f = fopen_regular(name, &fault);
    if (f == nullptr)
        return open_fault_text(fault);
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || uint64_t(st.st_size) > max_size) {
        std::fclose(f);
        return "the file is larger than " + std::to_string(max_size >> 20) + " MiB";
    }
    // One more byte than it should have: a file that grew meanwhile is
    // noticed instead of read in part.
    bytes.resize(size_t(st.st_size) + 1);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed || bytes.size() > size_t(st.st_size)) {
        bytes.clear();
        return failed ? "cannot read the file" : "the file changed while it was read";
    }
    return "";
}
