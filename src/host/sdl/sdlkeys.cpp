#include "host/sdl/sdlkeys.h"

#include "host/common/keycodes.h"

uint16_t bios_key_for_keysym(const SDL_Keysym& k) {
    switch (k.sym) {
    case SDLK_ESCAPE: return keycode::ESC;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return keycode::ENTER;
    case SDLK_BACKSPACE: return keycode::BACKSPACE;
    case SDLK_TAB: return keycode::TAB;
    case SDLK_UP: return keycode::UP;
    case SDLK_DOWN: return keycode::DOWN;
    case SDLK_LEFT: return keycode::LEFT;
    case SDLK_RIGHT: return keycode::RIGHT;
    default: break;
    }
    // Ctrl with a letter types no text: undo and redo come as keys.
    if ((k.mod & KMOD_CTRL) && !(k.mod & (KMOD_ALT | KMOD_GUI)) && k.sym >= SDLK_a && k.sym <= SDLK_z)
        return bios_key_for_undo_keys(char32_t(k.sym), (k.mod & KMOD_SHIFT) != 0);
    if (k.sym >= SDLK_F1 && k.sym <= SDLK_F10)
        return uint16_t(keycode::F1 + ((k.sym - SDLK_F1) << 8));
    return 0;
}

std::vector<uint16_t> bios_keys_for_text(const char* utf8) {
    std::vector<uint16_t> codes;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; ++p) {
        // Bytes of multi-byte characters are all 80h or above: no key here.
        if (uint16_t code = bios_key_for_char(*p))
            codes.push_back(code);
    }
    return codes;
}
