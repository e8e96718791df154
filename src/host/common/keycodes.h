// BIOS key codes (scan code << 8 | character) of a US keyboard, as the
// keyboard BIOS puts them in its buffer. Both hosts turn what they receive
// (a typed character, a named key) into these.
#pragma once
#include <cstdint>
#include <string_view>

namespace keycode {
constexpr uint16_t ESC = 0x011B;
constexpr uint16_t ENTER = 0x1C0D;
constexpr uint16_t BACKSPACE = 0x0E08;
constexpr uint16_t TAB = 0x0F09;
constexpr uint16_t UP = 0x4800;
constexpr uint16_t DOWN = 0x5000;
constexpr uint16_t LEFT = 0x4B00;
constexpr uint16_t RIGHT = 0x4D00;
constexpr uint16_t F1 = 0x3B00;  // F1..F10 follow one scan code apart
}  // namespace keycode

// The code of a printable ASCII character (space to '~') typed on its key,
// with Shift where the character needs it; 0 for anything else.
uint16_t bios_key_for_char(char32_t c);

// The code of Ctrl with a letter key (character 01h-1Ah); 0 if c is no letter.
uint16_t bios_key_for_ctrl_letter(char32_t c);

// The code of a named key: Esc Enter Backspace Tab Up Down Left Right F1..F10,
// ctrl+a..ctrl+z (names compared without regard to case); 0 for an unknown name.
uint16_t bios_key_by_name(std::string_view name);

// Undo and redo held with Ctrl: Z gives Ctrl+Z, Y and Shift+Z give Ctrl+Y
// (the BIOS would give Shift+Z the code of Ctrl+Z); 0 for other letters.
uint16_t bios_key_for_undo_keys(char32_t letter, bool shift);

// The code of a key as a web page hears it (KeyboardEvent.key: "a", "A",
// "Escape", "ArrowUp", "F1"...); 0 for keys without a BIOS code. Keys held
// with Ctrl, Alt or Meta are the browser's, but for undo and redo (Z, Y, and
// Shift+Z, which the page hears as "Z").
uint16_t bios_key_for_dom_key(std::string_view key, bool ctrl_alt_or_meta);
