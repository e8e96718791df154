#include "history/keptfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "state/checksum.h"
#include "system/numbers.h"
#include "system/safewrite.h"

namespace {

constexpr char KEPT_MAGIC_1[] = "vornel kept changes 1";
constexpr char KEPT_MAGIC_2[] = "vornel kept changes 2";
constexpr char KEPT_EXT[] = ".kept";
constexpr char HOLD_EXT[] = ".pid";

// Far more than a crop's state and its path: a larger file is none of ours.
constexpr size_t KEPT_FILE_MAX = size_t(1) << 20;
// The least a kept file of either version holds: its magic line and a line
// of numbers.
constexpr size_t KEPT_FILE_MIN = sizeof KEPT_MAGIC_1 + 6;
// A header and the path behind it.
constexpr size_t HEAD_MAX = 1024 + PATH_MAX;
// The check at the end: sixteen hex digits and a newline.
constexpr size_t CHECK_BYTES = 17;
// A note holds a process number and a newline.
constexpr size_t NOTE_MAX = 64;

std::string basename_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One file name per crop path: its own name, readable in a listing, and a
// hash of the whole path, so that two crops of one name in two folders keep
// apart.
std::string stem(const std::string& key) {
    const uint64_t h = checksum_of(key.data(), key.size());
    std::string name;
    for (char c : basename_of(key).substr(0, 64))
        name += (c == '.' || c == '-' || c == '_' || std::isalnum(static_cast<unsigned char>(c))) ? c : '_';
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return name + "-" + hex;
}

std::string hex16(uint64_t v) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(v));
    return hex;
}

