// Attribute bar graphs and status toggles.
#pragma once
#include <cstdint>

extern char tempbuffer[256];  // scratch text for the numbers on the bars

void draw_pbargraph(int16_t xloc, int16_t yloc, int16_t xsize, int16_t amtfilled, uint8_t bgclr, uint8_t fgclr,
                    int16_t height);
void refreshabargraph(int16_t rid);
void refreshbargraphs();
int16_t updateresbargraph(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t idnum);
int16_t replantbutton(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t idnum);
int16_t treebutton(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t idnum);
int16_t manharvbutton(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t idnum);
int16_t cropcirbutton(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t idnum);
int16_t illegalbutton(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t idnum);
