// The PCX import: all fifteen pictures cut out of a PCX image at once.
#pragma once
#include <cstdint>

extern uint8_t cutpics[8192];

int16_t rippcxbutton(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t idnum);
// Checks the image against the import template and decodes its first 112
// lines into the import buffer. Returns why it was refused, or null.
const char* read_import_image(const char* name);
void cutinterleved(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, uint8_t* outpic);
