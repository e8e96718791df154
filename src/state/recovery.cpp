#include "state/recovery.h"

#include <dirent.h>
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
#include <sstream>

#include "system/regularfile.h"
#include "system/safewrite.h"

namespace {

constexpr char KEPT_MAGIC[] = "vornel kept changes 1";
constexpr char KEPT_EXT[] = ".kept";
constexpr char HOLD_EXT[] = ".pid";

std::string basename_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One file name per crop path: its own name, readable in a listing, and a
// hash of the whole path, so that two crops of one name in two folders keep
// apart.
std::string stem(const std::string& key) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : key) {
        h ^= c;
        h *= 1099511628211ull;
    }
    std::string name;
    for (char c : basename_of(key).substr(0, 64))
        name += (c == '.' || c == '-' || c == '_' || std::isalnum(static_cast<unsigned char>(c))) ? c : '_';
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return name + "-" + hex;
}

bool make_dirs(const std::string& dir) {
    for (size_t at = 1; at <= dir.size(); ++at) {
        if (at < dir.size() && dir[at] != '/')
            continue;
        const std::string part = dir.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string file_in_dir(const std::string& key, const char* ext) {
    const std::string dir = recovery_dir();
    return dir.empty() ? std::string() : dir + "/" + stem(key) + ext;
}

// Far more than a crop's state and its path: a larger file is none of ours.
constexpr size_t KEPT_FILE_MAX = size_t(1) << 20;

// Only a regular file is read: a FIFO left in the folder would block the
// start-up that looks for kept changes.
bool read_whole(const std::string& path, std::string& out) {
    std::vector<uint8_t> bytes;
    if (!read_regular_file(path.c_str(), KEPT_FILE_MAX, bytes).empty())
        return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

bool parse_kept(const std::string& bytes, keptchanges& out) {
    std::istringstream in(bytes);
    std::string magic;
    long long when = 0;
    size_t pathlen = 0, statelen = 0;
    if (!std::getline(in, magic) || magic != KEPT_MAGIC)
        return false;
    if (!(in >> when >> pathlen >> statelen) || in.get() != '\n')
        return false;
    const size_t at = size_t(in.tellg());
    if (pathlen > PATH_MAX || at + pathlen + statelen != bytes.size())
        return false;
    out.when = std::time_t(when);
    out.path = bytes.substr(at, pathlen);
    out.state.assign(bytes.begin() + long(at + pathlen), bytes.end());
    return true;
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

bool recovery_write(const std::string& key, const statebytes& state, std::time_t when, std::string* why) {
    const std::string dir = recovery_dir();
    if (dir.empty() || !make_dirs(dir)) {
        if (why)
            *why = dir.empty() ? "no folder for kept changes (neither XDG_STATE_HOME nor HOME is set)"
                               : "cannot make folder " + dir + ": " + std::strerror(errno);
        return false;
    }
    std::string bytes = std::string(KEPT_MAGIC) + "\n" + std::to_string(static_cast<long long>(when)) + " " +
                        std::to_string(key.size()) + " " + std::to_string(state.size()) + "\n" + key;
    bytes.append(state.begin(), state.end());
    return safe_write_file(file_in_dir(key, KEPT_EXT).c_str(), bytes.data(), bytes.size(), why,
                           safewrite_link::replace);
}

bool recovery_read(const std::string& key, keptchanges& out) {
    bool found = false;
    for (keptchanges& k : recovery_list())
        if (k.path == key) {
            out = std::move(k);  // oldest first: the last is the newest
            found = true;
        }
    return found;
}

void recovery_forget(const keptchanges& k) {
    if (!k.file.empty())
        ::unlink(k.file.c_str());
}

void recovery_set_aside(const keptchanges& k) {
    if (k.file != file_in_dir(k.path, KEPT_EXT))
        return;  // set aside already
    // A name of its own that no other set-aside changes have: link() fails
    // rather than replace one.
    const std::string base = recovery_dir() + "/" + stem(k.path) + "." + std::to_string(static_cast<long long>(k.when));
    for (int n = 0; n < 1000; ++n) {
        const std::string aside = base + "-" + std::to_string(n) + KEPT_EXT;
        if (::link(k.file.c_str(), aside.c_str()) == 0) {
            ::unlink(k.file.c_str());
            return;
        }
        if (errno != EEXIST)
            return;  // then they stay where they are, and the next write replaces them
    }
}

void recovery_remove(const std::string& key) {
    const std::string path = file_in_dir(key, KEPT_EXT);
    if (!path.empty())
        ::unlink(path.c_str());
}

std::vector<keptchanges> recovery_list() {
    std::vector<keptchanges> all;
    const std::string dir = recovery_dir();
    DIR* d = dir.empty() ? nullptr : ::opendir(dir.c_str());
    if (!d)
        return all;
    const size_t extlen = std::strlen(KEPT_EXT);
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() <= extlen || name.compare(name.size() - extlen, extlen, KEPT_EXT) != 0)
            continue;
        std::string bytes;
        keptchanges k;
        k.file = dir + "/" + name;
        if (read_whole(k.file, bytes) && parse_kept(bytes, k)) {
            k.aside = k.file != file_in_dir(k.path, KEPT_EXT);
            all.push_back(std::move(k));
        }
    }
    ::closedir(d);
    // Changes set aside are older than what the editor wrote since, even
    // within the same second.
    std::sort(all.begin(), all.end(), [](const keptchanges& a, const keptchanges& b) {
        if (a.when != b.when)
            return a.when < b.when;
        if (a.aside != b.aside)
            return a.aside;
        return a.file < b.file;
    });
    return all;
}

std::string recovery_date(std::time_t when) {
    std::tm t{};
    char text[32] = "an unknown time";
    if (::localtime_r(&when, &t))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &t);
    return text;
}

long recovery_other_holder(const std::string& key) {
    const std::string path = file_in_dir(key, HOLD_EXT);
    std::string bytes;
    if (path.empty() || !read_whole(path, bytes))
        return 0;
    const long pid = std::strtol(bytes.c_str(), nullptr, 10);
    return alive_vornel(pid) ? pid : 0;
}

void recovery_hold(const std::string& key) {
    const std::string dir = recovery_dir();
    if (dir.empty() || !make_dirs(dir))
        return;  // then no other vornel can be told; editing goes on
    const std::string pid = std::to_string(long(::getpid())) + "\n";
    safe_write_file(file_in_dir(key, HOLD_EXT).c_str(), pid.data(), pid.size(), nullptr, safewrite_link::replace);
}

void recovery_release(const std::string& key) {
    const std::string path = file_in_dir(key, HOLD_EXT);
    std::string bytes;
    if (!path.empty() && read_whole(path, bytes) && std::strtol(bytes.c_str(), nullptr, 10) == long(::getpid()))
        ::unlink(path.c_str());
}
