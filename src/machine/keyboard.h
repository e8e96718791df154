// The keyboard BIOS's type-ahead buffer: 16 slots, so 15 keys wait at most.
// Key codes are scan code << 8 | character code.
#pragma once
#include <cstdint>

// A key arrives from the keyboard; false (key lost) when 15 already wait.
bool kbd_push(uint16_t code);
int kbd_waiting();
void kbd_clear();

// The character codes the editor's own loops look for in a key code's low
// byte: Backspace, Enter and Escape.
constexpr uint8_t KEY_BACKSPACE = 8, KEY_ENTER = 13, KEY_ESCAPE = 27;
