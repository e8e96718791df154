// The editor's crop definition in memory, blanked or filled for a test.
#pragma once
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "crop/hotboxes.h"
#include "state/editorcrop.h"

// The four picture buffers, in the file's order.
inline std::vector<std::pair<uint8_t*, size_t>> picture_buffers() {
    return {{growphasespics, sizeof growphasespics},
            {bigpicture, sizeof bigpicture},
            {fieldpicture, sizeof fieldpicture},
            {harvestandseed, sizeof harvestandseed}};
}

// The pictures, the record and the texts all zero.
inline void clear_crop_buffers() {
    for (auto [buf, size] : picture_buffers())
        std::memset(buf, 0, size);
    std::memset(&workcropdata, 0, sizeof workcropdata);
    std::memset(worktextdata, 0, sizeof worktextdata);
}

// Every picture byte random, one generator through the buffers in order.
inline void random_pictures(unsigned seed) {
    std::mt19937 rng(seed);
    for (auto [buf, size] : picture_buffers())
        for (size_t i = 0; i < size; ++i)
            buf[i] = uint8_t(rng());
}

// The picture buffers one after the other, to compare before and after.
inline std::vector<uint8_t> picture_bytes() {
    std::vector<uint8_t> all;
    for (auto [buf, size] : picture_buffers())
        all.insert(all.end(), buf, buf + size);
    return all;
}

// Every hot box's bar or toggle value 0.
inline void clear_box_values() {
    for (int i = 0; i < HBOX_SLOTS; ++i)
        hboxlist[i].bgvalue = 0;
}
