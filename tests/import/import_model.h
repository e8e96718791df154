// What an import must give: where each of the fifteen pictures is cut from
// the image, where it shows on the screen and where it sits in the dump
// and the crop file, worked out pixel by pixel.
#pragma once
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "pcx/pcx_fixture.h"
#include "state/cropvalue.h"
#include "support/replay.h"

struct picture_place {
    std::string name;
    int ix, iy, w, h;  // rectangle in the image
    int sx, sy;        // top-left corner on the screen, shown at twice the size
    size_t at;         // first byte in the dump and in the crop file
};

inline std::vector<picture_place> picture_places() {
    std::vector<picture_place> p;
    for (int n = 0; n < 8; ++n)
        p.push_back({"growth phase " + std::to_string(n), 16 * n, 0, 16, 16, 160 + 40 * n, 224, size_t(128 * n)});
    p.push_back({"big picture", 0, 16, 112, 64, 200, 56, 1024});
    for (int n = 0; n < 4; ++n)
        p.push_back({"field " + std::to_string(n), 16 * n, 80, 16, 16, 72 + 32 * (n % 2), 88 + 32 * (n / 2),
                     size_t(4608 + 128 * n)});
    p.push_back({"harvest", 0, 96, 16, 16, 512, 56, 5120});
    p.push_back({"seed", 16, 96, 16, 16, 512, 144, 5248});
    return p;
}

constexpr size_t PICTURE_BYTES = CROPPICS_BYTES;

inline bool in_a_picture(int x, int y) {
    for (const picture_place& p : picture_places())
        if (x >= p.ix && x < p.ix + p.w && y >= p.iy && y < p.iy + p.h)
            return true;
    return false;
}

inline bool on_a_picture_on_screen(int x, int y) {
    for (const picture_place& p : picture_places())
        if (x >= p.sx && x < p.sx + 2 * p.w && y >= p.sy && y < p.sy + 2 * p.h)
            return true;
    return false;
}

// The picture bytes the image's top-left corner must give.
inline std::vector<uint8_t> expected_pictures(const planar_image& img) {
    std::vector<uint8_t> out(PICTURE_BYTES, 0);
    for (const picture_place& p : picture_places())
        for (int j = 0; j < p.h; ++j)
            for (int i = 0; i < p.w; ++i)
                set_planar_pixel(&out[p.at], p.w, p.h, i, j, img.colour(p.ix + i, p.iy + j));
    return out;
}

// The first screen cell that does not show the image's pixel, or "".
inline std::string pictures_shown_wrong(const IndexedImage& snap, const planar_image& img) {
    for (const picture_place& p : picture_places())
        for (int j = 0; j < p.h; ++j)
            for (int i = 0; i < p.w; ++i) {
                const int want = img.colour(p.ix + i, p.iy + j);
                for (int b = 0; b < 2; ++b)
                    for (int a = 0; a < 2; ++a) {
                        const int x = p.sx + 2 * i + a, y = p.sy + 2 * j + b;
                        if (snap.at(x, y) != want) {
                            std::ostringstream s;
                            s << p.name << " pixel (" << i << ", " << j << "): screen (" << x << ", " << y << ") shows "
                              << int(snap.at(x, y)) << ", not " << want;
                            return s.str();
                        }
                    }
            }
    return "";
}

// Screen pixels that differ, outside the pictures only or everywhere.
inline int screen_differences(const IndexedImage& a, const IndexedImage& b, bool outside_pictures) {
    if (a.width != b.width || a.height != b.height)
        return -1;
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.at(x, y) != b.at(x, y) && !(outside_pictures && on_a_picture_on_screen(x, y)))
                ++n;
    return n;
}
