#include "system/safewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#ifndef __EMSCRIPTEN__
#include <sys/xattr.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "system/diskwrites.h"
#include "system/rollback.h"

namespace {

constexpr char TEMP_PREFIX[] = ".vornel-tmp-";  // our mark: no user names a file so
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

// Whether the system protects links in sticky folders that anyone may
// write (fs.protected_symlinks); on where it cannot be read.
bool linksprotected() {
    std::ifstream in("/proc/sys/fs/protected_symlinks");
    int on = 1;
    return !(in >> on) || on != 0;
}

// changed[links-as-kernel]: links are followed as the kernel follows them for this user. In a
// sticky folder anyone may write, another user's link is followed only when
// it is the folder owner's: a link planted there must not lead a save to a
// file the planter could not write.
bool mayfollow(const std::string& link, const struct stat& lst, failure& f) {
    const std::string dir = directoryof(link);
    struct stat dst;
    if (stat(dir.empty() ? "." : dir.c_str(), &dst) != 0 || !(dst.st_mode & S_ISVTX) || !(dst.st_mode & S_IWOTH))
        return true;
    if (lst.st_uid == geteuid() || lst.st_uid == dst.st_uid || !linksprotected())
        return true;
    f.err = EACCES;
    f.why = link + " is another user's link in " + shownfolder(dir) +
            ", a sticky folder anyone may write: such a link is not followed";
    return false;
}

// Where the content of a name lands when links are followed: the end of its
// chain of links, which need not exist yet (it is then created).
// changed[save-creates-link-target]: a dangling link gets its target and stays
bool resolvelinks(const char* filename, std::string& out, failure& f) {
    std::string cur = filename;
    for (int hops = 0; hops <= MAX_LINK_HOPS; ++hops) {
        struct stat st;
        if (lstat(cur.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = cur;
            return true;
        }
        if (!mayfollow(cur, st, f))
            return false;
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
#ifdef __EMSCRIPTEN__
    // changed[web-new-file-mode]: a crop new in the page can be saved again
    // (its file system's umask answers 0777: a new file got mode 0).
    return 0666;
#endif
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool writeall(int fd, const void* data, size_t size, off_t at) { return write_all_at(fd, data, size, at); }

// The source's bytes from the start of the file; false with f set when the
// source or the write fails. size is what was written.
bool writesource(int fd, const safe_write_source& source, size_t& size, failure& f) {
    size = 0;
    errno = 0;
    const safe_write_put put = [&](const void* data, size_t n) {
        if (!writeall(fd, data, n, off_t(size)))
            return false;
        size += n;
        return true;
    };
    std::string why;
    if (source(put, why))
        return true;
    f.err = errno != 0 ? errno : EIO;
    f.why = why;
    return false;
}

bool readall(int fd, std::vector<char>& out) {
    size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = pread(fd, out.data() + got, out.size() - got, off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += size_t(n);
    }
    out.resize(got);
    return true;
}

// The folders a safe_write_batch syncs when it ends, each with whether new
// files in it still wait for their data to reach the disk; null outside a
// batch.
std::map<std::string, bool>* batch_folders = nullptr;

void syncnow(const std::string& dir) { sync_folder(dir); }

void syncdirectory(const std::string& dir, bool data_waits) {
    if (batch_folders)
        (*batch_folders)[dir] |= data_waits;
    else
        syncnow(dir);
}

// The data of every file on the folder's file system, and the folder, in
// one call: for a batch of new files, one wait instead of one per file.
// Should that fail, every file system is synced: the new files' data must
// reach the disk either way.
void syncfilesystem(const std::string& dir) {
    int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool ok = fd >= 0 && syncfs(fd) == 0;
    if (fd >= 0)
        close(fd);
    if (!ok)
        sync();
}

// changed[no-leftover-temp]: temporary names carry the id of the process writing them, so
// that what a killed save left can go as soon as that process is gone.
// A temporary file's name: our mark, the process id and a dash, then six
// characters.
std::string tempstem(const std::string& dir) { return dir + TEMP_PREFIX + std::to_string(getpid()) + "-"; }

// changed[sweep-ours-only]: only a name with our mark and a writer's id is one of ours
// Whether name is one of our temporary files, and *writer the id of the
// process that made it. A user's own ".vornel-config" is not.
bool istempname(const char* name, long* writer) {
    if (std::strncmp(name, TEMP_PREFIX, TEMP_PREFIX_LEN) != 0)
        return false;
    const char* rest = name + TEMP_PREFIX_LEN;
    if (*rest < '1' || *rest > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(rest, &end, 10);
    if (errno != 0 || pid > long(INT_MAX) || *end != '-' || std::strlen(end + 1) != TEMP_SUFFIX_LEN)
        return false;
    *writer = pid;
    return true;
}

bool processgone(long pid) { return pid > 0 && pid != long(getpid()) && kill(pid_t(pid), 0) != 0 && errno == ESRCH; }

// changed[no-leftover-temp]: what a killed save left goes once its writer is gone
// A save killed between naming its temporary file and the rename leaves it
// behind; our own ones are no save in progress once the process that wrote
// them is gone, or older than a minute.
enum class sweep { put_off, done };
// The folders this process looked through, or put that off in.
std::map<std::string, sweep>& swept_folders() {
    static std::map<std::string, sweep> folders;
    return folders;
}

void removestaletemps(const std::string& dir) {
    swept_folders()[dir] = sweep::done;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr)
        return;
    const time_t now = time(nullptr);
    while (const dirent* e = readdir(d)) {
        long writer = 0;
        if (!istempname(e->d_name, &writer))
            continue;
        const std::string path = dir + e->d_name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
            (processgone(writer) || now - st.st_mtime > STALE_TEMP_SECONDS))
            unlink(path.c_str());
    }
    closedir(d);
}

// Listing a folder costs in proportion to its files, so a save does it
// once per folder and process; in a folder of thousands (a large listing)
// not before its second save there, so that a single save is not slowed by
// the thousands while a batch or a working editor still clears the litter.
// changed[no-leftover-temp]: a leftover is removed at the first save into its folder by each run
void removestaletempsonce(const std::string& dir) {
    const auto it = swept_folders().find(dir);
    if (it != swept_folders().end() && it->second == sweep::done)
        return;
    struct stat st;
    if (it == swept_folders().end() && stat(dir.empty() ? "." : dir.c_str(), &st) == 0 &&
        st.st_size > LARGE_LISTING_BYTES) {
        swept_folders()[dir] = sweep::put_off;
        return;
    }
    removestaletemps(dir);
}

// changed[safe-save]: a save keeps the file's ACL and extended attributes. Copies every
// attribute of `from` to the new file; false when one cannot be kept there
// (the file is then written in place, where they stay).
bool copyattributes(const std::string& from, int to) {
#ifdef __EMSCRIPTEN__
    (void)from, (void)to;
    return true;  // the page's file system keeps no attributes
#else
    ssize_t n = llistxattr(from.c_str(), nullptr, 0);
    if (n < 0)
        return errno == ENOTSUP;  // the file system keeps none
    std::vector<char> names(static_cast<size_t>(n));
    n = llistxattr(from.c_str(), names.data(), names.size());
    if (n < 0)
        return false;
    for (const char* name = names.data(); name < names.data() + n; name += std::strlen(name) + 1) {
        ssize_t size = lgetxattr(from.c_str(), name, nullptr, 0);
        if (size < 0)
            return false;
        std::vector<char> value(static_cast<size_t>(size));
        size = lgetxattr(from.c_str(), name, value.data(), value.size());
        if (size < 0 || fsetxattr(to, name, value.data(), size_t(size), 0) != 0)
            return false;
    }
    return true;
#endif
}

std::string randomsuffix() {
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 rng{std::random_device{}()};
    std::string s;
    for (size_t i = 0; i < TEMP_SUFFIX_LEN; ++i)
        s += chars[rng() % (sizeof chars - 1)];
    return s;
}

struct tempfile {
    int fd = -1;
    std::string name;  // empty while it has none
    void discard() {
        if (fd >= 0)
            close(fd);
        if (!name.empty())
            unlink(name.c_str());
        fd = -1;
        name.clear();
    }
};

enum class outcome { done, failed, inplace, named };

bool unnamedunsupported(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL; }

// changed[no-leftover-temp]: written unnamed where the file system lets us
// An unnamed file gets a name beside the target only when it is complete,
// so a kill before that leaves nothing behind.
bool nametemp(const std::string& dir, tempfile& t, int& err) {
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", t.fd);
    for (int tries = 0; tries < 100; ++tries) {
        std::string name = tempstem(dir) + randomsuffix();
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
// changed[safe-save]: a failed save never damages the file already there
// A new file in a batch (nothing to replace) waits for the batch's sync.
outcome byrename(const std::string& target, const std::string& dir, const safe_write_source& source,
                 const struct stat* old, mode_t mode, bool unnamed, bool replaces, failure& f) {
    const bool sync_now = replaces || !batch_folders;
    tempfile t;
    if (unnamed) {
        t.fd = open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (t.fd < 0 && unnamedunsupported(errno))
            return outcome::named;
    } else {
        t.name = tempstem(dir) + "XXXXXX";
        t.fd = mkstemp(t.name.data());
        if (t.fd < 0)
            t.name.clear();
    }
    if (t.fd < 0) {
        f.err = errno;
        // changed[save-in-place]: a writable file in a folder that refuses new files is written in place
        if (old && (f.err == EACCES || f.err == EPERM))
            return outcome::inplace;
        f.why = "cannot write in folder " + shownfolder(dir) + ": " + std::strerror(f.err);
        return outcome::failed;
    }
    // The owner and group first: a change of owner clears the set-id bits.
    if (old && fchown(t.fd, old->st_uid, old->st_gid) != 0) {
        t.discard();
        return outcome::inplace;
    }
    if (fchmod(t.fd, mode) != 0) {
        f.err = errno;
        t.discard();
        return outcome::failed;
    }
    if (old && !copyattributes(target, t.fd)) {
        t.discard();
        return outcome::inplace;
    }
    size_t size = 0;
    if (!writesource(t.fd, source, size, f)) {
        t.discard();
        return outcome::failed;
    }
    if (sync_now && fsync(t.fd) != 0) {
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

// changed[save-in-place]: the file keeps its names and owner
// Overwrites the file where it stands, for when it may not be replaced. The
// old content is held in memory and written back should the write fail.
bool inplace(const std::string& target, const safe_write_source& source, failure& f) {
    // The links were followed already; one swapped in since is not.
    const int fd = open(target.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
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
    // The new bytes in hand first: the copy holds them too, to tell a write
    // cut off part way from one that was done.
    std::vector<char> now;
    std::string made;
    errno = 0;
    const safe_write_put keep = [&](const void* data, size_t size) {
        now.insert(now.end(), static_cast<const char*>(data), static_cast<const char*>(data) + size);
        return true;
    };
    if (!source(keep, made)) {
        f.err = errno != 0 ? errno : EIO;
        f.why = made;
        close(fd);
        return false;
    }
    rollback_copy copy;
    if (!copy.take(target, st, old, now.data(), now.size(), f.why)) {
        f.err = EACCES;
        f.why = "cannot write in place: " + f.why;
        close(fd);
        return false;
    }
    // changed[inplace-rollback]: cut to the new size before writing, so no old tail can stay behind the new bytes
    if (ftruncate(fd, off_t(now.size())) == 0 && writeall(fd, now.data(), now.size(), 0) && fsync(fd) == 0) {
        copy.drop();
        if (close(fd) == 0)
            return true;
        f.err = errno;
        return false;
    }
    if (f.err == 0)
        f.err = errno;
    const bool back =
        writeall(fd, old.data(), old.size(), 0) && ftruncate(fd, off_t(old.size())) == 0 && fsync(fd) == 0;
    close(fd);
    if (back)
        copy.drop();
    f.why = (f.why.empty() ? std::string(std::strerror(f.err)) : f.why) +
            (back ? "; the old content was written back" : "; the old content could not be written back");
    return false;
}

bool writefile(const char* filename, const safe_write_source& source, safewrite_link link, failure& f) {
    std::string target = filename;
    if (link == safewrite_link::follow && !resolvelinks(filename, target, f))
        return false;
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
        // changed[regular-files-only]: a FIFO or device is never replaced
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
    removestaletempsonce(dir);
    // A file of fixed name that we replace is always a new file of ours: it
    // is never written in place, so no other name of it can be reached.
    if (link == safewrite_link::replace) {
        outcome r = byrename(target, dir, source, nullptr, mode, true, existed, f);
        if (r == outcome::named)
            r = byrename(target, dir, source, nullptr, mode, false, existed, f);
        return r == outcome::done;
    }
    // A new file would leave the other names of a hard-linked one behind.
    if (existed && st.st_nlink > 1)
        return inplace(target, source, f);
    const struct stat* old = existed ? &st : nullptr;
    outcome r = byrename(target, dir, source, old, mode, true, existed, f);
    if (r == outcome::named)
        r = byrename(target, dir, source, old, mode, false, existed, f);
    if (r == outcome::inplace)
        return inplace(target, source, f);
    return r == outcome::done;
}

}  // namespace

safe_write_batch::safe_write_batch() {
    if (batch_folders)
        return;
    batch_folders = new std::map<std::string, bool>;
    outer_ = true;
}

safe_write_batch::~safe_write_batch() {
    if (!outer_)
        return;
    // One file system sync covers the new files and every folder on it.
    std::set<dev_t> synced;
    for (const auto& [dir, data_waits] : *batch_folders) {
        struct stat st;
        if (!data_waits || stat(dir.empty() ? "." : dir.c_str(), &st) != 0 || synced.count(st.st_dev))
            continue;
        syncfilesystem(dir);
        synced.insert(st.st_dev);
    }
    for (const auto& [dir, data_waits] : *batch_folders) {
        struct stat st;
        if (stat(dir.empty() ? "." : dir.c_str(), &st) != 0 || !synced.count(st.st_dev))
            syncnow(dir);
    }
    delete batch_folders;
    batch_folders = nullptr;
}

void safe_write_tidy(const char* filename) {
    std::string target;
    failure ignored;
    if (!resolvelinks(filename, target, ignored))
        target = filename;
    removestaletemps(directoryof(target));
}

int safe_write_make_temp(const char* beside, std::string& name) {
    name = tempstem(directoryof(beside)) + "XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0)
        name.clear();
    return fd;
}

bool safe_write_file(const char* filename, const void* data, size_t size, std::string* why, safewrite_link link) {
    return safe_write_stream(
        filename, [&](const safe_write_put& put, std::string&) { return put(data, size); }, why, link);
}

bool safe_write_stream(const char* filename, const safe_write_source& source, std::string* why, safewrite_link link) {
    failure f;
    if (writefile(filename, source, link, f)) {
        if (why)
            why->clear();
        return true;
    }
    if (why)
        *why = f.why.empty() ? std::strerror(f.err) : f.why;
    errno = f.err;
    return false;
}
