// A machine in the VGA graphics mode with the screen tables built, and the
// means to look at display memory without going through the library.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "support/screen.h"

namespace vt {

constexpr int W = SCREEN_W, H = SCREEN_H;

inline std::vector<uint8_t> random_bytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = uint8_t(rng());
    return v;
}

// Every plane of the whole 64 KiB random, so any stray write or a byte from
// the wrong plane shows.
inline void pattern_memory(unsigned seed = 1) {
    std::mt19937 rng(seed);
    for (auto& plane : vga.planes)
        for (auto& b : plane)
            b = uint8_t(rng());
}

// All of display memory, to compare before and after.
struct Memory {
    std::vector<uint8_t> bytes;
    Memory() : bytes(&vga.planes[0][0], &vga.planes[0][0] + sizeof vga.planes) {}
    int pixel(int x, int y) const {
        const int off = y * 80 + x / 8, bit = 7 - x % 8;
        int c = 0;
        for (int p = 0; p < 4; ++p)
            c |= ((bytes[size_t(p) * 65536 + off] >> bit) & 1) << p;
        return c;
    }
    uint8_t byte(int plane, int off) const { return bytes[size_t(plane) * 65536 + off]; }
};

inline bool memory_unchanged(const Memory& before) { return Memory().bytes == before.bytes; }

// Colour each shown pixel should have now: expected(x, y), or -1 where the
// pixel must keep its colour from `before`. Off-screen memory must not change.
// Reports the first few differences.
inline ::testing::AssertionResult screen_is(const Memory& before, const std::function<int(int, int)>& expected) {
    int bad = 0;
    ::testing::AssertionResult r = ::testing::AssertionFailure();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int want0 = expected(x, y);
            const int want = want0 < 0 ? before.pixel(x, y) : want0;
            const int got = pixelat(x, y);
            if (got != want && bad++ < 8)
                r << "(" << x << "," << y << ") is " << got << ", want " << want << (want0 < 0 ? " (unchanged)" : "")
                  << "; ";
        }
    for (int p = 0; p < 4; ++p)
        for (int off = H * 80; off < 65536; ++off)
            if (vga.planes[p][off] != before.byte(p, off) && bad++ < 8)
                r << "off-screen plane " << p << " offset " << off << " changed; ";
    if (bad)
        return r << bad << " differences";
    return ::testing::AssertionSuccess();
}

class Video : public ::testing::Test {
protected:
    void SetUp() override {
        display = 3;
        screen_mode12h();
        set_window(0, 0, 640, 480);
        mousex = 0;
        mousey = 0;
        cursorptr = &cursor;
    }
    void TearDown() override {
        host_install(nullptr);
        sti();
    }
};

}  // namespace vt
