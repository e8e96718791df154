// The planar video library (module ega): video mode, palette, keyboard,
// the screen tables and the clipping window; pixels, runs and blocks; glyphs,
// tiles, double-size pictures, half-size read-back and screen chunks. (The
// cursor sprite, drawn with the same registers, lives with the mouse.)
//
// Every routine talks to the adapter only through the stand-in's ports and
// display memory (machine/vga.h), and holds cursor drawing off while it runs:
// no interrupt window opens inside a library routine.
#pragma once
#include <cstdint>

// ---- video mode, palette, keyboard and screen tables ----

extern int8_t display;  // build-time adapter setting: 1 EGA, 3 VGA + palette file, 5 VGA

extern int16_t scrxres, scryres, bytesperline;
extern int16_t ytable[480];
extern int16_t bytenum[641];
extern uint8_t lmask[641], rmask[641], maska[641];

extern const uint8_t vertmask[8];
extern const uint8_t nibblescaletbl[16];
extern const uint8_t leftmask[8];
extern const uint8_t rightmask[8];

// The clipping window; each routine applies it by its own rule.
extern int16_t wleft, wright, wtop, wbottom;

constexpr uint16_t SCREEN_SEG = 0xA000;

uint16_t setvidmode(uint16_t val);
void setpalette(const uint8_t* ptbl);  // 48 bytes: 16 x (red, green, blue), 0-63
uint16_t chk_keyboard();               // waiting key code, or 0; leaves it waiting
uint16_t get_keyboard();               // waits for a key and takes it
void initvideovars();

// ---- pixels, runs and blocks ----

void setpoint(int16_t dstx, int16_t dsty, uint8_t color);
uint16_t readpoint(int16_t dstx, int16_t dsty);
void enewhline(int16_t x1, int16_t x2, int16_t y, uint8_t color);
void eclpclrblk(uint8_t color, int16_t stx, int16_t sty, int16_t lenx, int16_t height, uint16_t pagxx);
void eclearblk(uint8_t color, int16_t startx, int16_t starty, int16_t lengtx, int16_t height, uint16_t pagxx);
void ehrinvert(int16_t ix, int16_t iy, int16_t height, int16_t lengtx, uint16_t pagx);

// ---- tiles, glyphs and screen loads ----

void tile8x8(uint16_t x, uint16_t y, uint16_t chrnum, const uint8_t* strptr, uint16_t pagx);
void ceclrmtile8x8(uint16_t x, uint16_t y, uint16_t chrnum, const uint8_t* strptr, uint16_t pagx, uint8_t color);
void tile16x16(uint16_t x, uint16_t y, uint16_t chrnum, const uint8_t* strptr, uint16_t pagx);
void exptile16X16(uint16_t x, uint16_t y, uint16_t chrnum, const uint8_t* strptr, uint16_t pagx);
void cetile112X64(uint16_t x, uint16_t y, uint16_t chrnum, const uint8_t* strptr, uint16_t pagx);
void readshrinkblock(uint16_t x, uint16_t y, uint16_t xsize, uint16_t ysize, uint8_t* dstbuf);
void blit10lines(const uint8_t* dptr, uint16_t dsty);
// dstptr is a far pointer, segment in the high 16 bits; only its offset is used.
void cpyblkramtoega(const uint8_t* srcblk, uint32_t dstptr, uint16_t planesize);
