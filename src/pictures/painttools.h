// Paint tools, the colour palette box, Clear and Undo.
#pragma once
#include <cstdint>

extern uint8_t paint_tool;  // 0 point, 1 fill

int16_t drawinarea(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t idnum);
int16_t pointbutton(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t idnum);
int16_t copybutton(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t idnum);
int16_t colorchange(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t idnum);
int16_t clearbutton(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t idnum);
// The swatch left of the palette box in the paint colour.
void drawswatch();
int16_t undobutton(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t idnum);
