// Desktop keys to BIOS key codes.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

// The code of a key that gives no text (Esc, Enter, arrows, F1-F10...), or 0
// when the key is left to text input or has no BIOS code.
uint16_t bios_key_for_keysym(const SDL_Keysym& k);

// The codes of the characters of a piece of UTF-8 text input; characters
// without a key code are left out.
std::vector<uint16_t> bios_keys_for_text(const char* utf8);
