// The fifteen crop pictures on the screen: drawn at double size from their
// buffers, read back at half size after every button release.
#pragma once
#include <cstddef>
#include <cstdint>

#include "state/croprecord.h"

int16_t refreshcroppics();
int16_t get_crop_pics();

// The crop name as it is shown: the characters before the first NUL, at
// most all 16 of the field. Returns its length.
constexpr int16_t CROPNAME_SHOWN = 16;
int16_t cropnametext(char (&name)[CROPNAME_SHOWN + 1]);
// The name on the title line (centred, colour 15) and in the name box
// (colour 0), each on its strip cleared first, so a shorter name leaves
// nothing of the one before. The caller hides the cursor.
void drawcropname();
// The colours of those strips on the main screen picture.
constexpr uint8_t TITLE_PLATE_COLOR = 1;
constexpr uint8_t NAME_BOX_COLOR = 12;

// Where one crop picture lives: its buffer and picture number there, and the
// screen rectangle that shows it at double size. Drawing, read-back and Clear
// all walk this one table, in this order.
struct croppicplace {
    int16_t x, y;           // top-left corner on the screen
    int16_t width, height;  // on the screen: twice the picture's size
    uint8_t* buffer;        // the buffer the picture is kept in
    uint16_t number;        // picture number in that buffer
};

extern const croppicplace croppicplaces[NUM_CROPPICS];

// First byte of the picture in its buffer, and its bytes there (four planes).
uint8_t* croppicbytes(const croppicplace& p);
size_t croppicsize(const croppicplace& p);
// The picture drawn from its buffer at its place; the caller hides the
// cursor.
void drawcroppic(const croppicplace& p);
