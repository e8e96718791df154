#include "host/common/keycodes.h"

#include <cctype>
#include <string>

namespace {

// Scan code of the key that carries each printable character, space (20h)
// to tilde (7Eh), on a US layout.
constexpr uint8_t SCAN_OF_CHAR[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

struct named_key {
    const char* name;
    uint16_t code;
};

// clang-format off
constexpr named_key NAMED_KEYS[] = {
    {"esc", keycode::ESC},   {"enter", keycode::ENTER}, {"backspace", keycode::BACKSPACE},
    {"tab", keycode::TAB},   {"up", keycode::UP},       {"down", keycode::DOWN},
    {"left", keycode::LEFT}, {"right", keycode::RIGHT},
};
// clang-format on

}  // namespace

uint16_t bios_key_for_char(char32_t c) {
    if (c < 0x20 || c > 0x7E)
        return 0;
    return uint16_t(SCAN_OF_CHAR[c - 0x20] << 8 | c);
}

uint16_t bios_key_for_ctrl_letter(char32_t c) {
    if (c >= 'A' && c <= 'Z')
        c += 'a' - 'A';
    if (c < 'a' || c > 'z')
        return 0;
    return uint16_t((bios_key_for_char(c) & 0xFF00) | (c - 'a' + 1));
}

uint16_t bios_key_by_name(std::string_view name) {
    std::string lower;
    for (char ch : name)
        lower += char(std::tolower(static_cast<unsigned char>(ch)));
    for (const named_key& k : NAMED_KEYS)
        if (lower == k.name)
            return k.code;
    // ctrl+z, ctrl+y...: the letter's control code, as the BIOS gives it
    if (lower.size() == 6 && lower.compare(0, 5, "ctrl+") == 0)
        return bios_key_for_ctrl_letter(char32_t(lower[5]));
    // F1..F10
    if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f') {
        int n = 0;
        for (size_t i = 1; i < lower.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(lower[i])))
                return 0;
            n = n * 10 + (lower[i] - '0');
        }
        if (lower[1] != '0' && n >= 1 && n <= 10)
            return uint16_t(keycode::F1 + ((n - 1) << 8));
    }
    return 0;
}

uint16_t bios_key_for_undo_keys(char32_t letter, bool shift) {
    if (letter == 'z' || letter == 'Z')
        return bios_key_for_ctrl_letter(shift ? 'y' : 'z');  // Ctrl+Shift+Z redoes, as Ctrl+Y does
    if (letter == 'y' || letter == 'Y')
        return bios_key_for_ctrl_letter('y');
    return 0;
}

uint16_t bios_key_for_dom_key(std::string_view key, bool ctrl_alt_or_meta) {
    // Undo and redo are the editor's; every other held key is the browser's.
    if (ctrl_alt_or_meta && key.size() == 1) {
        const char32_t c = static_cast<unsigned char>(key[0]);
        return bios_key_for_undo_keys(c, c >= 'A' && c <= 'Z');
    }
    if (ctrl_alt_or_meta || key.empty())
        return 0;
    if (key.size() == 1)
        return bios_key_for_char(static_cast<unsigned char>(key[0]));
    struct dom_name {
        std::string_view dom, ours;
    };
    static constexpr dom_name RENAMED[] = {
        {"Escape", "esc"}, {"ArrowUp", "up"}, {"ArrowDown", "down"}, {"ArrowLeft", "left"}, {"ArrowRight", "right"},
    };
    for (const dom_name& n : RENAMED)
        if (key == n.dom)
            return bios_key_by_name(n.ours);
    // Enter, Backspace, Tab and F1..F10 carry our names already; other
    // names (Shift, Dead, Unidentified...) have no code.
    return bios_key_by_name(key);
}
