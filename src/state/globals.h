// The program-wide variables of the editor, each owned here and nowhere else.
#pragma once
#include <cstdint>
#include <cstdio>

extern uint8_t exitstatus;    // non-zero ends the main loop
extern uint8_t currentcolor;  // the paint colour, 0-15

extern uint8_t tiles[2560];
extern uint8_t fontbase[3900];
extern uint8_t genbitmap[5000];
extern FILE* infp;  // the input stream all readers of the editor share
