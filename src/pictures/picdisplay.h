// The fifteen crop pictures on the screen: drawn at double size from their
// buffers, read back at half size after every button release.
#pragma once
#include <cstdint>

int16_t refreshcroppics();
int16_t get_crop_pics();

// Where one crop picture lives: its buffer and picture number there, and the
// screen rectangle that shows it at double size. Drawing, read-back and Clear
// all walk this one table, in this order.
struct croppicplace {
    int16_t x, y;           // top-left corner on the screen
    int16_t width, height;  // on the screen: twice the picture's size
    uint8_t* buffer;        // the buffer the picture is kept in
    uint16_t number;        // picture number in that buffer
};

constexpr int NUM_CROPPICS = 15;
extern const croppicplace croppicplaces[NUM_CROPPICS];

// First byte of the picture in its buffer.
uint8_t* croppicbytes(const croppicplace& p);
