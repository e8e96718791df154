// An import image read into the import buffer, and the fifteen pictures cut
// out of it at once.
#pragma once
#include <cstdint>
#include <string>

#include "import/picturefile.h"
#include "state/cropvalue.h"
#include "system/reason.h"

extern uint8_t cutpics[8192];

// Where each picture lies in an import image, and where it goes in cutpics
// (which holds the pictures in the order of the crop file's picture part).
struct template_pic {
    const char* name;  // as vornel-crp names its picture files
    int16_t x, y, width, height;
    uint16_t at;
};
extern const template_pic import_template[NUM_CROPPICS];
constexpr int TEMPLATE_WIDTH = 128, TEMPLATE_HEIGHT = 112;  // the part the pictures take
// How an import image lies in image_buffer: each line as 4 plane lines of
// 80 bytes (a 640-pixel image), as the PCX reader leaves them.
constexpr int IMAGE_PLANES = 4;
constexpr int IMAGE_PLANE_BYTES = 80;
constexpr int IMAGE_LINE_BYTES = IMAGE_PLANES * IMAGE_PLANE_BYTES;

// Reads an import image and cuts its fifteen pictures into cutpics: a PNG,
// PCX, GIF or BMP (known by its first bytes, whatever its name), at least
// 128 x 112 pixels. Its colours must be the game's 16; a 16-colour PCX (4
// planes of 1 bit), or any indexed picture when by_index, gives its indices
// 0-15 instead.
// Returns why it cannot be imported, naming what the file is, or nothing;
// cutpics is then unchanged.
// by_colour reads a 16-colour PCX by the colours its palette gives its
// indices, refused where one is no game colour or two used ones are alike.
// note, when given, gets one line when a 16-colour PCX read by index has a
// palette of the game's colours in another order, saying how to take it by
// colour (empty otherwise).
reason read_import_image(const char* name, bool by_index = false, bool by_colour = false, std::string* note = nullptr);
// Reads the picture file name and decodes it (read_regular_file, then
// decode_picture): empty, else why not.
reason read_and_decode_picture(const char* name, int top_rows, picture_source& out);
// What read_import_image reads and decodes with: read_and_decode_picture,
// unless a host that decodes elsewhere (the page, in a worker) sets its own.
using picture_file_decoder = reason (*)(const char* name, int top_rows, picture_source& out);
void set_picture_file_decoder(picture_file_decoder decoder);
// Cuts the fifteen pictures out of image_buffer into cutpics.
void cut_import_pictures();
// Cuts them straight out of the template's colour indices, TEMPLATE_WIDTH
// to a row, into cutpics.
void cut_from_indices(const uint8_t* indices);
// Copies the cut pictures into a crop's picture blocks.
void cutpics_to_crop(crop_definition& c);

// The raw dump of the cut pictures that every import writes in the current
// folder, as the crop file's first bytes would hold them.
constexpr const char* IMPORT_DUMP_NAME = "eapicout.raw";
// Writes it as a crop is saved. Returns why it failed, or an empty text.
reason write_import_dump();
void cutinterleved(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, uint8_t* outpic);
