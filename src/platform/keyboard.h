// The keyboard BIOS's type-ahead buffer: 16 slots, so 15 keys wait at most.
// Key codes are scan code << 8 | character code.
#pragma once
#include <cstdint>

// A key arrives from the keyboard; false (key lost) when 15 already wait.
bool kbd_push(uint16_t code);
int kbd_waiting();
void kbd_clear();
