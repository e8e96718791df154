// The PCX import button.
#pragma once
#include <cstdint>

int16_t rippcxbutton(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t idnum);
