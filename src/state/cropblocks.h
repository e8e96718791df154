// The crop file's six blocks and the buffers that hold them, in file order:
// the one list that reading, writing, Clear, the import and the tests walk.
#pragma once
#include <cstddef>
#include <cstdint>

#include "state/croprecord.h"

struct cropblock {
    uint8_t* data;
    size_t size;
};

// The four picture buffers, the first CROPPICS_BYTES bytes of the file.
constexpr int NUM_PICBUFFERS = 4;
extern const cropblock picbuffers[NUM_PICBUFFERS];
constexpr size_t CROPPICS_BYTES =
    sizeof growphasespics + sizeof bigpicture + sizeof fieldpicture + sizeof harvestandseed;
static_assert(CROPPICS_BYTES == 5376);

// All six blocks. Only the first 386 text bytes belong to the file.
constexpr int NUM_CROPBLOCKS = 6;
extern const cropblock cropblocks[NUM_CROPBLOCKS];

// The file's bytes from the crop buffers, in file order (CROPFILE_SIZE
// bytes), and back: a short input fills each block as far as it goes and
// leaves the rest of the buffers as they were, as reading a short file does.
void crop_file_bytes(uint8_t* out);
void crop_file_from_bytes(const uint8_t* in, size_t size);
