// Keyboard editors of the crop name, the buy text and the bureau text.
#pragma once
#include <cstdint>

extern uint8_t donestatus;

int16_t vornelname(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t idnum);
int16_t editbuytext(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t idnum);
int16_t editburotext(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t idnum);
int16_t fixxyrange(int16_t& x, int16_t& y, int16_t mx, int16_t my);
