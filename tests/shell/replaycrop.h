// A crop for end-to-end tests of editing, and what they read back of a run.
#pragma once
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "state/croprecord.h"
#include "state/cropvalue.h"
#include "support/replay.h"

// Steps of the scripts that edit it: leave the title (the key only leaves
// it), park the pointer where it covers nothing, save, quit.
inline const char* const START = "key x\n";
inline const char* const AWAY = "move 620 0\n";
inline const char* const SAVE = "click 584 436\nmove 620 0\n";
inline const char* const QUIT = "key Esc\n";

// Random pictures and bytes, with a name, texts and bars well inside their
// ranges; each seed another crop.
inline std::vector<uint8_t> a_crop(uint8_t seed) {
    std::vector<uint8_t> f(CROPFILE_SIZE);
    std::mt19937 rng(seed);
    for (auto& b : f)
        b = uint8_t(rng());
    crop& c = *reinterpret_cast<crop*>(f.data() + CROPRECORD_AT);
    std::memcpy(c.cropname, "Oats\0\0\0\0\0\0\0\0\0\0\0\0", 16);
    c.pest_resistance = 100;
    c.weed_resistance = 30;
    c.market_value = 125;
    c.harvest_yield_peracre = 40;
    c.minwater = 6;
    c.maxwater = 10;
    for (int i = 0; i < 384; ++i)
        f[CROPTEXTS_AT + i] = uint8_t('a' + i % 26);
    return f;
}

inline bool same_screen(const IndexedImage& a, const IndexedImage& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// Pixels that differ in a rectangle of two snapshots of one size.
inline int differing_in(const IndexedImage& a, const IndexedImage& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += a.at(x, y) != b.at(x, y);
    return n;
}

// The first line of a file the replay step `title` wrote.
inline std::string title_in(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}
