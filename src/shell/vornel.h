// The editor's entry, start-up, screens and main loop.
#pragma once
#include <cstdint>

extern uint16_t oldvmode;  // the video mode in force at start

// The program as `vornel ARG...` runs it; returns the exit status.
int vornel_main(int argc, char** argv);

void setupmouse();
int16_t readpalette(const char* filename);
int16_t readtiles();
int16_t readblock(const char* filename, uint8_t* dest, uint16_t size);
int16_t dologoscreen();
int16_t readmainscreen();
// The painter of the editing screen that the shell installs for
// repaintmainscreen (screen/repaint.h): the main screen picture, the
// pictures with the name, the bar graphs and toggles.
void paintmainscreen();
