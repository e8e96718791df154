// A picture file offered to the import, from its bytes: what it is (known
// from its first bytes, whatever its name) and its top rows decoded, PNG,
// PCX, GIF or BMP alike.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "png/png.h"
#include "system/reason.h"

// The largest picture file the import reads; a larger one is refused
// before it is read. The template is 640 x 480: even unpacked, a picture
// for the import is a few MiB (a 24-bit BMP of 1280 x 800 is 2.9 MiB), and
// on the page a stored PNG of 61 MiB kept the one thread busy for 140 ms
// just checking and copying it.
constexpr size_t PICTURE_MAX_FILE = size_t(16) << 20;

struct picture_source {
    std::string kind;       // what the file is, as a refusal names it: "an 8-bit PCX, 256 colours, 640 x 480"
    bool by_index = false;  // the old 16-colour PCX: its indices are the colours, whatever its palette
    png_decoded image;      // indices and palette, or RGBA; image.rows rows from the top
    size_t peak_bytes = 0;  // the most the decoder held at once, the file aside
};

// Detects and decodes; top_rows > 0 asks for that many rows at least where
// the format lets a decoder stop early. Empty on success, else why not
// (out.kind is filled either way when the kind is known).
reason decode_picture(const std::vector<uint8_t>& file, int top_rows, picture_source& out);
