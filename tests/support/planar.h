// Pictures kept in memory in four colour planes, in the two layouts the
// editor's files use. Plain data: no library needed.
#pragma once
#include <cstddef>
#include <cstdint>

// Pixel (x, y) of a planar picture w pixels wide and h high: all of plane 0,
// then planes 1, 2 and 3; bit 7 of a byte the leftmost pixel.
inline int planar_pixel(const uint8_t* pic, int w, int h, int x, int y) {
    const size_t plane = size_t(w) * size_t(h) / 8;
    const size_t at = size_t(y) * size_t(w / 8) + size_t(x / 8);
    int c = 0;
    for (int p = 0; p < 4; ++p)
        if (pic[size_t(p) * plane + at] & (0x80 >> (x % 8)))
            c |= 1 << p;
    return c;
}

inline void set_planar_pixel(uint8_t* pic, int w, int h, int x, int y, int c) {
    const size_t plane = size_t(w) * size_t(h) / 8;
    const size_t at = size_t(y) * size_t(w / 8) + size_t(x / 8);
    const uint8_t bit = uint8_t(0x80 >> (x % 8));
    for (int p = 0; p < 4; ++p) {
        uint8_t& b = pic[size_t(p) * plane + at];
        b = (c >> p) & 1 ? uint8_t(b | bit) : uint8_t(b & ~bit);
    }
}

// A 640-pixel-wide picture stored line by line, as screen files and PCX
// images hold it: each line plane 0's 80 bytes, then planes 1, 2 and 3.
constexpr size_t INTERLEAVED_LINE = 320;

inline int interleaved_pixel(const uint8_t* lines, int x, int y) {
    int c = 0;
    for (int p = 0; p < 4; ++p)
        if (lines[size_t(y) * INTERLEAVED_LINE + size_t(p) * 80 + size_t(x / 8)] & (0x80 >> (x % 8)))
            c |= 1 << p;
    return c;
}

inline void set_interleaved_pixel(uint8_t* lines, int x, int y, int c) {
    const uint8_t bit = uint8_t(0x80 >> (x % 8));
    for (int p = 0; p < 4; ++p) {
        uint8_t& b = lines[size_t(y) * INTERLEAVED_LINE + size_t(p) * 80 + size_t(x / 8)];
        b = (c >> p) & 1 ? uint8_t(b | bit) : uint8_t(b & ~bit);
    }
}
