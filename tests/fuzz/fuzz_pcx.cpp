// Any file offered to the PCX import: refused with a reason or decoded, and
// the pictures cut from what was decoded; never a read or write out of bounds.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzzfile.h"
#include "import/imagecut.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz_file("image.pcx", data, size);
    if (!read_import_image(path.c_str()).failed()) {
        static uint8_t pictures[4 * 112 * 16];
        cutinterleved(0, 0, 128, 112, pictures);
    }
    return 0;
}
