// What the zlib stream format fixes, shared by the inflate and the deflate:
// the length and distance codes' bases and extra bits, and the checksum.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace zlib_format {

constexpr uint16_t LENGTH_BASE[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t DIST_BASE[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t DIST_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr int MAX_BITS = 15;

// The order in which a dynamic block gives the code lengths' own code.
constexpr uint8_t LENGTHS_ORDER[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

inline uint32_t adler32(const uint8_t* p, size_t n, uint32_t sum = 1) {
    // 5552 bytes are the most whose sums cannot overflow 32 bits before
    // they are reduced.
    constexpr size_t RUN = 5552;
    uint32_t a = sum & 0xFFFF, b = sum >> 16;
    while (n > 0) {
        const size_t k = std::min(n, RUN);
        size_t i = 0;
        // Sixteen at a time, the sums' shares worked out together.
        for (; i + 16 <= k; i += 16) {
            uint32_t s = 0, w = 0;
            for (int j = 0; j < 16; ++j) {
                s += p[i + size_t(j)];
                w += uint32_t(16 - j) * p[i + size_t(j)];
            }
            b += 16 * a + w;
            a += s;
        }
        for (; i < k; ++i) {
            a += p[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
        p += k;
        n -= k;
    }
    return b << 16 | a;
}

}  // namespace zlib_format
