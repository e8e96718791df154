// The conversion of vga_convert.h 32 pixels at a time with AVX2: the four
// plane bytes of 32 pixels spread to one colour index a byte, then each
// byte of the colours looked up by index in a register.
#include "platform/vga_convert.h"
#include "platform/vga.h"

#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
#include <immintrin.h>

#include <cstring>

namespace {

// Index byte k of each 128-bit lane holds pixel 8 * (k / 4) + k % 4 in the
// low lane and that + 4 in the high one. Unpacking the colour bytes of a
// lane then yields pixels in memory order, 8 to a register, without any
// moves across lanes.
__attribute__((target("avx2"))) void convert_avx2(const vga_colour_tables& t, uint32_t* frame, int first,
                                                   int last) {
    const __m256i byte0 = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.byte[0])));
    const __m256i byte1 = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.byte[1])));
    const __m256i byte2 = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.byte[2])));
    const __m256i byte3 = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.byte[3])));
    const __m256i which_byte = _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3,  //
                                                0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
    const __m256i lo = _mm256_set1_epi32(0x10204080);  // bits of the left four pixels
    const __m256i hi = _mm256_set1_epi32(0x01020408);  // and of the right four
    const __m256i bit = _mm256_permute2x128_si256(lo, hi, 0x20);
    uint32_t* out = frame + size_t(first) * 640;
    for (int y = first; y < last; ++y) {
        const unsigned row = unsigned(y) * 80;
        for (unsigned b = 0; b < 80; b += 4, out += 32) {
            __m256i index = _mm256_setzero_si256();
            for (int p = 0; p < 4; ++p) {
                uint32_t four;
                std::memcpy(&four, &vga.planes[p][row + b], 4);
                __m256i v = _mm256_shuffle_epi8(_mm256_set1_epi32(int(four)), which_byte);
                v = _mm256_cmpeq_epi8(_mm256_and_si256(v, bit), bit);
                index = _mm256_or_si256(index, _mm256_and_si256(v, _mm256_set1_epi8(char(1 << p))));
            }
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
