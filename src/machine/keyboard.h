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
// Ctrl+Y (Ctrl+Shift+Z comes as it) and Ctrl+Z: redo and undo on the main
// screen, and no text anywhere.
constexpr uint8_t KEY_CTRL_Y = 0x19, KEY_CTRL_Z = 0x1A;
constexpr bool is_undo_redo_key(uint8_t ch) { return ch == KEY_CTRL_Y || ch == KEY_CTRL_Z; }
