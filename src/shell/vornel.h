// The editor's entry, start-up, screens and main loop.
#pragma once
#include <cstdint>
#include <cstdio>

extern uint8_t exitstatus;    // non-zero ends the main loop
extern uint8_t currentcolor;  // the paint colour, 0-15
extern uint16_t oldvmode;     // the video mode in force at start

extern uint8_t tiles[2560];
extern uint8_t fontbase[3900];
extern uint8_t genbitmap[5000];
extern FILE* infp;            // the input stream all readers of the editor share

// The program as `vornel ARG...` runs it; returns the exit status.
int vornel_main(int argc, char** argv);

void setupmouse();
int16_t readpalette(const char* filename);
int16_t readtiles();
int16_t readblock(const char* filename, uint8_t* dest, uint16_t size);
int16_t dologoscreen();
int16_t readmainscreen();
// The editing screen drawn again after a box or a load covered it: the main
// screen picture, the pictures with the name, the bar graphs and toggles.
void repaintmainscreen();
