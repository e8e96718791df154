#include "system/rollback.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>

#include "system/diskwrites.h"
#include "system/safewrite.h"

namespace {

constexpr char MAGIC[] = "vornel rollback 1";
constexpr char BESIDE_PREFIX[] = ".vornel-rollback-";
constexpr char STATE_PREFIX[] = "rollback-";
// Far more than the old and new bytes of any file written in place.
constexpr size_t MAX_COPY_BYTES = size_t(40) << 20;

std::string realname(const std::string& name) {
    char real[PATH_MAX];
    if (realpath(name.c_str(), real))
        return real;
    if (!name.empty() && name[0] == '/')
        return name;
    char cwd[PATH_MAX];
    return std::string(getcwd(cwd, sizeof cwd) ? cwd : ".") + "/" + name;
}

// One copy per file: its name is the file's real name, hashed (FNV-1a); for
// a file of several names (hard links) its device and inode, so the copy is
// found by whichever name the next program is given.
std::string keyof(const std::string& real, const struct stat& st) {
    const std::string what = st.st_nlink > 1 ? "inode " + std::to_string(static_cast<unsigned long long>(st.st_dev)) +
                                                   " " + std::to_string(static_cast<unsigned long long>(st.st_ino))
                                             : real;
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : what)
        h = (h ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

// The user's state folder, made private when it is new; empty when there is
// none we may trust (a link, another user's, or one others may write).
std::string statefolder(bool make) {
    std::string base;
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (state && state[0] == '/')
        base = state;
    else if (home && home[0] != '\0')
        base = std::string(home) + "/.local/state";
    else
        return {};
    const std::string dir = base + "/vornel";
    if (make) {
        // Each missing folder on the way, private to the user.
        for (size_t at = dir.find('/', 1);; at = dir.find('/', at + 1)) {
            mkdir(dir.substr(0, at).c_str(), 0700);
            if (at == std::string::npos)
                break;
        }
    }
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 022))
        return {};
    return dir;
}

bool readupto(int fd, std::string& out, size_t cap) {
    out.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(buf, size_t(n));
        if (out.size() > cap)
            return false;
    }
}

// Writes a new copy under name, synced: under a temporary name first, so a
// kill meanwhile leaves only what the sweep of temporaries takes. A copy
// already there (one kept because its file changed since) is moved aside,
// never overwritten.
bool writecopy(const std::string& name, const std::string& bytes, int& err) {
    std::string temp;
    const int fd = safe_write_make_temp(name.c_str(), temp);
    if (fd < 0) {
        err = errno;
        return false;
    }
    const bool written = write_all_at(fd, bytes.data(), bytes.size(), 0) && fsync(fd) == 0;
    err = errno;
    close(fd);
    struct stat st;
    if (written && lstat(name.c_str(), &st) == 0) {
        const std::string aside = name + "-kept-" + std::to_string(static_cast<long long>(st.st_mtime));
        if (rename(name.c_str(), aside.c_str()) != 0) {
            err = errno;
            unlink(temp.c_str());
            return false;
        }
    }
    if (!written || rename(temp.c_str(), name.c_str()) != 0) {
        if (written)
            err = errno;
        unlink(temp.c_str());
        return false;
    }
    sync_folder(folder_of(name));
    return true;
}

struct note {
    long pid = 0;
    unsigned long long dev = 0, ino = 0;
    long long begun = 0;
    std::string path, old, now;
};

bool parse(const std::string& bytes, note& n) {
    std::istringstream in(bytes);
    std::string magic, word;
    size_t oldsize = 0, newsize = 0, pathsize = 0;
    if (!std::getline(in, magic) || magic != MAGIC)
        return false;
    if (!(in >> word >> n.pid) || word != "pid" || !(in >> word >> n.dev >> n.ino) || word != "file" ||
        !(in >> word >> n.begun) || word != "begun" || !(in >> word >> oldsize) || word != "old" ||
        !(in >> word >> newsize) || word != "new" || !(in >> word >> pathsize) || word != "path" || in.get() != '\n')
        return false;
    const size_t at = size_t(in.tellg());
    if (at > bytes.size() || bytes.size() - at != pathsize + 1 + oldsize + newsize || bytes[at + pathsize] != '\n')
        return false;
    n.path = bytes.substr(at, pathsize);
    n.old = bytes.substr(at + pathsize + 1, oldsize);
    n.now = bytes.substr(at + pathsize + 1 + oldsize, newsize);
    return true;
}

