// The crop definition file: six blocks, 5890 bytes, no header.
#include "crop/cropfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "crop/bargraph.h"
#include "crop/filekind.h"
#include "crop/ondisk.h"
#include "crop/safewrite.h"
#include "crop/savecheck.h"
#include "platform/regularfile.h"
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
cropread lastread = cropread::whole;
std::string lastreadnote;
// A crop that exists but could not be read: the blank shown in its place
// must never replace it.
std::string unreadablename;

void noteread(cropread result, std::string note) {
    lastread = result;
    lastreadnote = std::move(note);
}

// Why a read failed, in the words of the message.
void notereadfault(const char* filename, int fault) {
    if (fault == ENOENT && !crop_folder_exists(filename)) {
        noteread(cropread::missing, std::string(filename) +
                                        " does not exist, nor does its folder: a new blank crop that Save cannot "
                                        "write there");
    } else if (fault == ENOENT) {
        noteread(cropread::missing, std::string(filename) + " does not exist: a new blank crop; Save creates it");
    } else if (fault == EISDIR) {
        noteread(cropread::notcrop, std::string(filename) + " is a folder, not a crop file: a new blank crop");
    } else {
        noteread(cropread::failed, std::string("Could not read ") + filename + ": " + open_fault_text(fault));
        unreadablename = filename;
    }
}

bool exists(const char* name) {
    struct stat st;
    return lstat(name, &st) == 0;
}

}  // namespace

bool crop_folder_exists(const char* filename) {
    const char* slash = std::strrchr(filename, '/');
    if (slash == nullptr) return true;  // the current folder
    const std::string folder(filename, size_t(slash - filename) + 1);  // "/" for a file at the root
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void crop_file_bytes(uint8_t* out) {
    for (const auto& b : cropblocks) {
        std::memcpy(out, b.data, b.size);
        out += b.size;
    }
}

void crop_file_from_bytes(const uint8_t* in, size_t size) {
    for (const auto& b : cropblocks) {
        size_t n = size < b.size ? size : b.size;
        std::memcpy(b.data, in, n);
        in += n;
        size -= n;
    }
}

int16_t read_crop_definition(const char* filename) {
    unreadablename.clear();
    noteread(cropread::whole, "");
    // Read-only is enough: a crop the user may not overwrite is still shown.
    int fault = 0;
    infp = fopen_regular(filename, &fault);
    if (!infp) {
        notereadfault(filename, fault);
        savecheck_read(filename, nullptr, "");
        clearbutton(0, 0, 0, 0, 0);
        ondisk_read(false);
        return 0;
    }
    struct stat st;
    const bool known = fstat(fileno(infp), &st) == 0;
    // Byte-wise reads: a short file fills each block as far as it goes and the
    // rest of the buffer keeps what it held.
    size_t got = 0;
    for (const auto& b : cropblocks) got += fread(b.data, 1, b.size, infp);
    // The blocks fill in file order, so the file's first bytes are these.
    uint8_t head[CROPFILE_SIZE];
    crop_file_bytes(head);
    const std::string foreign = known ? foreign_file_kind(head, got, st.st_size) : std::string();
    if (!foreign.empty())
        noteread(cropread::notcrop, std::string(filename) + " is " + foreign + ", not a crop file" +
                                        (st.st_size == CROPFILE_SIZE ? "" : " of " + std::to_string(CROPFILE_SIZE) + " bytes") +
                                        ": shown as far as it goes");
    savecheck_read(filename, known ? &st : nullptr, foreign);
    const bool wholefile = got == size_t(CROPFILE_SIZE) && fgetc(infp) == EOF && foreign.empty();
    // A read that failed part way leaves a mixture of this file and the crop
    // before: it must not pass for the file, nor be saved over it.
    if (ferror(infp)) notereadfault(filename, errno != 0 ? errno : EIO);
    fclose(infp);
    infp = nullptr;
    derive_hotbox_values(workcropdata);
    ondisk_read(wholefile);
    return 1;
}

int16_t write_crop_definition(const char* filename) {
    carry_back_hotbox_values(workcropdata);
    lastwriteerror.clear();
    if (unreadablename == filename && exists(filename)) {
        lastwriteerror = std::string(filename) + " exists but could not be read; not saved";
        return 0;
    }
    uint8_t bytes[CROPFILE_SIZE];
    crop_file_bytes(bytes);
    std::string why;
    if (safe_write_file(filename, bytes, sizeof bytes, &why)) {
        ondisk_saved(bytes);
        savecheck_saved(filename);
        return 1;
    }
    lastwriteerror = std::string("Could not save ") + filename + ": " + why;
    return 0;
}

const char* crop_write_error() { return lastwriteerror.c_str(); }

cropread crop_read_result() { return lastread; }

const char* crop_read_note() { return lastreadnote.c_str(); }

int16_t loadbutton(int16_t, int16_t, int16_t, int16_t, int16_t) {
    // A working copy: a cancelled prompt leaves the file name as it was.
    char name[WORKFILENAME_MAX + 1] = {};
    std::memcpy(name, workfilename, strnlen(workfilename, WORKFILENAME_MAX));
    if (getfilename(name, "Read .CRP file") == 0) {
        repaintmainscreen();
        return 0;
    }
    std::memcpy(workfilename, name, sizeof workfilename);
    workfilename[WORKFILENAME_MAX] = '\0';
    read_crop_definition(workfilename);
    repaintmainscreen();  // the prompt goes, the crop read (or the blank) shows
    if (crop_read_result() != cropread::whole)
        messagebox(crop_read_note());  // it repaints again when it is closed
    return 1;
}

int16_t savebutton(int16_t, int16_t, int16_t, int16_t, int16_t) {
    while (mousebtnstate & 1) {
    }
    // changed: Save asks once before it writes over a file that was no crop file or was changed since
    const std::string question = savecheck_question(workfilename);
    if (!question.empty()) {
        messagebox(question.c_str());
        return 0;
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