bool make_dirs(const std::string& dir) {
    for (size_t at = 1; at <= dir.size(); ++at) {
        if (at < dir.size() && dir[at] != '/')
            continue;
        const std::string part = dir.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// changed[kept-files-checked]: opened without blocking, refused unless a regular file of a plausible size
// At most `cap` bytes of a file in the folder of kept changes. Never follows
// a link and never blocks (a FIFO, the kernel's log); refuses what is not a
// regular file or is of a size no file of ours has. Empty when read, else why.
std::string read_own_file(const std::string& path, size_t least, size_t most, size_t cap, std::string& out,
                          size_t* size = nullptr) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ELOOP ? "a link, not a file of ours" : std::strerror(errno);
    struct stat st;
    std::string why;
    if (::fstat(fd, &st) != 0)
        why = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        why = "not a regular file";
    else if (size_t(st.st_size) < least || size_t(st.st_size) > most)
        why = "of a size no such file has (" + std::to_string(static_cast<long long>(st.st_size)) + " bytes)";
    if (why.empty()) {
        const size_t want = std::min(size_t(st.st_size), cap);
        out.resize(want);
        size_t got = 0;
        while (got < want) {
            const ssize_t n = ::read(fd, &out[got], want - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                why = n < 0 ? std::string(std::strerror(errno)) : "cut short while read";
                break;
            }
            got += size_t(n);
        }
        if (size)
            *size = size_t(st.st_size);
    }
    ::close(fd);
    return why;
}

// The words of a header's line of numbers.
std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at <= line.size()) {
        const size_t end = std::min(line.find(' ', at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// A whole word of decimal digits (or of hex ones), nothing else.
bool number_of(const std::string& word, uint64_t& v, int base = 10) {
    if (word.empty() || word.size() > 20 || word[0] == '-' || word[0] == '+')
        return false;
    errno = 0;
    char* end = nullptr;
    v = std::strtoull(word.c_str(), &end, base);
    return errno == 0 && *end == '\0';
}

// The header of a kept file from its first bytes (the whole file's size
// given): everything but the state. Empty when it is one, else why not.
std::string parse_head(const std::string& bytes, size_t filesize, keptchanges& out, size_t& stateat, size_t& statelen) {
    const size_t first = bytes.find('\n');
    const std::string magic = bytes.substr(0, first);
    if (first == std::string::npos || (magic != KEPT_MAGIC_1 && magic != KEPT_MAGIC_2))
        return "not a file of kept changes";
    out.version = magic == KEPT_MAGIC_1 ? 1 : 2;
    const size_t second = bytes.find('\n', first + 1);
    if (second == std::string::npos)
        return "its header is cut short";
    const std::vector<std::string> w = words_of(bytes.substr(first + 1, second - first - 1));
    uint64_t when = 0, pathlen = 0, len = 0;
    if (w.size() != (out.version == 2 ? 12u : 3u) || !number_of(w[0], when) || !number_of(w[1], pathlen) ||
        !number_of(w[2], len))
        return "its header is damaged";
    statelen = size_t(len);
    if (out.version == 2) {
        uint64_t exists = 0, size = 0, sec = 0, nsec = 0, sum = 0;
        out.editor = w[3];
        if (!number_of(w[4], exists) || !number_of(w[5], size) || !number_of(w[6], sec) || !number_of(w[7], nsec) ||
            !number_of(w[8], out.base.dev) || !number_of(w[9], out.base.ino) || w[10].size() != 16 ||
            !number_of(w[10], sum, 16) || exists > 1 || out.editor.empty())
            return "its header is damaged";
        out.base.exists = exists != 0;
        out.base.size = size;
        out.base.sec = int64_t(sec);
        out.base.nsec = int64_t(nsec);
        out.base.sum = sum;
        // The words were joined by commas to make one field.
        out.what.clear();
        for (char c : w[11])
            out.what += c == ',' ? std::string(", ") : std::string(1, c);
    }
    if (pathlen > PATH_MAX || pathlen == 0 || statelen > KEPT_FILE_MAX)
        return "its header is damaged";
    stateat = second + 1 + size_t(pathlen);
    const size_t whole = stateat + statelen + (out.version == 2 ? CHECK_BYTES : 0);
    if (filesize < whole)
        return "cut short (" + std::to_string(filesize) + " of " + std::to_string(whole) + " bytes)";
    if (filesize > whole)
        return "longer than its header says (" + std::to_string(filesize) + " of " + std::to_string(whole) + " bytes)";
    if (bytes.size() < stateat)
        return "its header is damaged";
    out.when = std::time_t(when);
    out.path = bytes.substr(second + 1, size_t(pathlen));
    return {};
}

std::string read_head(const std::string& file, keptchanges& k) {
    std::string bytes, why;
    size_t filesize = 0, stateat = 0, statelen = 0;
    why = read_own_file(file, KEPT_FILE_MIN, KEPT_FILE_MAX, HEAD_MAX, bytes, &filesize);
    if (why.empty())
        why = parse_head(bytes, filesize, k, stateat, statelen);
    k.file = file;
    if (why.empty() && !k.editor.empty())
        k.live = recovery_live_vornel(k.editor) != 0;
    return why;
}

bool alive_vornel(long pid) {
    if (pid <= 0 || pid == long(::getpid()))
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    // A number a gone vornel left may name another program by now.
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    if (!comm || !std::getline(comm, name))
        return true;  // no /proc to ask: take it as ours
    return name.rfind("vornel", 0) == 0;
}

// The largest process number this system gives.
long pid_max() {
    std::ifstream in("/proc/sys/kernel/pid_max");
    std::string line;
    long n = 0;
    if (std::getline(in, line) && read_number(line, 2, INT_MAX, n) == number_fault::none)
        return n;
    return 4194304;  // the kernel's bound for any system
}

std::string file_in_dir(const std::string& dir, const std::string& key, const std::string& tail) {
    return dir.empty() ? std::string() : dir + "/" + stem(key) + tail;
}

std::string own_file(const std::string& dir, const std::string& key, const std::string& editor) {
    return file_in_dir(dir, key, "." + editor + KEPT_EXT);
}

bool ends_with(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() > n && s.compare(s.size() - n, n, tail) == 0;
}

// Every kept file of the folder whose name starts with `prefix`, headers read.
std::vector<keptchanges> heads_in(const std::string& dir, const std::string& prefix,
                                  std::vector<std::string>* refused) {
    std::vector<keptchanges> all;
    DIR* d = dir.empty() ? nullptr : ::opendir(dir.c_str());
    if (!d)
        return all;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (!ends_with(name, KEPT_EXT) || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        keptchanges k;
        const std::string why = read_head(dir + "/" + name, k);
        if (why.empty())
            all.push_back(std::move(k));
        else if (refused)
            refused->push_back(dir + "/" + name + ": " + why);
    }
    ::closedir(d);
    return all;
}

}  // namespace

std::string recovery_dir() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')  // the XDG base directory rules: a relative path is ignored
        return std::string(state) + "/vornel";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0')
        return std::string(home) + "/.local/state/vornel";
    return std::string();
}

std::string recovery_key(const char* cropname) {
    const std::string name = cropname;
    const size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    // The folder resolved (links, "..") so one crop has one key however it
    // was named; the file itself may not exist yet.
    char real[PATH_MAX];
    if (::realpath(folder.c_str(), real))
        return std::string(real) + (std::strcmp(real, "/") == 0 ? "" : "/") + file;
    if (!name.empty() && name[0] == '/')
        return name;
    char cwd[PATH_MAX];
    return std::string(::getcwd(cwd, sizeof cwd) ? cwd : ".") + "/" + name;
}

std::string recovery_usable_dir(bool make, std::string* why) {
    const std::string dir = recovery_dir();
    auto refuse = [&](const std::string& text) {
        if (why)
            *why = text;
        return std::string();
    };
    if (dir.empty())
        return refuse("no folder for kept changes (neither XDG_STATE_HOME nor HOME is set)");
    struct stat st;
    if (::lstat(dir.c_str(), &st) != 0) {
        if (!make)
            return refuse(dir + " does not exist");
        if (!make_dirs(dir))
            return refuse("cannot make folder " + dir + ": " + std::strerror(errno));
        if (::lstat(dir.c_str(), &st) != 0)
            return refuse("cannot make folder " + dir + ": " + std::strerror(errno));
    }
    // changed[private-kept-changes]: only a folder of the user's own that nobody else may write holds them
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
    if (S_ISLNK(st.st_mode))
        return refuse(dir + " is a link, not a folder of this user's");
    if (!S_ISDIR(st.st_mode))
        return refuse(dir + " is not a folder");
#ifndef __EMSCRIPTEN__
    // The page's folder is the tab's own, and its file system gives every
    // folder the same owner and mode.
    if (st.st_uid != ::geteuid())
        return refuse(dir + " belongs to another user (uid " + std::to_string(long(st.st_uid)) + ")");
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return refuse(dir + " is writable by others (mode " + mode + ")");
#endif
    return dir;
}

const std::string& recovery_editor_id() {
    // Apart from the process number (which may come again), the moment it
    // started: two editors of one number are told apart.
    static const std::string id = [] {
        timespec t{};
        ::clock_gettime(CLOCK_REALTIME, &t);
        const long pid = long(::getpid());
        uint64_t r = checksum_of(&t, sizeof t);
        r = checksum_add(r, &pid, sizeof pid);
        return std::to_string(pid) + "-" + hex16(r);
    }();
    return id;
}

bool recovery_write(const std::string& key, const statebytes& state, std::time_t when, std::string* why,
                    const keptheader& head) {
    const std::string dir = recovery_usable_dir(true, why);
    if (dir.empty())
        return false;
    std::string what = head.what.empty() ? "nothing" : head.what;
    what.erase(std::remove(what.begin(), what.end(), ' '), what.end());
    const cropidentity& b = head.base;
    std::string bytes = std::string(KEPT_MAGIC_2) + "\n" + std::to_string(static_cast<long long>(when)) + " " +
                        std::to_string(key.size()) + " " + std::to_string(state.size()) + " " + head.editor + " " +
                        (b.exists ? "1 " : "0 ") + std::to_string(b.size) + " " + std::to_string(b.sec) + " " +
                        std::to_string(b.nsec) + " " + std::to_string(b.dev) + " " + std::to_string(b.ino) + " " +
                        hex16(b.sum) + " " + what + "\n" + key;
    bytes.append(state.begin(), state.end());
    bytes += hex16(checksum_of(bytes.data(), bytes.size())) + "\n";
    // The crop's owner bits, and never less than the owner's reading and
    // writing: what is kept is as private as the crop, or more.
    struct stat st;
    const mode_t mode = ::stat(key.c_str(), &st) == 0 ? ((st.st_mode & 0700) | 0600) : 0600;
    // Nobody else reads it, not even for a moment; and no umask changed: this
    // runs beside the editor's own writes.
    const std::string file = own_file(dir, key, head.editor);
    const bool ok = safe_write_file(file.c_str(), bytes.data(), bytes.size(), why, safewrite_link::replace, 0600);
    if (ok)
        ::chmod(file.c_str(), mode);
    return ok;
}

std::vector<keptchanges> recovery_sets(const std::string& key, std::vector<std::string>* refused) {
    const std::string dir = recovery_usable_dir(false, nullptr);
    std::vector<keptchanges> sets;
    for (keptchanges& k : heads_in(dir, stem(key) + ".", refused)) {
        std::string why;
        if (k.path == key)
            sets.push_back(std::move(k));
        else if (!recovery_load(k, &why) && refused)
            refused->push_back(why);  // a damaged path; else another crop of the same name and hash
    }
    std::sort(sets.begin(), sets.end(), [](const keptchanges& a, const keptchanges& b) {
        return a.when != b.when ? a.when > b.when : a.file > b.file;
    });
    return sets;
}

bool recovery_load(keptchanges& k, std::string* why) {
    std::string bytes, fault;
    size_t filesize = 0, stateat = 0, statelen = 0;
    keptchanges again;
    fault = read_own_file(k.file, KEPT_FILE_MIN, KEPT_FILE_MAX, KEPT_FILE_MAX, bytes, &filesize);
    if (fault.empty())
        fault = parse_head(bytes, filesize, again, stateat, statelen);
    if (fault.empty() && (again.path != k.path || again.when != k.when || again.editor != k.editor))
        fault = "it changed while it was read";
    if (fault.empty() && again.version == 2) {
        const size_t body = bytes.size() - CHECK_BYTES;
        const std::string check = bytes.substr(body, 16);
        if (bytes.back() != '\n' || check != hex16(checksum_of(bytes.data(), body)))
            fault = "damaged (its check does not match what it holds)";
    }
    if (!fault.empty()) {
        if (why)
            *why = k.file + ": " + fault;
        return false;
    }
    k.state.assign(bytes.begin() + long(stateat), bytes.begin() + long(stateat + statelen));
    return true;
}

bool recovery_read(const std::string& key, keptchanges& out) {
    for (keptchanges& k : recovery_sets(key))
        if (recovery_load(k)) {
            out = std::move(k);
            return true;
        }
    return false;
}

void recovery_forget(const keptchanges& k) {
    if (!k.file.empty())
        ::unlink(k.file.c_str());
}

void recovery_remove(const std::string& key, const std::string& editor) {
    const std::string dir = recovery_usable_dir(false, nullptr);
    if (!dir.empty())
        ::unlink(own_file(dir, key, editor).c_str());
}

std::vector<keptchanges> recovery_list(std::vector<std::string>* refused) {
    std::vector<keptchanges> all = heads_in(recovery_usable_dir(false, nullptr), "", refused);
    std::sort(all.begin(), all.end(), [](const keptchanges& a, const keptchanges& b) {
        return a.when != b.when ? a.when < b.when : a.file < b.file;
    });
    return all;
}

std::string recovery_date(std::time_t when) {
    std::tm t{};
    char text[32] = "an unknown time";
    if (::localtime_r(&when, &t))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &t);
    return text;
}

