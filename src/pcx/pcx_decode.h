// PCX images of the kinds everyday programs write, decoded from bytes in
// memory: 1 bit in 1 plane, 1 bit in 4 planes (the 16-colour kind the
// editor's own template is), 8 bits with a 256-colour palette, 24 bits in
// 3 planes and 32 bits (with transparency) in 4.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "pcx/pcx_comm.h"
#include "system/reason.h"

// The 128-byte header as the file has it, little-endian, whatever this
// machine's struct layout or byte order.
void pcx_header_from_bytes(const uint8_t* raw, pcx_hdr& h);

// ZSoft run-length decoding of one line of len bytes, the bytes coming from
// next() (a byte, or a negative value at the end of the data). A count
// byte (0xC0 and above) repeats the byte after it; a run longer than the
// rest of the line is cut at its end, and the next line starts with the
// next byte. False when the data end first. The one line decoder: the
// reader takes its bytes from the file, the import from memory.
template <class Next>
bool pcx_unpack_line(Next&& next, uint8_t* line, size_t len) {
    size_t at = 0;
    while (at < len) {
        const int c = next();
        if (c < 0)
            return false;
        if (c >= 0xC0) {
            const int data = next();
            if (data < 0)
                return false;
            const size_t count = std::min(size_t(c & 0x3F), len - at);
            std::memset(line + at, data, count);
            at += count;
        } else {
            line[at++] = uint8_t(c);
        }
    }
    return true;
}

// Nothing the import reads is larger; a forged header must not make us
// allocate for more.
constexpr int PCX_MAX_SIDE = 8192;

struct pcx_picture {
    int width = 0, height = 0;  // as the header's window says
    int rows = 0;               // rows decoded from the top
    int bits = 0, planes = 0;
    bool indexed = false;          // palette indices (1-bit, 16-colour, 8-bit) or RGBA
    std::vector<uint8_t> indices;  // width x rows, when indexed
    std::vector<pcx_pal> palette;  // when indexed
    std::vector<uint8_t> rgba;     // width x rows x 4, when not
};

// True when the bytes start as a PCX file does.
bool pcx_signature(const uint8_t* file, size_t size);
// What the file is, from its header, as a refusal names it: "an 8-bit PCX,
// 256 colours, 640 x 480". Call only when pcx_signature holds.
std::string pcx_kind(const uint8_t* file, size_t size);
// Decodes the top top_rows rows (0: all of them). Empty on success, else
// why not; out is then empty.
reason pcx_decode(const uint8_t* file, size_t size, pcx_picture& out, int top_rows = 0);
