// A decoded picture in the import layout, into the import buffer as the
// PCX reader leaves a 640-pixel-wide image, so the same cut follows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "png/png.h"
#include "system/reason.h"

// The colour index of every pixel of the top-left width x height part of
// the image, row by row. By colour, every pixel must show one of the game's
// 16 colours, opaque, whatever the file's palette order; by index, the
// image's own indices are taken, which must be 0-15.
// Empty on success, else why not, naming the first pixel that does not fit.
reason png_colour_indices(const png_decoded& image, int width, int height, std::vector<uint8_t>& out,
                          bool by_index = false);

// At least TEMPLATE_WIDTH x TEMPLATE_HEIGHT pixels, of which only that
// top-left part is used. Empty on success, else why not; the import buffer
// is then unchanged.
reason picture_to_image_buffer(const png_decoded& image, bool by_index);
