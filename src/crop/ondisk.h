// What the crop's file holds as far as the editor knows: the bytes last read
// from it or saved to it, to tell the user whether the crop in memory would
// change the file.
#pragma once
#include <cstdint>

// After a read. `wholefile` when the file was exactly one crop file long:
// the buffers then hold its bytes. Otherwise (no file, a short or long one)
// Save would change the file whatever the buffers hold.
void ondisk_read(bool wholefile);
// After a successful save of these CROPFILE_SIZE bytes.
void ondisk_saved(const uint8_t* bytes);
// Whether Save would write anything but what the file holds.
bool crop_differs_from_disk();
