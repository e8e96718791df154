// A PNG in the import layout, decoded into the import buffer as the PCX
// reader leaves a 640-pixel-wide image, so the same cut follows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "png/png.h"

// True when the named regular file starts with the PNG signature.
bool file_is_png(const char* name);

// The colour index of every pixel of the top-left width x height part of
// the image, row by row. An indexed image whose colours used are all the
// game's gives those colours' indices, any other indexed image its own
// indices, which must be 0-15; a true-colour one must use exactly the
// game's colours, opaque.
// Empty on success, else why not, naming the first pixel that does not fit.
std::string png_colour_indices(const png_decoded& image, int width, int height, std::vector<uint8_t>& out);

// At least TEMPLATE_WIDTH x TEMPLATE_HEIGHT pixels, of which only that
// top-left part is used. Empty on success, else why not; the import buffer
// is then unchanged.
std::string png_to_image_buffer(const char* name);
