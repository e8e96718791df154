// The data files as the build made them, and small readers for their layouts.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/planar.h"
#include "support/replay.h"

inline std::string built(const std::string& name) { return std::string(VORNEL_BUILD_DATA_DIR) + "/" + name; }
inline std::string source(const std::string& name) { return std::string(VORNEL_SOURCE_DIR) + "/data/" + name; }

// A full screen from its chunks: colour index per pixel.
struct Screen {
    std::vector<uint8_t> px;  // 640 x 480
    uint8_t at(int x, int y) const { return px[size_t(y) * 640 + x]; }
};

inline Screen decode_chunks(const std::vector<uint8_t>& file) {
    Screen s;
    s.px.assign(640 * 480, 0);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            s.px[size_t(y) * 640 + x] = uint8_t(interleaved_pixel(file.data(), x, y));
    return s;
}

struct Rgb {
    double r, g, b;
};

inline Rgb palette_colour(const std::vector<uint8_t>& pal, int i) {
    return {pal[3 * i] / 63.0, pal[3 * i + 1] / 63.0, pal[3 * i + 2] / 63.0};
}

// Relative luminance and the contrast ratio of two colours, as used for
// judging whether text reads on a background.
inline double luminance(Rgb c) {
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

inline double contrast(Rgb a, Rgb b) {
    double la = luminance(a), lb = luminance(b);
    if (la < lb)
        std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

inline double distance(Rgb a, Rgb b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}
