// The PCX reader: header, display parameters, 256-colour palette, and lines
// through the import's run-length decoder. The editor keeps the first 112 decoded lines in
// image_buffer instead of handing them to a display line writer.
#include "pcx/pcx_disp.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "pcx/pcx_decode.h"

uint8_t image_buffer[IMAGE_BUFFER_SIZE];
uint16_t ibuf_offset;
const char* pcx_error;

namespace {

constexpr long PCX_HEADER_SIZE = 128;
constexpr long PCX_EXTPAL_SIZE = 769;  // 0x0C, then 256 RGB entries
constexpr int PCX_EXTPAL_MARK = 0x0C;

// Display parameters by BIOS video mode. Pixels per byte of a plane line
// decide num_bytes and the left-over bits; page_step is the page's offset
// in display memory, high 16 bits. The line writer each mode would take
// (CGA, planar, 256-colour, Hercules) is not part of the editor.
struct vmode_params {
    int16_t vmode;
    uint16_t width_limit;
    uint8_t pixels_per_byte;
    uint16_t page_step;
};

constexpr vmode_params VMODES[] = {
    {4, 320, 4, 0},       {5, 320, 4, 0},       // CGA 320x200, 4 colours
    {6, 640, 8, 0},                             // CGA 640x200, 2 colours
    {13, 640, 8, 0x200},  {14, 640, 8, 0x400},  // planar 200 lines
    {15, 640, 8, 0x800},  {16, 640, 8, 0x800},  // planar 350 lines
    {17, 640, 8, 0},      {18, 640, 8, 0},      // planar 480 lines
    {19, 320, 1, 0},                            // 256 colours
    {255, 720, 8, 0x800},                       // Hercules
};

}  // namespace

int16_t pcx_read_header(pcx_workblk* wbp) {
    uint8_t raw[PCX_HEADER_SIZE];
    if (std::fseek(wbp->fp, 0, SEEK_SET) != 0 || std::fread(raw, sizeof raw, 1, wbp->fp) != 1) {
        pcx_error = "not a PCX file";
        return 0;
    }
    pcx_header_from_bytes(raw, wbp->header);
    if (wbp->header.pcx_id != 0x0A) {
        pcx_error = "not a PCX file";
        return 0;
    }
    if (wbp->header.encoding != 1) {
        pcx_error = "not run-length encoded";
        return 0;
    }
    return 1;
}

int16_t pcx_read_extpal(pcx_workblk* wbp) {
    if (std::fseek(wbp->fp, -PCX_EXTPAL_SIZE, SEEK_END) != 0) {
        pcx_error = "no 256-colour palette";
        return 0;
    }
    int mark = std::fgetc(wbp->fp);
    if (mark == EOF) {
        pcx_error = "no 256-colour palette";
        return 0;
    }
    if (mark != PCX_EXTPAL_MARK)
        return 1;  // keep the header's 16 colours
    auto* pal = static_cast<pcx_pal*>(std::calloc(256, sizeof(pcx_pal)));
    if (pal == nullptr) {
        pcx_error = "out of memory";
        return 0;
    }
    wbp->palettep = pal;
    if (std::fread(pal, sizeof(pcx_pal), 256, wbp->fp) != 256) {
        std::free(pal);
        wbp->palettep = wbp->header.palette;
        pcx_error = "no 256-colour palette";
        return 0;
    }
    wbp->epal_flag = 1;
    return 1;
}

int16_t pcx_read_init(pcx_workblk* wbp, int16_t vmode, int16_t page) {
    if (!pcx_read_header(wbp))
        return 0;
    if (wbp->epal_flag == 1)
        std::free(wbp->palettep);  // a block set up twice must not lose its palette
    wbp->palettep = wbp->header.palette;
    wbp->epal_flag = 0;
    if (vmode == 19 && wbp->header.version == 5 && !pcx_read_extpal(wbp))
        return 0;
    wbp->page_offset = 0;

    const vmode_params* vp = nullptr;
    for (const vmode_params& m : VMODES)
        if (m.vmode == vmode)
            vp = &m;
    if (vp == nullptr) {
        pcx_error = "unsupported display mode";
        return 0;
    }
    // Width in 16 bits as the header gives it: a right edge left of the
    // left edge wraps to a large width, which the limit then cuts.
    uint16_t w = uint16_t(wbp->header.xlr - wbp->header.xul + 1);
    w = std::min(w, vp->width_limit);
    if (vp->pixels_per_byte == 1) {
        wbp->num_bytes = int16_t(w);
        wbp->mask = 0;
    } else {
        const unsigned ppb = vp->pixels_per_byte;
        wbp->num_bytes = int16_t((w + ppb - 1) / ppb);
        const unsigned r = (w % ppb) * (8 / ppb);
        wbp->mask = int16_t(r == 0 ? 0xFF : (0xFF << (8 - r)) & 0xFF);
    }
    const uint16_t page_high = uint16_t(uint16_t(page) * vp->page_step);
    wbp->page_offset = uint32_t(page_high) << 16;
    wbp->pcx_funcp = nullptr;
    return 1;
}

int16_t pcx_read_line(pcx_workblk* wbp, uint8_t* linep, int16_t bpline) {
    // changed[pcx-bounds]: no write past the line
    // The import's own decoder, on the file's bytes one at a time.
    FILE* fp = wbp->fp;
    if (!pcx_unpack_line([fp] { return std::fgetc(fp); }, linep, bpline > 0 ? size_t(bpline) : 0)) {
        pcx_error = "the file ends early";
        return 0;
    }
    return 1;
}

int16_t pcx_read(const char* fname, int16_t vmode, int16_t page) {
    pcx_error = nullptr;
    pcx_workblk* wbp = pcx_open(fname, 0);
    if (wbp == nullptr)
        return 0;
    if (!pcx_read_init(wbp, vmode, page)) {
        const char* why = pcx_error;
        pcx_close(wbp);
        pcx_error = why;
        return 0;
    }
    // changed[pcx-bounds]: no write past the import buffer
    // The header's line length is taken on trust nowhere: 112 lines of it
    // must fit the import buffer, and an empty line would decode forever
    // into nothing.
    const uint32_t len = uint32_t(wbp->header.nplanes) * wbp->header.bppscan;
    if (len == 0 || len * PCX_IMPORT_LINES > IMAGE_BUFFER_SIZE) {
        pcx_close(wbp);
        pcx_error = "unsupported line length";
        return 0;
    }

    int16_t result = 1;
    auto* line = static_cast<uint8_t*>(std::malloc(len));
    if (line == nullptr) {
        pcx_error = "out of memory";
        result = 0;
    } else {
        if (std::fseek(wbp->fp, PCX_HEADER_SIZE, SEEK_SET) != 0) {
            pcx_error = "cannot read the image data";
            result = 0;
        } else {
            ibuf_offset = 0;
            for (int n = 0; n < PCX_IMPORT_LINES; ++n) {
                if (!pcx_read_line(wbp, line, int16_t(len))) {
                    result = 0;
                    break;
                }
                std::memcpy(image_buffer + ibuf_offset, line, len);
                ibuf_offset = uint16_t(ibuf_offset + len);
            }
        }
        std::free(line);
    }

    const char* why = pcx_error;
    if (!pcx_close(wbp))
        result = 0;
    if (why != nullptr)
        pcx_error = why;  // the first failure is the one to tell
    return result;
}
