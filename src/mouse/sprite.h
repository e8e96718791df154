// The software mouse cursor: a 16 x 16 two-colour sprite with a transparency
// mask, drawn into display memory at the pointer, and the 24 x 16 background
// saved under it.
#pragma once
#include <cstdint>

struct cursorshape {
    uint16_t imgoffset;  // 32: mask to image
    uint16_t width;      // 2 bytes
    uint16_t height;     // 16 rows
    uint8_t mask[32];
    uint8_t image[32];
};
static_assert(sizeof(cursorshape) == 70, "a cursor shape record is 70 bytes");

extern const cursorshape cursor, pointcursor, fillcursor;
extern const cursorshape* cursorptr;  // the shape the sprite draws

extern uint8_t undrmousebuf[192];
extern uint16_t undrmouseptr;
extern uint16_t svmserplane;

void esavemouse();
void bwblitter();
void erestoremse();

// Shows the pointer in this shape from now on (the arrow, or a tool's).
void selectcursor(const cursorshape& shape);
