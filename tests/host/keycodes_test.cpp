/*
 * Checks the four ways a host can ask for a BIOS key code: by character, by key name, by letter
 * held with Ctrl, and by the key string a web page reports. The expected codes are written out as
 * numbers, and a sweep over printable ASCII covers what the tables leave out. In each lookup 0
 * means that there is no code, so the refused inputs sit in the same tables as the accepted ones.
 */
#include <gtest/gtest.h>

#include "host/common/keycodes.h"

namespace {

struct char_case {
    char32_t c;
    // The scan code is in the high byte and the character in the low byte: 'a' is 0x1E61, key 1Eh
    // with character 61h, and 'A' is 0x1E41 on the same key.
    uint16_t code;
};

TEST(BiosKeys, PrintableCharactersOnAUsKeyboard) {
    // clang-format off
    const char_case cases[] = {
        {'a', 0x1E61}, {'A', 0x1E41}, {'z', 0x2C7A}, {'Z', 0x2C5A}, {'1', 0x0231}, {'!', 0x0221},
        {'0', 0x0B30}, {')', 0x0B29}, {' ', 0x3920}, {'-', 0x0C2D}, {'_', 0x0C5F}, {'=', 0x0D3D},
        {'+', 0x0D2B}, {'[', 0x1A5B}, {'}', 0x1B7D}, {';', 0x273B}, {'"', 0x2822}, {'`', 0x2960},
        {'~', 0x297E}, {'\\', 0x2B5C}, {'|', 0x2B7C}, {',', 0x332C}, {'<', 0x333C}, {'.', 0x342E},
        {'?', 0x353F}, {'@', 0x0340}, {'^', 0x075E}, {'m', 0x326D}, {'q', 0x1071},
    };
    // clang-format on
    for (const char_case& k : cases)
        EXPECT_EQ(bios_key_for_char(k.c), k.code) << "character " << char(k.c);
}

TEST(BiosKeys, EveryPrintableCharacterCarriesItselfAndAKeyOfTheMainBlock) {
    for (char32_t c = 0x20; c <= 0x7E; ++c) {
        const uint16_t code = bios_key_for_char(c);
        EXPECT_EQ(code & 0xFF, c);
        const int scan = code >> 8;
        // The bounds are the scan codes of '1' (0x0231) and of the space bar (0x3920).
        EXPECT_TRUE(scan >= 0x02 && scan <= 0x39) << "character " << char(c) << " scan " << scan;
    }
    // A letter and its capital are one key.
    for (char32_t c = 'a'; c <= 'z'; ++c)
        EXPECT_EQ(bios_key_for_char(c) >> 8, bios_key_for_char(c - 'a' + 'A') >> 8);
}

TEST(BiosKeys, NoCodeOutsidePrintableAscii) {
    // Enter's 0x0D is refused here, though the name "Enter" gives 0x1C0D; 0xE9 would fit the low
    // byte but is not ASCII.
    for (char32_t c : {char32_t(0), char32_t(0x0D), char32_t(0x1F), char32_t(0x7F), char32_t(0xE9), char32_t(0x20AC)})
        EXPECT_EQ(bios_key_for_char(c), 0) << uint32_t(c);
}

TEST(BiosKeys, NamedKeys) {
    const struct {
        const char* name;
        uint16_t code;
    } cases[] = {
        // clang-format off
        {"Esc", 0x011B},  {"esc", 0x011B},  {"Enter", 0x1C0D}, {"Backspace", 0x0E08}, {"Tab", 0x0F09},
        {"Up", 0x4800},   {"Down", 0x5000}, {"Left", 0x4B00},  {"Right", 0x4D00},     {"F1", 0x3B00},
        {"F2", 0x3C00},   {"F9", 0x4300},   {"F10", 0x4400},   {"f10", 0x4400},
        {"F0", 0},        {"F11", 0},       {"F01", 0},        {"F", 0},              {"Escape", 0},
        {"", 0},          {"Spacebar", 0},
        // clang-format on
    };
    // Cursor and function keys have a low byte of 0, so only the whole code tells them from a
    // refusal. F1 to F10 run from 3B00h to 4400h.
    for (const auto& k : cases)
        EXPECT_EQ(bios_key_by_name(k.name), k.code) << '"' << k.name << '"';
}

TEST(BiosKeys, CtrlLetters) {
    // The low byte is the letter's place in the alphabet, whichever case is given: 'Z' is the
    // 26th, 1Ah, on key 2Ch.
    EXPECT_EQ(bios_key_for_ctrl_letter('a'), 0x1E01);
    EXPECT_EQ(bios_key_for_ctrl_letter('Z'), 0x2C1A);
    EXPECT_EQ(bios_key_for_ctrl_letter('1'), 0);
    // Undo and redo as every host gives them: Shift+Z redoes as Y does,
    // where the BIOS would give it the code of Ctrl+Z.
    EXPECT_EQ(bios_key_for_undo_keys('z', false), 0x2C1A);
    EXPECT_EQ(bios_key_for_undo_keys('z', true), 0x1519);
    EXPECT_EQ(bios_key_for_undo_keys('y', false), 0x1519);
    EXPECT_EQ(bios_key_for_undo_keys('c', false), 0) << "copy is the desktop's";
}

TEST(BiosKeys, KeysAsAWebPageHearsThem) {
    const struct {
        const char* key;
        bool modifier;
        uint16_t code;
    } cases[] = {
        // clang-format off
        {"a", false, 0x1E61},         {"A", false, 0x1E41},        {"7", false, 0x0837},
        {" ", false, 0x3920},         {"Escape", false, 0x011B},   {"Enter", false, 0x1C0D},
        {"Backspace", false, 0x0E08}, {"Tab", false, 0x0F09},      {"ArrowUp", false, 0x4800},
        {"ArrowDown", false, 0x5000}, {"ArrowLeft", false, 0x4B00}, {"ArrowRight", false, 0x4D00},
        {"F1", false, 0x3B00},        {"F10", false, 0x4400},      {"F11", false, 0},
        {"Shift", false, 0},          {"Dead", false, 0},          {"Unidentified", false, 0},
        {"\xc3\xa9", false, 0},       {"", false, 0},
        // With Ctrl, Alt or Meta the key is the browser's (reload, copy...),
        // but for undo (Z) and redo (Y, Shift+Z).
        {"r", true, 0},               {"Escape", true, 0},         {"z", true, 0x2C1A},
        {"Z", true, 0x1519},          {"y", true, 0x1519},         {"Y", true, 0x1519},
        // clang-format on
    };
    // No Shift flag is passed, so with a modifier the letter's case decides: "z" undoes and "Z"
    // redoes.
    for (const auto& k : cases)
        EXPECT_EQ(bios_key_for_dom_key(k.key, k.modifier), k.code) << '"' << k.key << '"';
}

}  // namespace
