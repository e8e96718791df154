// A decoded picture's colour indices, as the import cuts its pictures from
// them.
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

// The indices of the top-left TEMPLATE_WIDTH x TEMPLATE_HEIGHT pixels, of
// an image at least that large. Empty on success, else why not.
reason template_indices(const png_decoded& image, bool by_index, std::vector<uint8_t>& out);
