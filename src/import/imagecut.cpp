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
#include "state/planar.h"
#include "system/regularfile.h"
#include "system/safewrite.h"

uint8_t cutpics[8192];

// clang-format off
constexpr uint16_t PIC = 128;  // bytes of a 16x16 picture
const template_pic import_template[NUM_CROPPICS] = {
    {"growth0", 0, 0, 16, 16, GROWPHASES_AT},             {"growth1", 16, 0, 16, 16, GROWPHASES_AT + PIC},
    {"growth2", 32, 0, 16, 16, GROWPHASES_AT + 2 * PIC},  {"growth3", 48, 0, 16, 16, GROWPHASES_AT + 3 * PIC},
    {"growth4", 64, 0, 16, 16, GROWPHASES_AT + 4 * PIC},  {"growth5", 80, 0, 16, 16, GROWPHASES_AT + 5 * PIC},
    {"growth6", 96, 0, 16, 16, GROWPHASES_AT + 6 * PIC},  {"growth7", 112, 0, 16, 16, GROWPHASES_AT + 7 * PIC},
    {"big", 0, 16, 112, 64, BIGPICTURE_AT},
    {"field0", 0, 80, 16, 16, FIELDPICTURE_AT},           {"field1", 16, 80, 16, 16, FIELDPICTURE_AT + PIC},
    {"field2", 32, 80, 16, 16, FIELDPICTURE_AT + 2 * PIC}, {"field3", 48, 80, 16, 16, FIELDPICTURE_AT + 3 * PIC},
    {"harvest", 0, 96, 16, 16, HARVESTANDSEED_AT},
    {"seed", 16, 96, 16, 16, HARVESTANDSEED_AT + PIC},
};
// clang-format on

static_assert(IMAGE_LINE_BYTES == 320, "the cut takes lines of 320 bytes");

namespace {

// The lines of a 640-pixel-wide 16-colour PCX as its reader leaves them:
// plane p of line y at 320 y + 80 p, bit 7 the leftmost pixel. Right of
// the template all is 0.
void indices_to_image_buffer(const uint8_t* indices) {
    static_assert(TEMPLATE_HEIGHT * IMAGE_LINE_BYTES <= IMAGE_BUFFER_SIZE);
    std::memset(image_buffer, 0, size_t(TEMPLATE_HEIGHT) * IMAGE_LINE_BYTES);
    for (int y = 0; y < TEMPLATE_HEIGHT; ++y)
        for (int x = 0; x < TEMPLATE_WIDTH; ++x) {
            const uint8_t c = indices[size_t(y) * TEMPLATE_WIDTH + size_t(x)];
            for (int p = 0; p < IMAGE_PLANES; ++p)
                if (c >> p & 1)
                    image_buffer[y * IMAGE_LINE_BYTES + p * IMAGE_PLANE_BYTES + x / 8] |= uint8_t(0x80 >> (x % 8));
        }
}

picture_file_decoder decoder = read_and_decode_picture;

}  // namespace

reason read_and_decode_picture(const char* name, int top_rows, picture_source& out) {
    // changed[read-once]: one read, known by its first bytes, decoded from memory
    std::vector<uint8_t> file;
    const std::string fault = read_regular_file(name, PICTURE_MAX_FILE, file);
    return fault.empty() ? decode_picture(file, top_rows, out) : fault;
}

void set_picture_file_decoder(picture_file_decoder d) { decoder = d ? d : read_and_decode_picture; }

reason read_import_image(const char* name, bool by_index, bool by_colour, std::string* note) {
    std::string fault;
    picture_source source;
    fault = decoder(name, TEMPLATE_HEIGHT, source);
    // changed[import-refuses-bad-picture]: refused before the buffer is touched, naming the kind
    if (note != nullptr)
        note->clear();
    if (fault.empty() && source.by_index && !by_index) {
        // changed[pcx-palette-order]: a 16-colour PCX stays read by index, but its palette's order is told
        const palette_order order = look_at_palette_order(source.image, TEMPLATE_WIDTH, TEMPLATE_HEIGHT);
        if (by_colour)
            fault = order.not_by_colour;
        else if (order.other_order && order.not_by_colour.empty() && note != nullptr)
            *note = source.kind +
                    ": its palette has the game's colours in another order; read by index, as the "
                    "game's tools write it (vornel-crp put --by-colour takes it by colour)";
    }
    std::vector<uint8_t> indices;
    if (fault.empty())
        fault = template_indices(source.image, by_index || (source.by_index && !by_colour), indices);
    if (!fault.empty()) {
        if (!source.kind.empty())
            fault = source.kind + ": " + fault;  // say what the file was taken for
        return fault;
    }
    // The old 16-colour PCX is cut from its lines as its reader leaves them;
    // every other picture straight from its indices.
    if (source.by_index) {
        indices_to_image_buffer(indices.data());
        cut_import_pictures();
    } else {
        cut_from_indices(indices.data());
    }
    return {};
}

void cut_import_pictures() {
    for (const template_pic& t : import_template)
        cutinterleved(t.x, t.y, t.width, t.height, cutpics + t.at);
}

void cut_from_indices(const uint8_t* indices) {
    for (const template_pic& t : import_template)
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x)
                planar_put(cutpics + t.at, t.width, t.height, x, y,
                           indices[size_t(t.y + y) * TEMPLATE_WIDTH + size_t(t.x + x)]);
}

void cutpics_to_crop(crop_definition& c) {
    std::memcpy(c.growphasespics, cutpics + GROWPHASES_AT, sizeof c.growphasespics);
    std::memcpy(c.bigpicture, cutpics + BIGPICTURE_AT, sizeof c.bigpicture);
    std::memcpy(c.fieldpicture, cutpics + FIELDPICTURE_AT, sizeof c.fieldpicture);
    std::memcpy(c.harvestandseed, cutpics + HARVESTANDSEED_AT, sizeof c.harvestandseed);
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
