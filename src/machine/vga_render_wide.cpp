// The conversion of vga_convert.h 32 pixels at a time with AVX2: the four
// plane bytes of 32 pixels spread to one colour index a byte, then each
// byte of the colours looked up by index in a register.
#include "machine/vga.h"
#include "machine/vga_convert.h"

#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
#include <immintrin.h>

#include <cstring>

namespace {

// A plane's four bytes (32 pixels) shifted right by 7 - j in 32-bit lane j
// leave pixel 8k + j's bit in bit 0 of byte k: four shifts and masks give
// every pixel's colour index. Moved to byte 4k + j of the lane (pixel
// 8k + j in the low lane, 8k + 4 + j in the high one, j < 4), unpacking the
// colour bytes of a lane yields pixels in memory order, 8 to a register,
// with no moves across lanes.
__attribute__((target("avx2"))) inline __m256i plane_bits(int plane, unsigned at, __m256i shifts, __m256i low_bits) {
    uint32_t four;
    std::memcpy(&four, &vga.planes[plane][at], 4);
    return _mm256_and_si256(_mm256_srlv_epi32(_mm256_set1_epi32(int(four)), shifts), low_bits);
}

__attribute__((target("avx2"))) void convert_avx2(const vga_colour_tables& t, uint32_t* frame, int first, int last) {
    const __m256i byte0 = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.byte[0])));
    const __m256i byte1 = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.byte[1])));
    const __m256i byte2 = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.byte[2])));
    const __m256i byte3 = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.byte[3])));
    const __m256i shifts = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i low_bits = _mm256_set1_epi32(0x01010101);
    const __m256i transpose = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,  //
                                               0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    uint32_t* out = frame + size_t(first) * 640;
    for (int y = first; y < last; ++y) {
        const unsigned row = unsigned(y) * 80;
        for (unsigned b = 0; b < 80; b += 4, out += 32) {
            const unsigned at = row + b;
            const __m256i p0 = plane_bits(0, at, shifts, low_bits), p1 = plane_bits(1, at, shifts, low_bits);
            const __m256i p2 = plane_bits(2, at, shifts, low_bits), p3 = plane_bits(3, at, shifts, low_bits);
            __m256i index = _mm256_or_si256(_mm256_or_si256(p0, _mm256_slli_epi32(p1, 1)),
                                            _mm256_or_si256(_mm256_slli_epi32(p2, 2), _mm256_slli_epi32(p3, 3)));
            index = _mm256_shuffle_epi8(index, transpose);
            const __m256i c0 = _mm256_shuffle_epi8(byte0, index);
            const __m256i c1 = _mm256_shuffle_epi8(byte1, index);
            const __m256i c2 = _mm256_shuffle_epi8(byte2, index);
            const __m256i c3 = _mm256_shuffle_epi8(byte3, index);
            const __m256i lo01 = _mm256_unpacklo_epi8(c0, c1), hi01 = _mm256_unpackhi_epi8(c0, c1);
            const __m256i lo23 = _mm256_unpacklo_epi8(c2, c3), hi23 = _mm256_unpackhi_epi8(c2, c3);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 0), _mm256_unpacklo_epi16(lo01, lo23));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8), _mm256_unpackhi_epi16(lo01, lo23));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16), _mm256_unpacklo_epi16(hi01, hi23));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 24), _mm256_unpackhi_epi16(hi01, hi23));
        }
    }
}

}  // namespace

bool vga_convert_rows_wide(const vga_colour_tables& t, uint32_t* frame, int first, int last) {
    static const bool has_avx2 = __builtin_cpu_supports("avx2");
    if (!has_avx2)
        return false;
    convert_avx2(t, frame, first, last);
    return true;
}

#else

bool vga_convert_rows_wide(const vga_colour_tables&, uint32_t*, int, int) { return false; }

#endif
