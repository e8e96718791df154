// PCX images of the kinds everyday programs write, decoded from bytes in
// memory: 1 bit in 1 plane, 1 bit in 4 planes (the 16-colour kind the
// editor's own template is), 8 bits with a 256-colour palette, 24 bits in
// 3 planes and 32 bits (with transparency) in 4.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pcx/pcx_comm.h"
#include "system/reason.h"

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
