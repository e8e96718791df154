#include "host/common/idle.h"

#include <cstring>

#include "platform/vga.h"

namespace {

// Four independent lanes keep the multiplies from waiting on each other;
// this runs whenever the screen was written, so it has to be quick.
struct hasher {
    uint64_t lane[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                        0x27D4EB2F165667C5ull};
    static uint64_t mix(uint64_t h, uint64_t w) { return (h ^ w) * 0x100000001B3ull + (h >> 29); }
    void add(const uint8_t* p, size_t n)
    {
        size_t i = 0;
        for (; i + 32 <= n; i += 32) {
            uint64_t w[4];
            std::memcpy(w, p + i, 32);
            for (int k = 0; k < 4; ++k)
                lane[k] = mix(lane[k], w[k]);
        }
        for (; i < n; ++i)
            lane[0] = mix(lane[0], p[i]);
        lane[1] = mix(lane[1], n);
    }
    uint64_t result() const
    {
        uint64_t h = lane[0];
        for (int k = 1; k < 4; ++k)
            h = mix(h * 31 + (h >> 17), lane[k]);
        return h;
    }
};

}  // namespace

uint64_t shown_screen_hash()
{
    hasher h;
    const size_t bytes = size_t(vga_shown_rows()) * 80;
    for (int p = 0; p < 4; ++p)
        h.add(vga.planes[p], bytes);
    h.add(vga.attr_palette, sizeof vga.attr_palette);
    const uint8_t attr[2] = {vga.attr_mode, vga.attr_color_select};
    h.add(attr, sizeof attr);
    h.add(&vga.dac[0][0], sizeof vga.dac);
    return h.result();
}

bool IdleDetector::seen_before(uint64_t hash)
{
    for (size_t i = 0; i < seen_count_; ++i)
        if (seen_[i] == hash)
            return true;
    seen_[seen_next_] = hash;
    seen_next_ = (seen_next_ + 1) % SEEN;
    if (seen_count_ < SEEN)
        ++seen_count_;
    return false;
}

uint32_t IdleDetector::observe()
{
    const uint64_t gen = vga_generation();
    if (gen != last_generation_) {
        last_generation_ = gen;
        if (!seen_before(shown_screen_hash())) {
            quiet_ = 0;  // a new picture: the program is still at work
            return 0;
        }
    }
    if (quiet_ < UINT32_MAX)
        ++quiet_;
    return quiet_;
}

void IdleDetector::input_delivered()
{
    quiet_ = 0;
    seen_count_ = 0;
    seen_next_ = 0;
}
