// Lookup of the fixed data files.
#include "platform/datafile.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool is_file(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts as one.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string> data_dirs() {
    if (const char* env = std::getenv("VORNEL_DATA_DIR")) {
        if (*env == '\0')
            return {};
        // The whole value is one directory; a colon in it separates nothing.
        return {env};
    }
    return {VORNEL_BUILD_DATA_DIR, VORNEL_INSTALL_DATA_DIR};
}

}  // namespace

std::string datafile_path(const char* name) {
    if (!name || !*name)
        return "";
    if (is_file(name))
        return name;
    if (std::strchr(name, '/'))
        return "";
    // The first hit wins, so a build copy hides an installed one.
    for (const std::string& dir : data_dirs()) {
        std::string path = dir + "/" + name;
        if (is_file(path))
            return path;
    }
    return "";
}

FILE* datafile_open(const char* name) {
    const std::string path = datafile_path(name);
    // Null also when the file was found but fopen fails, for instance without read permission.
    return path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
}
