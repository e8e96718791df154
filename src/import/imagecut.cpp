// The import cut: all fifteen crop pictures at once out of the top-left
// 128 x 112 pixels of an image (a PCX, PNG, GIF or BMP in the template
// layout) read into the import buffer, one image pixel per picture pixel,
// and the raw dump of what was cut.
#include "import/imagecut.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "import/picturefile.h"
#include "import/pngimport.h"
#include "pcx/pcx_disp.h"
#include "state/cropblocks.h"
#include "system/regularfile.h"
#include "system/safewrite.h"

uint8_t cutpics[8192];

// clang-format off
const template_pic import_template[NUM_CROPPICS] = {
    {"growth0", 0, 0, 16, 16, 0},       {"growth1", 16, 0, 16, 16, 128},    {"growth2", 32, 0, 16, 16, 256},
    {"growth3", 48, 0, 16, 16, 384},    {"growth4", 64, 0, 16, 16, 512},    {"growth5", 80, 0, 16, 16, 640},
    {"growth6", 96, 0, 16, 16, 768},    {"growth7", 112, 0, 16, 16, 896},
    {"big", 0, 16, 112, 64, 1024},
    {"field0", 0, 80, 16, 16, 4608},    {"field1", 16, 80, 16, 16, 4736},
    {"field2", 32, 80, 16, 16, 4864},   {"field3", 48, 80, 16, 16, 4992},
    {"harvest", 0, 96, 16, 16, 5120},
    {"seed", 16, 96, 16, 16, 5248},
};
// clang-format on

static_assert(IMAGE_LINE_BYTES == 320, "the cut takes lines of 320 bytes");

reason read_import_image(const char* name, bool by_index) {
    // changed[read-once]: one read, known by its first bytes, decoded from memory
    std::vector<uint8_t> file;
    std::string fault = read_regular_file(name, PICTURE_MAX_FILE, file);
    if (!fault.empty())
        return fault;
    picture_source source;
    fault = decode_picture(file, TEMPLATE_HEIGHT, source);
    // changed[import-refuses-bad-picture]: refused before the buffer is touched, naming the kind
    if (fault.empty())
        fault = picture_to_image_buffer(source.image, by_index || source.by_index);
    if (!fault.empty() && !source.kind.empty())
        fault = source.kind + ": " + fault;  // say what the file was taken for
    return fault;
}

void cut_import_pictures() {
    for (const template_pic& t : import_template)
        cutinterleved(t.x, t.y, t.width, t.height, cutpics + t.at);
}

void cutpics_to_buffers() {
    const uint8_t* from = cutpics;
    for (const cropblock& b : picbuffers) {
        std::memcpy(b.data, from, b.size);
        from += b.size;
    }
}

void cutinterleved(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, uint8_t* outpic) {
    uint16_t out = 0;
    for (int16_t p = 0; p < IMAGE_PLANES; ++p)
        for (int16_t y = yloc; y < yloc + ysize; ++y)
            for (int16_t b = 0; b < xsize / 8; ++b) {
                // The line offset outgrows a signed 16-bit int from line
                // 102 on; it is an unsigned buffer offset.
                const uint16_t at = uint16_t(uint16_t(4 * y + p) * IMAGE_PLANE_BYTES + xloc / 8 + b);
                outpic[out++] = at < IMAGE_BUFFER_SIZE ? image_buffer[at] : 0;
            }
}

// changed[import-dump-safe]: written as Save writes a crop
// A link of that name is replaced, never followed, so the import cannot
// overwrite the file it names.
reason write_import_dump() {
    std::string why;
    safe_write_file(IMPORT_DUMP_NAME, cutpics, CROPPICS_BYTES, &why, safewrite_link::replace);
    return why;
}
