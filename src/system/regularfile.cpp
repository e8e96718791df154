#include "system/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

namespace {

// A size as a refusal gives it: whole MiB as they are, else rounded up to
// a tenth, so that a file just over a bound never reads as the bound.
std::string mib_text(uint64_t n) {
    constexpr uint64_t MIB = uint64_t(1) << 20;
    if (n % MIB == 0)
        return std::to_string(n / MIB) + " MiB";
    const uint64_t tenths = n / MIB * 10 + (n % MIB * 10 + MIB - 1) / MIB;  // no overflow, however large
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MiB";
}

std::string too_large(uint64_t size, size_t max_size) {
    return "the file is " + mib_text(size) + ", more than the " + mib_text(max_size) + " allowed";
}

}  // namespace

reason read_regular_file(const char* name, size_t max_size, std::vector<uint8_t>& bytes) {
    bytes.clear();
    int fault = 0;
    std::FILE* f = fopen_regular(name, &fault);
    if (f == nullptr)
        return open_fault_text(fault);
    struct stat st;
    if (fstat(fileno(f), &st) != 0) {
        const std::string why = std::strerror(errno);
        std::fclose(f);
        return why;
    }
    const uint64_t size = st.st_size > 0 ? uint64_t(st.st_size) : 0;
    if (size > max_size) {
        std::fclose(f);
        return too_large(size, max_size);
    }
    // Room for the size it has and a byte more, so that the read which fills
    // it also meets the end. Should the file have grown since (or its size
    // not say what it holds), the room grows until the end, or until it
    // holds a byte more than max_size; a file that shrank ends sooner.
    size_t room = size_t(size) + 1, got = 0;
    for (;;) {
        bytes.resize(room);
        got += std::fread(bytes.data() + got, 1, room - got, f);
        if (got < room || room > max_size)
            break;
        const size_t more = std::max(room, size_t(1) << 16);
        room = max_size + 1 - room <= more ? max_size + 1 : room + more;
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        bytes = {};
        return "cannot read the file";
    }
    if (got > max_size) {
        bytes = {};
        return "the file is more than the " + mib_text(max_size) + " allowed";
    }
    bytes.resize(got);
    return "";
}
