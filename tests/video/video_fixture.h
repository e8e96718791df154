// A machine in the VGA graphics mode with the screen tables built, and the
// means to look at display memory without going through the library.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "mouse/mouse.h"
#include "platform/host.h"
#include "platform/irq.h"
#include "platform/vga.h"
#include "video/ega.h"

namespace vt {

constexpr int W = 640, H = 480;

inline int pixel(int x, int y) {
    const int off = y * 80 + x / 8, bit = 7 - x % 8;
    int c = 0;
    for (int p = 0; p < 4; ++p)
        c |= ((vga.planes[p][off] >> bit) & 1) << p;
    return c;
}

inline void put_pixel(int x, int y, int c) {
    const int off = y * 80 + x / 8;
    const uint8_t bit = uint8_t(0x80 >> x % 8);
    for (int p = 0; p < 4; ++p) {
        if (c >> p & 1)
            vga.planes[p][off] |= bit;
        else
            vga.planes[p][off] &= uint8_t(~bit);
    }
}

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

inline void fill_screen(int c) {
    for (int p = 0; p < 4; ++p)
        std::memset(vga.planes[p], (c >> p & 1) ? 0xFF : 0x00, 65536);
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
            const int got = pixel(x, y);
            if (got != want && bad++ < 8)
                r << "(" << x << "," << y << ") is " << got << ", want " << want
                  << (want0 < 0 ? " (unchanged)" : "") << "; ";
        }
    for (int p = 0; p < 4; ++p)
        for (int off = H * 80; off < 65536; ++off)
            if (vga.planes[p][off] != before.byte(p, off) && bad++ < 8)
                r << "off-screen plane " << p << " offset " << off << " changed; ";
    if (bad)
        return r << bad << " differences";
    return ::testing::AssertionSuccess();
}

// Pixel (x, y) of a planar picture of wbytes x rows per plane.
inline int planar_pixel(const uint8_t* pic, int wbytes, int rows, int x, int y) {
    int c = 0;
    for (int p = 0; p < 4; ++p)
        c |= ((pic[p * wbytes * rows + y * wbytes + x / 8] >> (7 - x % 8)) & 1) << p;
    return c;
}

inline void set_window(int16_t l, int16_t t, int16_t r, int16_t b) {
    wleft = l;
    wtop = t;
    wright = r;
    wbottom = b;
}

// A host that counts the interrupt windows that reach it.
class CountingHost : public Host {
public:
    int windows = 0;
    void window() override { ++windows; }
};

class Video : public ::testing::Test {
protected:
    void SetUp() override {
        host_install(nullptr);
        sti();
        display = 3;
        setvidmode(0x12);
        initvideovars();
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
