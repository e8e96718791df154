#include "crop/safewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <map>
#include <set>
#include <vector>

namespace {

constexpr char TEMP_PREFIX[] = ".vornel-";
constexpr size_t TEMP_PREFIX_LEN = sizeof TEMP_PREFIX - 1;
constexpr size_t TEMP_SUFFIX_LEN = 6;  // as mkstemp makes it
constexpr int MAX_LINK_HOPS = 40;
constexpr off_t MAX_INPLACE_BYTES = off_t(16) << 20;

struct failure {
    int err = 0;
    std::string why;  // empty: the system's text for err says it
};

std::string directoryof(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A folder as the user should read it in a message.
std::string shownfolder(const std::string& dir) {
    if (dir.empty()) {
        char cwd[PATH_MAX];
        return getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string(".");
    }
    return dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir;
}

// Where the content of a name lands when links are followed: the end of its
// chain of links, which need not exist yet (it is then created).
bool resolvelinks(const char* filename, std::string& out, failure& f) {
    std::string cur = filename;
    for (int hops = 0; hops <= MAX_LINK_HOPS; ++hops) {
        struct stat st;
        if (lstat(cur.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = cur;
            return true;
        }
        char buf[PATH_MAX];
        const ssize_t n = readlink(cur.c_str(), buf, sizeof buf - 1);
        if (n < 0) {
            f.err = errno;
            return false;
        }
        buf[n] = '\0';
        cur = buf[0] == '/' ? std::string(buf) : directoryof(cur) + buf;
    }
    f.err = ELOOP;
    return false;
}

mode_t newfilemode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool writeall(int fd, const void* data, size_t size, off_t at) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = pwrite(fd, p, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        p += n;
        at += n;
        size -= size_t(n);
    }
    return true;
}

bool readall(int fd, std::vector<char>& out) {
    size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = pread(fd, out.data() + got, out.size() - got, off_t(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += size_t(n);
    }
    out.resize(got);
    return true;
}

// The folders a safe_write_batch syncs when it ends, each with whether new
// files in it still wait for their data to reach the disk; null outside a
// batch.
std::map<std::string, bool>* batch_folders = nullptr;

void syncnow(const std::string& dir) {
    int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

void syncdirectory(const std::string& dir, bool data_waits) {
    if (batch_folders)
        (*batch_folders)[dir] |= data_waits;
    else
        syncnow(dir);
}

// The data of every file on the folder's file system, and the folder, in
// one call: for a batch of new files, one wait instead of one per file.
bool syncfilesystem(const std::string& dir) {
    int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = syncfs(fd) == 0;
    close(fd);
    return ok;
}

bool istempname(const char* name) {
    return std::strncmp(name, TEMP_PREFIX, TEMP_PREFIX_LEN) == 0 &&
           std::strlen(name) == TEMP_PREFIX_LEN + TEMP_SUFFIX_LEN;
}

// A save killed between naming its temporary file and the rename leaves it
// behind; our own ones older than a minute are no save in progress.
// Listing a folder costs in proportion to its files, so a process does it
// once per folder; in a folder of thousands (a large listing) not before
// its second write there, so that a single write is not slowed by the
// thousands while a batch or a working editor still clears the litter.
// changed: a leftover ".vornel-" file is removed at the first save into that folder by each run
void removestaletemps(const std::string& dir) {
    enum class sweep { put_off, done };
    static std::map<std::string, sweep> folders;
    const auto it = folders.find(dir);
    if (it != folders.end() && it->second == sweep::done) return;
    struct stat st;
    if (it == folders.end() && stat(dir.empty() ? "." : dir.c_str(), &st) == 0 && st.st_size > LARGE_LISTING_BYTES) {
        folders[dir] = sweep::put_off;
        return;
    }
    folders[dir] = sweep::done;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return;
    const time_t now = time(nullptr);
    while (const dirent* e = readdir(d)) {
        if (!istempname(e->d_name)) continue;
        const std::string path = dir + e->d_name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
            now - st.st_mtime > STALE_TEMP_SECONDS)
            unlink(path.c_str());
    }
    closedir(d);
}

std::string randomsuffix() {
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 rng{std::random_device{}()};
    std::string s;
    for (size_t i = 0; i < TEMP_SUFFIX_LEN; ++i) s += chars[rng() % (sizeof chars - 1)];
    return s;
}

struct tempfile {
    int fd = -1;
    std::string name;  // empty while it has none
    void discard() {
        if (fd >= 0) close(fd);
        if (!name.empty()) unlink(name.c_str());
        fd = -1;
        name.clear();
    }
};

enum class outcome { done, failed, inplace, named };

bool unnamedunsupported(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL; }

// An unnamed file gets a name beside the target only when it is complete,
// so a kill before that leaves nothing behind.
bool nametemp(const std::string& dir, tempfile& t, int& err) {
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", t.fd);
    for (int tries = 0; tries < 100; ++tries) {
        std::string name = dir + TEMP_PREFIX + randomsuffix();
        if (linkat(AT_FDCWD, proc, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            t.name = name;
            return true;
        }
        if (errno != EEXIST) {
            err = errno;
            return false;
        }
    }
    err = EEXIST;
    return false;
}

// The new content in a file of its own beside the target, renamed over it.
// A new file in a batch (nothing to replace) waits for the batch's sync.
outcome byrename(const std::string& target, const std::string& dir, const void* data, size_t size,
                 const struct stat* old, mode_t mode, bool unnamed, bool replaces, failure& f) {
    const bool sync_now = replaces || !batch_folders;
    tempfile t;
    if (unnamed) {
        t.fd = open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (t.fd < 0 && unnamedunsupported(errno)) return outcome::named;
    } else {
        t.name = dir + TEMP_PREFIX + "XXXXXX";
        t.fd = mkstemp(t.name.data());
        if (t.fd < 0) t.name.clear();
    }
    if (t.fd < 0) {
        f.err = errno;
        f.why = "cannot write in folder " + shownfolder(dir) + ": " + std::strerror(f.err);
        return outcome::failed;
    }
    // The owner and group first: a change of owner clears the set-id bits.
    if (old && fchown(t.fd, old->st_uid, old->st_gid) != 0) {
        t.discard();
        return outcome::inplace;
    }
    if (fchmod(t.fd, mode) != 0 || !writeall(t.fd, data, size, 0) || (sync_now && fsync(t.fd) != 0)) {
        f.err = errno;
        t.discard();
        return outcome::failed;
    }
    if (unnamed && !nametemp(dir, t, f.err)) {
        const bool noproc = f.err == ENOENT;
        t.discard();
        return noproc ? outcome::named : outcome::failed;
    }
    const int fd = t.fd;
    t.fd = -1;
    if (close(fd) != 0) {
        f.err = errno;
        t.discard();
        return outcome::failed;
    }
    if (rename(t.name.c_str(), target.c_str()) != 0) {
        f.err = errno;
        t.discard();
        // A sticky folder lets us write the file but not replace it.
        return f.err == EPERM && old ? outcome::inplace : outcome::failed;
    }
    syncdirectory(dir, !sync_now);
    return outcome::done;
}

// Overwrites the file where it stands, for when it may not be replaced. The
// old content is held in memory and written back should the write fail.
bool inplace(const std::string& target, const void* data, size_t size, failure& f) {
    const int fd = open(target.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        f.err = errno;
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        f.err = EINVAL;
        f.why = "not a regular file";
        close(fd);
        return false;
    }
    // The old content is held whole; a file far larger than any we write
    // is no crop, and holding it could exhaust memory.
    if (st.st_size > MAX_INPLACE_BYTES) {
        f.err = EFBIG;
        f.why = "too large to be written in place";
        close(fd);
        return false;
    }
    std::vector<char> old(size_t(st.st_size));
    if (!readall(fd, old)) {
        f.err = errno;
        close(fd);
        return false;
    }
    if (writeall(fd, data, size, 0) && ftruncate(fd, off_t(size)) == 0 && fsync(fd) == 0) {
        if (close(fd) == 0) return true;
        f.err = errno;
        return false;
    }
    f.err = errno;
    const bool back = writeall(fd, old.data(), old.size(), 0) && ftruncate(fd, off_t(old.size())) == 0 &&
                      fsync(fd) == 0;
    close(fd);
    f.why = std::string(std::strerror(f.err)) +
            (back ? "; the old content was written back" : "; the old content could not be written back");
    return false;
}

bool writefile(const char* filename, const void* data, size_t size, safewrite_link link, failure& f) {
    std::string target = filename;
    if (link == safewrite_link::follow && !resolvelinks(filename, target, f)) return false;
    struct stat st;
    bool existed = lstat(target.c_str(), &st) == 0;
    if (!existed && errno != ENOENT) {
        f.err = errno;
        return false;
    }
    if (existed && S_ISLNK(st.st_mode)) {
        existed = false;  // a link that is itself replaced
    } else if (existed) {
        if (S_ISDIR(st.st_mode)) {
            f.err = EISDIR;
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            f.err = EINVAL;
            f.why = "not a regular file";
            return false;
        }
        if (access(target.c_str(), W_OK) != 0) {
            f.err = errno;
            return false;
        }
    }
    const mode_t mode = existed ? st.st_mode & 07777 : newfilemode();
    const std::string dir = directoryof(target);
    removestaletemps(dir);
    // A file of fixed name that we replace is always a new file of ours: it
    // is never written in place, so no other name of it can be reached.
    if (link == safewrite_link::replace) {
        outcome r = byrename(target, dir, data, size, nullptr, mode, true, existed, f);
        if (r == outcome::named) r = byrename(target, dir, data, size, nullptr, mode, false, existed, f);
        return r == outcome::done;
    }
    // A new file would leave the other names of a hard-linked one behind.
    if (existed && st.st_nlink > 1) return inplace(target, data, size, f);
    const struct stat* old = existed ? &st : nullptr;
    outcome r = byrename(target, dir, data, size, old, mode, true, existed, f);
    if (r == outcome::named) r = byrename(target, dir, data, size, old, mode, false, existed, f);
    if (r == outcome::inplace) return inplace(target, data, size, f);
    return r == outcome::done;
}

}  // namespace

safe_write_batch::safe_write_batch() {
    if (batch_folders) return;
    batch_folders = new std::map<std::string, bool>;
    outer_ = true;
}

safe_write_batch::~safe_write_batch() {
    if (!outer_) return;
    // One file system sync covers the new files and every folder on it.
    std::set<dev_t> synced;
    for (const auto& [dir, data_waits] : *batch_folders) {
        struct stat st;
        if (!data_waits || stat(dir.empty() ? "." : dir.c_str(), &st) != 0 || synced.count(st.st_dev)) continue;
        if (syncfilesystem(dir)) synced.insert(st.st_dev);
    }
    for (const auto& [dir, data_waits] : *batch_folders) {
        struct stat st;
        if (stat(dir.empty() ? "." : dir.c_str(), &st) != 0 || !synced.count(st.st_dev)) syncnow(dir);
    }
    delete batch_folders;
    batch_folders = nullptr;
}

bool safe_write_file(const char* filename, const void* data, size_t size, std::string* why,
                     safewrite_link link) {
    failure f;
    if (writefile(filename, data, size, link, f)) {
        if (why) why->clear();
        return true;
    }
    if (why) *why = f.why.empty() ? std::strerror(f.err) : f.why;
    errno = f.err;
    return false;
}
