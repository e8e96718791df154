// What the crop's file holds as far as the editor knows.
#include "crop/ondisk.h"

#include <cstring>

#include "crop/cropfile.h"
#include "state/cropblocks.h"
#include "state/croprecord.h"

namespace {

uint8_t ondisk[CROPFILE_SIZE];
bool known = false;

}  // namespace

void ondisk_read(bool wholefile) {
    known = wholefile;
    if (known)
        crop_file_bytes(ondisk);
}

void ondisk_saved(const uint8_t* bytes) {
    std::memcpy(ondisk, bytes, sizeof ondisk);
    known = true;
}

bool crop_differs_from_disk() {
    // changed[window-title]: a new name or odd-sized file is "*" from the start
    if (!known)
        return true;
    // What Save would write: the record as the bars and toggles would bring
    // it up to date, which the record itself must not be until a save.
    const crop kept = workcropdata;
    carry_back_hotbox_values(workcropdata);
    uint8_t now[CROPFILE_SIZE];
    crop_file_bytes(now);
    workcropdata = kept;
    return std::memcmp(now, ondisk, sizeof now) != 0;
}
