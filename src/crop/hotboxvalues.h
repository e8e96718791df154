// Which hot boxes are the crop's bars and toggles, and what a record gives them.
#pragma once
#include <cstdint>
#include "crop/croprecord.h"

constexpr int16_t BAR_BOXES[] = {14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
constexpr int16_t TOGGLE_BOXES[] = {34, 35, 36, 37, 38};

// The bgvalue that reading `c` gives hot box `box` (0 for other boxes).
uint16_t derived_bgvalue(const crop& c, int16_t box);
