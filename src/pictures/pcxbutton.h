// The PCX import button.
#pragma once
#include <cstdint>
#include <string>

int16_t rippcxbutton(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t idnum);

// After read_import_image took a picture: the fifteen pictures cut from it
// into the crop and shown, and the dump written. Returns why the dump could
// not be written, or an empty text.
std::string import_read_image();
