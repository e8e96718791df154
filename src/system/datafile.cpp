// Lookup of the fixed data files.
#include "system/datafile.h"

#include "system/regularfile.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

bool is_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folder of the running program, resolved; "" when the system will not say.
std::string own_folder() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return "";
    buf[n] = '\0';
    return fs::path(buf).parent_path().string();
}

// True when `folder` is the build tree or inside it. A build tree that has
// gone away (or moved) holds nothing, so its data folder is not offered.
bool in_build_tree(const std::string& folder) {
    char tree[PATH_MAX];
    if (folder.empty() || !::realpath(VORNEL_BUILD_TREE, tree))
        return false;
    const std::string t = tree;
    return folder == t || (folder.size() > t.size() && folder.compare(0, t.size(), t) == 0 && folder[t.size()] == '/');
}

// The folders beside the program: where it lies does not change while it
// runs, so they are worked out once (every data file is looked up twice at
// the start).
const std::vector<std::string>& own_data_dirs() {
    static const std::vector<std::string> dirs = [] {
        std::vector<std::string> d;
        const std::string own = own_folder();
        if (!own.empty())
            d.push_back((fs::path(own) / ".." / "share" / "vornel").lexically_normal().string());
        d.push_back(in_build_tree(own) ? VORNEL_BUILD_DATA_DIR : VORNEL_INSTALL_DATA_DIR);
        return d;
    }();
    return dirs;
}

}  // namespace

// changed[data-file-search]: the editor finds its data from any folder
std::vector<std::string> datafile_dirs() {
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("VORNEL_DATA_DIR")) {
        if (*env == '\0')
            return dirs;
        dirs.push_back(env);
    }
    const std::vector<std::string>& own = own_data_dirs();
    dirs.insert(dirs.end(), own.begin(), own.end());
    std::vector<std::string> unique;
    for (const std::string& d : dirs)
        if (std::find(unique.begin(), unique.end(), d) == unique.end())
            unique.push_back(d);
    return unique;
}

std::string datafile_path(const char* name) {
    if (!name || !*name)
        return "";
    if (is_file(name))
        return name;
    if (std::strchr(name, '/'))
        return "";
    for (const std::string& dir : datafile_dirs()) {
        std::string path = dir + "/" + name;
        if (is_file(path))
            return path;
    }
    return "";
}

FILE* datafile_open(const char* name) {
    const std::string path = datafile_path(name);
    // Through the regular-file check again: a FIFO put in its place since
    // the lookup must not block the start.
    int fault = 0;
    return path.empty() ? nullptr : fopen_regular(path.c_str(), &fault);
}