long recovery_live_vornel(const std::string& text) {
    // changed[pid-note-range]: only a number in the range of process ids is asked after
    const size_t end = text.find_first_of("-\n");
    long pid = 0;
    if (read_number(text.substr(0, end), 1, pid_max(), pid) != number_fault::none)
        return 0;
    return alive_vornel(pid) ? pid : 0;
}

long recovery_other_holder(const std::string& key) {
    const std::string dir = recovery_usable_dir(false, nullptr);
    std::string bytes;
    if (dir.empty() || !read_own_file(file_in_dir(dir, key, HOLD_EXT), 2, NOTE_MAX, NOTE_MAX, bytes).empty())
        return 0;
    return recovery_live_vornel(bytes);
}

void recovery_hold(const std::string& key) {
    const std::string dir = recovery_usable_dir(true, nullptr);
    if (dir.empty())
        return;  // then no other vornel can be told; editing goes on
    const std::string pid = std::to_string(long(::getpid())) + "\n";
    safe_write_file(file_in_dir(dir, key, HOLD_EXT).c_str(), pid.data(), pid.size(), nullptr, safewrite_link::replace,
                    0600);
}

void recovery_release(const std::string& key) {
    const std::string dir = recovery_usable_dir(false, nullptr);
    const std::string path = file_in_dir(dir, key, HOLD_EXT);
    std::string bytes;
    if (!dir.empty() && read_own_file(path, 2, NOTE_MAX, NOTE_MAX, bytes).empty() &&
        bytes == std::to_string(long(::getpid())) + "\n")
        ::unlink(path.c_str());
}
