// The crop definition file: reading it into the buffers and writing them
// back, with what each found in words for the user.
#include "crop/cropfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "crop/fileevents.h"
#include "crop/ondisk.h"
#include "crop/savecheck.h"
#include "cropdata/filekind.h"
#include "pictures/painttools.h"
#include "state/checksum.h"
#include "state/editorcrop.h"
#include "state/globals.h"
#include "system/regularfile.h"
#include "system/rollback.h"
#include "system/safewrite.h"
#include "system/spelt.h"

namespace {

std::string lastwriteerror;
std::string lastrollback;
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
        noteread(cropread::missing, spelt(filename) +
                                        " does not exist, nor does its folder: a new blank crop that Save cannot "
                                        "write there");
    } else if (fault == ENOENT) {
        noteread(cropread::missing, spelt(filename) + " does not exist: a new blank crop; Save creates it");
    } else if (fault == EISDIR) {
        noteread(cropread::notcrop, spelt(filename) + " is a folder, not a crop file: a new blank crop");
    } else {
        // changed[unreadable-crop-kept]: an unreadable crop is no new crop
        noteread(cropread::failed,
                 std::string("Could not read ") + name_in_folder(filename) + ": " + open_fault_text(fault));
        unreadablename = filename;
    }
}

bool exists(const char* name) {
    struct stat st;
    return lstat(name, &st) == 0;
}

cropidentity identity_of(const struct stat* st, const uint8_t* bytes, size_t size) {
    cropidentity id;
    if (!st)
        return id;
    id.exists = true;
    id.size = uint64_t(st->st_size);
    id.sec = st->st_mtim.tv_sec;
    id.nsec = st->st_mtim.tv_nsec;
    id.dev = uint64_t(st->st_dev);
    id.ino = uint64_t(st->st_ino);
    id.sum = checksum_of(bytes, size);
    return id;
}

}  // namespace

bool crop_folder_exists(const char* filename) {
    const char* slash = std::strrchr(filename, '/');
    if (slash == nullptr)
        return true;                                                   // the current folder
    const std::string folder(filename, size_t(slash - filename) + 1);  // "/" for a file at the root
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string crop_rollback_undone(const char* filename) {
    std::string said = rollback_recover(filename);
    if (!said.empty())
        said[0] = char(std::toupper(static_cast<unsigned char>(said[0])));
    return said.empty() ? said : said + ".";
}

std::string crop_rollback_note() { return lastrollback; }

int16_t read_crop_definition(const char* filename) {
    lastrollback = crop_rollback_undone(filename);
    unreadablename.clear();
    crop_open_read_only("");  // a crop read anew is writable until its reader says otherwise
    noteread(cropread::whole, "");
    // changed[read-only-crop]: reading never needs write access
    // Read-only is enough: a crop the user may not overwrite is still shown.
    int fault = 0;
    infp = fopen_regular(filename, &fault);
    if (!infp) {
        notereadfault(filename, fault);
        savecheck_read(filename, nullptr, "");
        clearbutton(0, 0, 0, 0, 0);
        ondisk_read(false);
        struct stat st;
        // A file that is there but could not be read is known by its stamp alone.
        const bool there = stat(filename, &st) == 0;
        cropfile_tell_read(filename, identity_of(there ? &st : nullptr, nullptr, 0));
        return 0;
    }
    struct stat st;
    const bool known = fstat(fileno(infp), &st) == 0;
    // A short file fills each block as far as it goes and the rest of the
    // crop keeps what it held.
    uint8_t head[CROPFILE_SIZE];
    const size_t got = fread(head, 1, sizeof head, infp);
    crop_from_file(editorcrop, head, got);
    // changed[tell-new-crop]: a file that is not a crop file is named by what it is
    const std::string foreign = known ? foreign_file_kind(head, got, st.st_size) : std::string();
    if (!foreign.empty())
        noteread(cropread::notcrop,
                 spelt(filename) + " is " + foreign + ", not a crop file" +
                     (st.st_size == CROPFILE_SIZE ? "" : " of " + std::to_string(CROPFILE_SIZE) + " bytes") +
                     ": shown as far as it goes");
    savecheck_read(filename, known ? &st : nullptr, foreign);
    const bool wholefile = got == size_t(CROPFILE_SIZE) && fgetc(infp) == EOF && foreign.empty();
    // A read that failed part way leaves a mixture of this file and the crop
    // before: it must not pass for the file, nor be saved over it.
    if (ferror(infp))
        notereadfault(filename, errno != 0 ? errno : EIO);
    fclose(infp);
    infp = nullptr;
    derive_hotbox_values(workcropdata);
    ondisk_read(wholefile);
    cropfile_tell_read(filename, identity_of(known ? &st : nullptr, head, got));
    return 1;
}

int16_t write_crop_definition(const char* filename) {
    carry_back_hotbox_values(workcropdata);
    lastwriteerror.clear();
    // changed[unreadable-crop-kept]: the blank never goes over it
    if (unreadablename == filename && exists(filename)) {
        lastwriteerror = spelt(filename) + " exists but could not be read; not saved";
        return 0;
    }
    uint8_t bytes[CROPFILE_SIZE];
    crop_to_file(editorcrop, bytes);
    std::string why;
    if (safe_write_file(filename, bytes, sizeof bytes, &why)) {
        ondisk_saved(bytes);
        savecheck_saved(filename);
        struct stat st;
        const bool there = stat(filename, &st) == 0;
        cropfile_tell_saved(filename, identity_of(there ? &st : nullptr, bytes, sizeof bytes));
        return 1;
    }
    lastwriteerror = std::string("Could not save ") + name_in_folder(filename) + ": " + why;
    return 0;
}

std::string crop_write_error() { return lastwriteerror; }

cropread crop_read_result() { return lastread; }

std::string crop_read_note() { return lastreadnote; }
