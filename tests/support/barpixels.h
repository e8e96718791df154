// Reading a bar graph back from its 64 x 8 pixels, row by row: how many of
// its eight 8-pixel columns are filled, and where its digits are.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint8_t BAR_EMPTY = 12, BAR_FILLED = 3, BAR_DIGITS = 0;

// The filled columns; -1 when the bar is not cleanly filled columns then
// empty columns (a gap, an overlap, a stray colour).
inline int bar_filled_columns(const std::vector<uint8_t>& px) {
    int filled = 0;
    bool seenempty = false;
    for (int col = 0; col < 8; ++col) {
        bool hasfill = false, hasempty = false;
        for (int y = 0; y < 8; ++y)
            for (int x = col * 8; x < col * 8 + 8; ++x) {
                const uint8_t c = px[size_t(y) * 64 + size_t(x)];
                if (c == BAR_FILLED)
                    hasfill = true;
                else if (c == BAR_EMPTY)
                    hasempty = true;
                else if (c != BAR_DIGITS)
                    return -1;
            }
        if (hasfill == hasempty || (hasfill && seenempty))
            return -1;
        if (hasfill)
            ++filled;
        else
            seenempty = true;
    }
    return filled;
}

// The digits: the pixels of colour 0.
inline std::vector<bool> bar_digit_mask(const std::vector<uint8_t>& px) {
    std::vector<bool> mask;
    for (uint8_t c : px)
        mask.push_back(c == BAR_DIGITS);
    return mask;
}
