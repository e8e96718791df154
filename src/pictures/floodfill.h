// Scan-line flood fill of a drawing area, on screen pixels.
#pragma once
#include <cstddef>
#include <cstdint>

extern int16_t basecolor;  // the colour being replaced
extern int16_t fillvalue;  // the colour painted

// Fills from (mx, my) inside the area (xloc, yloc, xsize, ysize) with color.
// Sets the clipping window to the area; drawinarea puts it back.
void floodfill(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t mx, int16_t my, uint8_t color);
int16_t lineadjfill(int16_t seedx, int16_t seedy, int16_t d, int16_t prevxl, int16_t prevxr);
uint16_t scanleft(int16_t& x, int16_t& y);
uint16_t scanright(int16_t& x, int16_t& y);

// Watching a fill: when set, called with every run just before it is painted
// with enewhline(x1, x2, y, fillvalue). For tests and measurements; null in
// the editor.
extern void (*fillrunwatch)(int16_t x1, int16_t x2, int16_t y);

// The most runs that were pending at once during the last floodfill, and the
// most bytes their bookkeeping took; for measurements.
extern size_t fillpeakframes;
extern size_t fillpeakbytes;
