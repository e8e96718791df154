// Which hot boxes are the crop's bars and toggles, and what a record gives them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "crop/croprecord.h"

constexpr int16_t BAR_BOXES[] = {14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
constexpr int16_t TOGGLE_BOXES[] = {34, 35, 36, 37, 38};

// The bgvalue that reading `c` gives hot box `box` (0 for other boxes).
uint16_t derived_bgvalue(const crop& c, int16_t box);

// The twelve bars by the screen's labels, as vornel-crp names them.
struct barkey {
    const char* name;
    int16_t box;
};
constexpr int NUM_BARS = 12;
extern const barkey barkeys[NUM_BARS];
// Null when no bar has that name.
const barkey* find_barkey(std::string_view name);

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
// The largest number bar `box` can show (what a drag reaches).
uint16_t bar_most_shown(int16_t box);
// Changes the record so that bar `box` shows `shown`, as Save carries a
// moved bar back: a bar of one field sets it; Value/acre and Water keep what
// they can of their two fields (hotboxvalues.cpp).
void set_bar_shown(crop& c, int16_t box, uint16_t shown);
