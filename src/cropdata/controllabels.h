// The words the main screen puts beside its controls, by hot box: the
// screen's layout source names its labels by box, and the contact sheet
// labels its pictures and figures with the same words.
#pragma once
#include <cstdint>

struct controllabel {
    int16_t box;
    const char* text;
};

inline constexpr controllabel CONTROL_LABELS[] = {
    {2, "Fields"},
    {3, "Big picture"},
    {4, "Harvest"},
    {5, "Seed"},
    {6, "Growth phases"},  // the eight phases share one label
    {14, "Pest"},
    {15, "Weed"},
    {16, "Disease"},
    {17, "Toxin"},
    {18, "Value/acre"},
    {19, "Degree days"},
    {20, "Chill hours"},
    {21, "Water"},
    {22, "Stage loop"},
    {23, "Fruit week"},
    {24, "Potassium removal"},
    {25, "Growth weeks"},
    {28, "Name"},
    {34, "Replant"},
    {35, "Tree"},
    {36, "Manual harvest"},
    {37, "Crop circle"},
    {38, "Illegal"},
};

// Null for a box the screen does not label.
constexpr const char* control_label(int16_t box) {
    for (const controllabel& l : CONTROL_LABELS)
        if (l.box == box)
            return l.text;
    return nullptr;
}
