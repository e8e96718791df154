// Big pictures laid out to make the fill search long: one-cell corridors
// that wind or branch, and crops that hold them. Plain data, no library.
#pragma once
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "state/cropvalue.h"
#include "support/planar.h"

namespace layouts {

constexpr int BIG_W = 112, BIG_H = 64;  // the big picture's cells
constexpr int BIG_X = 200, BIG_Y = 56;  // its place on the screen, at double size
constexpr size_t CROP_SIZE = 5890, PICTURES_SIZE = CROPPICS_BYTES, BIG_AT = 1024, BIG_END = BIG_AT + 3584;
constexpr uint8_t OPEN = 0, WALL = 1;

using layout = std::vector<std::vector<uint8_t>>;  // [row][column]

inline layout filled_with(uint8_t c) { return layout(BIG_H, std::vector<uint8_t>(BIG_W, c)); }

// One-cell corridors joined at alternate ends by turns: one path through the
// whole picture. Across: in the even rows, turning at the right and left
// ends; else in the even columns, turning at the bottom and top.
inline layout winding(bool across) {
    layout l = filled_with(OPEN);
    const int lines = across ? BIG_H : BIG_W, length = across ? BIG_W : BIG_H;
    for (int k = 1; k < lines; k += 2)
        for (int a = 0; a < length; ++a)
            if (a != ((k / 2) % 2 == 0 ? length - 1 : 0))
                (across ? l[size_t(k)][size_t(a)] : l[size_t(a)][size_t(k)]) = WALL;
    return l;
}
inline layout serpentine() { return winding(true); }  // runs the width 32 times
inline layout vertical_maze() { return winding(false); }

// Corridors in the even rows, all joined at one end by an open column.
inline layout comb(bool joined_left) {
    layout l = filled_with(OPEN);
    for (int j = 1; j < BIG_H; j += 2)
        for (int i = 0; i < BIG_W; ++i)
            if (i != (joined_left ? 0 : BIG_W - 1))
                l[size_t(j)][size_t(i)] = WALL;
    return l;
}

// Open and wall cells at random; the top-left cell open.
inline layout random_two_colours(unsigned seed) {
    std::mt19937 rng(seed);
    layout l = filled_with(OPEN);
    for (auto& row : l)
        for (auto& c : row)
            c = rng() % 100 < 60 ? OPEN : WALL;
    l[0][0] = OPEN;
    return l;
}

// Every open cell in colour c, the walls as they are.
inline layout opened_in(const layout& l, uint8_t c) {
    layout out = l;
    for (auto& row : out)
        for (auto& cell : row)
            if (cell == OPEN)
                cell = c;
    return out;
}

// A crop file with this big picture, every other byte 0.
inline std::vector<uint8_t> crop_with(const layout& big) {
    std::vector<uint8_t> file(CROP_SIZE, 0);
    for (int j = 0; j < BIG_H; ++j)
        for (int i = 0; i < BIG_W; ++i)
            set_planar_pixel(&file[BIG_AT], BIG_W, BIG_H, i, j, big[size_t(j)][size_t(i)]);
    return file;
}

// The big picture of a crop file.
inline layout big_of(const std::vector<uint8_t>& file) {
    layout l = filled_with(0);
    for (int j = 0; j < BIG_H; ++j)
        for (int i = 0; i < BIG_W; ++i)
            l[size_t(j)][size_t(i)] = uint8_t(planar_pixel(&file[BIG_AT], BIG_W, BIG_H, i, j));
    return l;
}

}  // namespace layouts
