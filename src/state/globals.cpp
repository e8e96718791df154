// The program-wide variables of the editor.
#include "state/globals.h"

uint8_t exitstatus = 0;
uint8_t currentcolor = 15;

uint8_t tiles[2560];
uint8_t fontbase[3900];
uint8_t genbitmap[5000];
FILE* infp;
