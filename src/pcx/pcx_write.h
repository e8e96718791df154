// Writing a 16-colour PCX image: 4 planes of 1 bit, run-length encoded,
// the kind the editor's import reads.
#pragma once
#include <cstdint>
#include <vector>

#include "pcx/pcx_comm.h"

// width a multiple of 8; one colour index 0-15 per pixel, rows top first.
std::vector<uint8_t> pcx_encode16(const uint8_t* indices, int width, int height, const pcx_pal (&palette)[16]);
