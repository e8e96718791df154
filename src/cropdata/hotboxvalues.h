// Which hot boxes are the crop's bars and toggles, and what a record gives them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "state/croprecord.h"

constexpr int16_t BAR_BOXES[] = {14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
constexpr int16_t TOGGLE_BOXES[] = {34, 35, 36, 37, 38};

// A bar's hot box keeps the number the bar shows times this divisor (the
// hot-box table's divisor column); 1 for every other box.
constexpr uint16_t bar_divisor(int16_t box) {
    constexpr uint16_t DIVISORS[] = {256, 256, 256, 256, 1, 256, 256, 2048, 8192, 1366, 256, 1366};
    return box >= BAR_BOXES[0] && box <= BAR_BOXES[11] ? DIVISORS[box - BAR_BOXES[0]] : 1;
}

// The bgvalue that reading `c` gives hot box `box` (0 for other boxes).
uint16_t derived_bgvalue(const crop& c, int16_t box);
// Brings `c` up to date from the value of one bar or toggle, as Save does:
// a value that reading `c` would give leaves the fields as they are.
void carry_back_bgvalue(crop& c, int16_t box, uint16_t value);

// The key vornel-crp names a bar or toggle by: the screen's label in lower
// case, its words joined by '_' ("Value/acre" is value_acre).
std::string control_key(int16_t box);
// The bar whose key is `key`, or -1.
int16_t bar_of_key(std::string_view key);

// The status bits that the five toggles mirror, by the screen's labels.
struct statusbit {
    const char* name;
    int16_t box;  // its toggle
    uint8_t crop::*field;
    uint8_t mask;
    bool inverted;  // on when the bit is clear
};
constexpr int NUM_STATUSBITS = 5;
extern const statusbit statusbits[NUM_STATUSBITS];
bool statusbit_on(const crop& c, const statusbit& t);
void statusbit_set(crop& c, const statusbit& t, bool on);

// The bar that shows the field at this record offset, or -1.
int16_t bar_of_field(size_t offset);
// The number that bar shows for the record `c`, as after reading it.
uint16_t bar_shown(const crop& c, int16_t box);
// The largest number bar `box` can show (what a drag reaches); a bar set to
// at most this through carry_back_bgvalue shows it.
constexpr uint16_t bar_most_shown(int16_t box) { return uint16_t(0xFFFF / bar_divisor(box)); }
