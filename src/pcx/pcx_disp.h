// Reading a PCX image: the first 112 scan lines into the import buffer.
#pragma once
#include <cstdint>
#include "pcx/pcx_comm.h"

constexpr int IMAGE_BUFFER_SIZE = 36000;
constexpr int PCX_IMPORT_LINES = 112;

extern uint8_t image_buffer[IMAGE_BUFFER_SIZE];
extern uint16_t ibuf_offset;

// Why the last read (or header check) failed, in a few words a user can
// read ("not a PCX file", "the file ends early", ...); null after success.
extern const char* pcx_error;

int16_t pcx_read(const char* fname, int16_t vmode, int16_t page);
int16_t pcx_read_init(pcx_workblk* wbp, int16_t vmode, int16_t page);
int16_t pcx_read_header(pcx_workblk* wbp);
int16_t pcx_read_extpal(pcx_workblk* wbp);
int16_t pcx_read_line(pcx_workblk* wbp, uint8_t* linep, int16_t bpline);
