// The import cut: all fifteen crop pictures at once out of the top-left
// 128 x 112 pixels of a 640-pixel-wide 16-colour image (a PCX, or a PNG in
// the same layout) read into the import buffer, one image pixel per picture
// pixel, and the raw dump of what was cut.
#include "import/imagecut.h"

#include <cstring>
#include <string>
#include <utility>

#include "import/pngimport.h"
#include "pcx/pcx_disp.h"
#include "platform/safewrite.h"
#include "state/cropblocks.h"

uint8_t cutpics[8192];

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

namespace {

static_assert(IMAGE_LINE_BYTES == 320, "the cut takes lines of 320 bytes");

// changed[import-refuses-bad-pcx]: checked before the buffer is touched
// The cut takes whole bytes of 320-byte lines, so only 4 planes of 1 bit
// with 80 bytes a plane line give pictures; anything else is refused
// before the import buffer is touched. Returns why, or null.
const char* template_fault(const char* name)
{
    pcx_workblk* wbp = pcx_open(name, 0);
    if (wbp == nullptr)
        return pcx_error;
    const char* why = nullptr;
    if (!pcx_read_header(wbp)) {
        why = pcx_error != nullptr ? pcx_error : "cannot read the header";
    } else {
        const pcx_hdr& h = wbp->header;
        if (h.nplanes != IMAGE_PLANES || h.bppixel != 1 || h.bppscan != IMAGE_PLANE_BYTES)
            why = "not a 16-colour image 640 pixels wide";
    }
    pcx_close(wbp);
    return why;
}

}  // namespace

const char* read_import_image(const char* name)
{
    static std::string png_fault;
    // changed[png-import]: known by its signature, whatever its name
    if (file_is_png(name)) {
        png_fault = png_to_image_buffer(name);
        return png_fault.empty() ? nullptr : png_fault.c_str();
    }
    const char* why = template_fault(name);
    if (why == nullptr && !pcx_read(name, 18, 0))
        why = pcx_error != nullptr ? pcx_error : "cannot read the file";
    return why;
}

void cut_import_pictures()
{
    for (const template_pic& t : import_template)
        cutinterleved(t.x, t.y, t.width, t.height, cutpics + t.at);
}

void cutpics_to_buffers()
{
    const uint8_t* from = cutpics;
    for (const cropblock& b : picbuffers) {
        std::memcpy(b.data, from, b.size);
        from += b.size;
    }
}

void cutinterleved(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, uint8_t* outpic)
{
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
std::string write_import_dump()
{
    std::string why;
    safe_write_file(IMPORT_DUMP_NAME, cutpics, CROPPICS_BYTES, &why, safewrite_link::replace);
    return why;
}
