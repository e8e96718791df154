// A decoded picture file as bytes and back, for a decoder that runs
// elsewhere (the page decodes in a worker of its own): what decode_picture
// found, the fault included.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "import/picturefile.h"

// Keeps only the top left width x height pixels of a picture at least that
// large: all the cut reads of it (the rows below and the columns right of it
// would only be carried across for nothing). Its sides stay as they were
// but for the width, which becomes the rows' new stride.
void picture_keep_top_left(picture_source& source, int width, int height);

std::vector<uint8_t> picture_to_wire(const std::string& fault, const picture_source& source);
// False, with out and fault untouched, when the bytes are not a whole
// picture as picture_to_wire writes it.
bool picture_from_wire(const uint8_t* bytes, size_t size, std::string& fault, picture_source& out);
