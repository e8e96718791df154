// Screen text, the file-name prompt, the About box and Exit.
#pragma once
#include <cstdint>

#include "state/croprecord.h"

// The colour of every box drawn on the editing screen (prompts, message and
// text boxes), as of the boxes on the main screen picture.
constexpr uint8_t BOXCOLOR = 12;
// The colour of text on them.
constexpr uint8_t TEXTCOLOR = 0;

int16_t cbgtextstr(int16_t x, int16_t y, const char* string, uint8_t fgclr);
int16_t wraptext(int16_t x, int16_t y, int16_t xsize, const char* string);
uint8_t getnxtwordlen(const char* string);
int16_t gcinvertblk(int16_t xoff, int16_t yoff, int16_t xlen, int16_t ylen);
// The file-name prompt. The name shown is replaced by the first character
// typed, or kept by Enter; Backspace removes the last character (the first
// Backspace, or a cursor key, keeps the rest of the name for editing). Returns 1 with the confirmed name
// (trailing spaces dropped), 0 on Escape or an empty name.
int16_t getfilename(char (&filename)[WORKFILENAME_MAX + 1], const char* desc);
int16_t aboutbuttonhit(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t idnum);
int16_t exitbuttonhit(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t idnum);

// A box like the About box with a message, until a click; then the main
// screen is repainted. The closing click is taken by the box. For what the
// user must hear of (a save that could not be written, a crop that could not
// be read, an image that could not be imported).
void messagebox(const char* text);
