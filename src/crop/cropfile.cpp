// The crop definition file: six blocks, 5890 bytes, no header.
#include "crop/cropfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "crop/bargraph.h"
#include "mouse/mouse.h"
#include "pictures/painttools.h"
#include "pictures/picdisplay.h"
#include "shell/screentext.h"
#include "shell/vornel.h"

namespace {

struct fileblock {
    void* data;
    size_t size;
};

// In file order. Only the first 386 text bytes belong to the file.
const fileblock cropblocks[] = {
    {growphasespics, sizeof growphasespics},
    {bigpicture, sizeof bigpicture},
    {fieldpicture, sizeof fieldpicture},
    {harvestandseed, sizeof harvestandseed},
    {&workcropdata, sizeof workcropdata},
    {worktextdata, 386},
};

std::string lastwriteerror;

bool isdirectory(const char* name) {
    struct stat st;
    return stat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

std::string directoryof(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Where the new content must land: through a symbolic link to the file it
// names, so the link itself stays.
std::string savetarget(const char* filename) {
    struct stat st;
    if (lstat(filename, &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(filename, resolved)) return resolved;
    }
    return filename;
}

mode_t newfilemode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool writeall(int fd) {
    for (const auto& b : cropblocks) {
        const char* p = static_cast<const char*>(b.data);
        size_t left = b.size;
        while (left > 0) {
            ssize_t n = write(fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n == 0) errno = EIO;
                return false;
            }
            p += n;
            left -= size_t(n);
        }
    }
    return true;
}

void syncdirectory(const std::string& dir) {
    int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Writes the whole file next to the target and moves it into place only when
// complete, so a failed save leaves the old file as it was.
int16_t savefile(const char* filename) {
    std::string target = savetarget(filename);
    mode_t mode = newfilemode();
    struct stat st;
    if (stat(target.c_str(), &st) == 0) {
        if (access(target.c_str(), W_OK) != 0) return 0;
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return 0;
        }
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return 0;
    }

    std::string dir = directoryof(target);
    std::string temp = dir + ".vornel-XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return 0;
    bool ok = fchmod(fd, mode) == 0 && writeall(fd) && fsync(fd) == 0;
    int saved = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        errno = saved;
        return 0;
    }
    syncdirectory(dir);
    return 1;
}

}  // namespace

int16_t read_crop_definition(const char* filename) {
    // Read-only is enough: a crop the user may not overwrite is still shown.
    infp = isdirectory(filename) ? nullptr : fopen(filename, "rb");
    if (!infp) {
        clearbutton(0, 0, 0, 0, 0);
        return 0;
    }
    // Byte-wise reads: a short file fills each block as far as it goes and the
    // rest of the buffer keeps what it held.
    for (const auto& b : cropblocks) fread(b.data, 1, b.size, infp);
    fclose(infp);
    infp = nullptr;
    derive_hotbox_values(workcropdata);
    return 1;
}

int16_t write_crop_definition(const char* filename) {
    carry_back_hotbox_values(workcropdata);
    lastwriteerror.clear();
    if (savefile(filename)) return 1;
    lastwriteerror = std::string("Could not save ") + filename + ": " + std::strerror(errno);
    return 0;
}

const char* crop_write_error() { return lastwriteerror.c_str(); }

int16_t loadbutton(int16_t, int16_t, int16_t, int16_t, int16_t) {
    // getfilename edits in place and needs a NUL behind its 13 positions;
    // the copy is zero beyond the name, and as long as any name we keep.
    char name[WORKFILENAME_MAX + 1] = {};
    std::memcpy(name, workfilename, strnlen(workfilename, WORKFILENAME_MAX));
    if (getfilename(name, "Read .CRP file") == 0) {
        repaintmainscreen();
        return 0;
    }
    std::memcpy(workfilename, name, sizeof workfilename);
    workfilename[WORKFILENAME_MAX] = '\0';
    read_crop_definition(workfilename);
    repaintmainscreen();
    return 1;
}

int16_t savebutton(int16_t, int16_t, int16_t, int16_t, int16_t) {
    while (mousebtnstate & 1) {
    }
    killmouse();
    if (!write_crop_definition(workfilename)) {
        // The old file is untouched; the user must know this crop is not on disk.
        freemouse();
        messagebox(crop_write_error());  // it repaints when it is closed
    } else {
        repaintmainscreen();
    }
    return 0;
}
