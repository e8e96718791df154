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

// A picture read by its colour indices (the 16-colour PCX) whose palette may
// hold the game's colours in another order, looked at over the top-left
// width x height pixels.
struct palette_order {
    bool other_order = false;   // a used index's palette colour is not the game's colour of that index
    std::string not_by_colour;  // why it cannot be read by colour, naming the first pixel; empty when it can
};
palette_order look_at_palette_order(const png_decoded& image, int width, int height);
