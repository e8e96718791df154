// The dispatch of queued mouse events to the hot boxes.
#pragma once
#include <cstdint>

// Hands the oldest queued mouse event to the hot box under the cursor (a
// left press), reads the pictures back (a release) or steps the paint colour
// (a right press). Returns 0 when the queue was empty.
int16_t doevent();