bool writeralive(long pid) {
    if (pid <= 0 || pid > long(INT_MAX) || pid == long(getpid()))
        return false;
    return kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Whether every byte of the file is the old or the new one at its place (a
// place beyond one of them reads as the zero a longer file is cut to or
// grown with): what a write, or a putting back, cut off part way leaves.
bool halfdone(const std::string& cur, const note& n) {
    if (cur.size() != n.old.size() && cur.size() != n.now.size())
        return false;
    for (size_t i = 0; i < cur.size(); ++i) {
        const char o = i < n.old.size() ? n.old[i] : '\0';
        const char w = i < n.now.size() ? n.now[i] : '\0';
        if (cur[i] != o && cur[i] != w)
            return false;
    }
    return true;
}

void dropcopy(const std::string& path) {
    if (unlink(path.c_str()) == 0)
        sync_folder(folder_of(path));
}

// What one copy at path says of the file real; empty when nothing to say.
std::string recoverfrom(const std::string& copy, const std::string& real, const char* shown) {
    struct stat cst;
    // Only a copy we (or root) made is trusted: its old bytes are written
    // into the file.
    if (lstat(copy.c_str(), &cst) != 0 || !S_ISREG(cst.st_mode) || (cst.st_uid != geteuid() && cst.st_uid != 0))
        return {};
    const int cfd = open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (cfd < 0)
        return {};
    std::string bytes;
    const bool read = readupto(cfd, bytes, MAX_COPY_BYTES);
    close(cfd);
    note n;
    if (!read || !parse(bytes, n) || writeralive(n.pid))
        return {};  // none of ours, or a write still going on
    const std::string kept = std::string(shown) + " has changed since a write into it was cut off; " +
                             "the copy of its bytes from before that write is kept in " + copy;
    bool writable = true;
    int fd = open(real.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        writable = false;
        fd = open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    }
    if (fd < 0)
        return kept;
    struct stat st;
    std::string cur;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != dev_t(n.dev) || st.st_ino != ino_t(n.ino) ||
        !readupto(fd, cur, n.old.size() + n.now.size())) {
        close(fd);
        return kept;
    }
    if (cur == n.now || cur == n.old) {
        close(fd);
        dropcopy(copy);  // the write was done, or never began
        return {};
    }
    if (st.st_mtime < n.begun || !halfdone(cur, n)) {
        close(fd);
        return kept;
    }
    if (!writable) {
        close(fd);
        return std::string(shown) + " was left half written by a write cut off part way, and cannot be put back (" +
               std::strerror(EACCES) + "); its old bytes are in " + copy;
    }
    const bool back =
        write_all_at(fd, n.old.data(), n.old.size(), 0) && ftruncate(fd, off_t(n.old.size())) == 0 && fsync(fd) == 0;
    const int err = errno;
    close(fd);
    if (!back)
        return std::string(shown) + " was left half written by a write cut off part way; putting its old bytes back " +
               "failed (" + std::strerror(err) + "); they are in " + copy;
    dropcopy(copy);
    return "put back the old content of " + std::string(shown) +
           ", which a write cut off part way had left half written";
}

}  // namespace

std::string rollback_beside(const std::string& target) {
    struct stat st;
    if (stat(target.c_str(), &st) != 0)
        return {};
    const std::string real = realname(target);
    return folder_of(real) + "/" + BESIDE_PREFIX + keyof(real, st);
}

std::string rollback_in_state(const std::string& target) {
    static const std::string dir = statefolder(false);  // looked at once a run
    struct stat st;
    if (dir.empty() || stat(target.c_str(), &st) != 0)
        return {};
    return dir + "/" + STATE_PREFIX + keyof(realname(target), st);
}

// changed[inplace-rollback]: an in-place write keeps a copy of the old bytes until it is done
bool rollback_copy::take(const std::string& target, const struct stat& st, const std::vector<char>& old,
                         const void* data, size_t size, std::string& why) {
    const std::string real = realname(target);
    // The file's mtime has a coarser clock than time(): a second's grace.
    const long long begun = static_cast<long long>(time(nullptr)) - 1;
    std::string bytes = std::string(MAGIC) + "\npid " + std::to_string(getpid()) + "\nfile " +
                        std::to_string(static_cast<unsigned long long>(st.st_dev)) + " " +
                        std::to_string(static_cast<unsigned long long>(st.st_ino)) + "\nbegun " +
                        std::to_string(begun) + "\nold " + std::to_string(old.size()) + "\nnew " +
                        std::to_string(size) + "\npath " + std::to_string(real.size()) + "\n" + real + "\n";
    bytes.append(old.data(), old.size());
    bytes.append(static_cast<const char*>(data), size);
    int err = 0;
    const std::string beside = folder_of(real) + "/" + BESIDE_PREFIX + keyof(real, st);
    if (writecopy(beside, bytes, err)) {
        path_ = beside;
        return true;
    }
    const std::string dir = statefolder(true);
    const std::string instate = dir.empty() ? std::string() : dir + "/" + STATE_PREFIX + keyof(real, st);
    int staterr = 0;
    if (!instate.empty() && writecopy(instate, bytes, staterr)) {
        path_ = instate;
        return true;
    }
    why = "no place for the copy of its old bytes that a write in place needs: not beside it (" +
          std::string(std::strerror(err)) + ")" +
          (instate.empty() ? ", and no private state folder of this user"
                           : ", nor in " + dir + " (" + std::strerror(staterr) + ")");
    return false;
}

void rollback_copy::drop() {
    if (!path_.empty())
        dropcopy(path_);
    path_.clear();
}

std::string rollback_recover(const char* filename) {
    const std::string real = realname(filename);
    for (const std::string& copy : {rollback_beside(filename), rollback_in_state(filename)}) {
        if (copy.empty())
            continue;
        const std::string said = recoverfrom(copy, real, filename);
        if (!said.empty())
            return said;
    }
    return {};
}
