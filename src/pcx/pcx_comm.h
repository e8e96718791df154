// PCX file header, palette entries and the reader's work block.
#pragma once
#include <cstdint>
#include <cstdio>

#pragma pack(push, 1)
struct pcx_pal {
    uint8_t red, green, blue;
};

struct pcx_hdr {
    uint8_t pcx_id;
    uint8_t version;
    uint8_t encoding;
    uint8_t bppixel;
    uint16_t xul, yul, xlr, ylr;
    uint16_t horz_res, vert_res;
    pcx_pal palette[16];
    uint8_t reserved;
    uint8_t nplanes;
    uint16_t bppscan;
    uint16_t palette_type;
    uint16_t scrn_width;
    uint16_t scrn_height;
    uint8_t filler[54];
};
#pragma pack(pop)
static_assert(sizeof(pcx_hdr) == 128);

struct pcx_workblk;
using pcx_linefunc = int16_t (*)(pcx_workblk* wbp, uint8_t* linep, int16_t line_number);

struct pcx_workblk {
    FILE* fp;
    pcx_hdr header;
    pcx_pal* palettep;
    int16_t epal_flag;
    int16_t num_bytes;
    int16_t mask;
    uint32_t page_offset;
    pcx_linefunc pcx_funcp;  // display line writer; the editor's reader never calls it
};

pcx_workblk* pcx_open(const char* fname, int16_t wrt_flag);
int16_t pcx_close(pcx_workblk* wbp);
