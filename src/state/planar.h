// One pixel of a planar picture: four bit planes one after another, rows of
// width/8 bytes, bit 7 the leftmost pixel; plane k carries the value 2^k.
#pragma once
#include <cstddef>
#include <cstdint>

inline uint8_t planar_get(const uint8_t* pic, int width, int height, int x, int y) {
    const size_t plane = size_t(height) * size_t(width / 8);
    const size_t at = size_t(y) * size_t(width / 8) + size_t(x / 8);
    const int bit = 7 - x % 8;
    uint8_t c = 0;
    for (int k = 0; k < 4; ++k)
        c = uint8_t(c | ((pic[k * plane + at] >> bit) & 1) << k);
    return c;
}

inline void planar_put(uint8_t* pic, int width, int height, int x, int y, uint8_t colour) {
    const size_t plane = size_t(height) * size_t(width / 8);
    const size_t at = size_t(y) * size_t(width / 8) + size_t(x / 8);
    const uint8_t mask = uint8_t(0x80 >> (x % 8));
    for (int k = 0; k < 4; ++k) {
        uint8_t& b = pic[k * plane + at];
        b = (colour >> k) & 1 ? uint8_t(b | mask) : uint8_t(b & ~mask);
    }
}
