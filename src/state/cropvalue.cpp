// A crop definition to and from the file's bytes.
#include "state/cropvalue.h"

#include <cstring>
#include <type_traits>

// The value lies in memory as the file lies on disk, so its first
// CROPFILE_SIZE bytes are the file.
static_assert(std::is_standard_layout_v<crop_definition> && std::is_trivially_copyable_v<crop_definition>);

void crop_to_file(const crop_definition& c, uint8_t* out) { std::memcpy(out, &c, size_t(CROPFILE_SIZE)); }

void crop_from_file(crop_definition& c, const uint8_t* in, size_t size) {
    std::memcpy(&c, in, size < size_t(CROPFILE_SIZE) ? size : size_t(CROPFILE_SIZE));
}

crop_definition crop_from_file(const uint8_t* in, size_t size) {
    crop_definition c{};
    crop_from_file(c, in, size);
    return c;
}
