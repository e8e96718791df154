// What the crop's file holds as far as the editor knows.
#include "crop/ondisk.h"

#include <cstring>

#include "crop/cropfile.h"
#include "state/editorcrop.h"

namespace {

uint8_t ondisk[CROPFILE_SIZE];
bool known = false;

}  // namespace

void ondisk_read(bool wholefile) {
    known = wholefile;
    if (known)
        crop_to_file(editorcrop, ondisk);
}

void ondisk_saved(const uint8_t* bytes) {
    std::memcpy(ondisk, bytes, sizeof ondisk);
    known = true;
}

bool crop_differs_from_disk() {
    // changed[window-title]: a new name or odd-sized file is "*" from the start
    if (!known)
        return true;
    uint8_t now[CROPFILE_SIZE];
    crop_to_file(what_save_would_write(), now);
    return std::memcmp(now, ondisk, sizeof now) != 0;
}
