// A crop definition as a value: the four picture blocks, the record and the
// texts, laid out in memory as the crop file lays them out, and the two
// conversions to and from the file's bytes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "state/croprecord.h"

struct crop_definition {
    uint8_t growphasespics[1024];  // eight 16x16 pictures
    uint8_t bigpicture[3584];      // one 112x64 picture
    uint8_t fieldpicture[512];     // four 16x16 pictures
    uint8_t harvestandseed[256];   // harvest and seed, 16x16 each
    crop record;
    uint8_t texts[388];  // buy text 0-127, bureau text 128-383, two more the file keeps, two it does not
};

// Where each block lies in the file, and in the value: the same offsets.
constexpr size_t GROWPHASES_AT = 0;
constexpr size_t BIGPICTURE_AT = 1024;
constexpr size_t FIELDPICTURE_AT = 4608;
constexpr size_t HARVESTANDSEED_AT = 5120;
constexpr size_t CROPPICS_BYTES = 5376;  // the four picture blocks
constexpr size_t CROPRECORD_AT = CROPPICS_BYTES;
constexpr size_t CROPTEXTS_AT = CROPRECORD_AT + sizeof(crop);
constexpr size_t CROPTEXT_FILE_BYTES = 386;  // of the 388 the editor keeps
constexpr size_t CROPTEXT_BYTES = sizeof(crop_definition::texts);

static_assert(offsetof(crop_definition, growphasespics) == GROWPHASES_AT);
static_assert(offsetof(crop_definition, bigpicture) == BIGPICTURE_AT);
static_assert(offsetof(crop_definition, fieldpicture) == FIELDPICTURE_AT);
static_assert(offsetof(crop_definition, harvestandseed) == HARVESTANDSEED_AT);
static_assert(offsetof(crop_definition, record) == CROPRECORD_AT);
static_assert(offsetof(crop_definition, texts) == CROPTEXTS_AT);
static_assert(CROPTEXTS_AT + CROPTEXT_FILE_BYTES == size_t(CROPFILE_SIZE));
static_assert(sizeof(crop_definition) == CROPTEXTS_AT + CROPTEXT_BYTES);

// The CROPFILE_SIZE bytes of the file that holds the crop.
void crop_to_file(const crop_definition& c, uint8_t* out);
// Reads the file's bytes into c. A short input fills each block as far as
// it goes and leaves the rest of c as it was, as reading a short file does;
// bytes past a crop file's end are ignored.
void crop_from_file(crop_definition& c, const uint8_t* in, size_t size);
// The same into a zeroed value: what is missing reads as 0.
crop_definition crop_from_file(const uint8_t* in, size_t size);
