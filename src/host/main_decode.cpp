// The page's picture decoder, run in a worker of its own so that a large
// picture file never holds up the page: the import's own decode_picture,
// its findings handed back as bytes (import/picturewire.h). Its worker's
// side is host/web/decoderjs.js.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "import/imagecut.h"
#include "import/picturefile.h"
#include "import/picturewire.h"

extern "C" {

// Decodes the n bytes at file (which it frees) down to top_rows rows at
// least, keeping what the import's cut reads; returns the findings (malloc'd, *out_size bytes; the caller frees
// them), or null when memory ran out.
EMSCRIPTEN_KEEPALIVE uint8_t* vornel_decode(uint8_t* file, size_t n, int top_rows, size_t* out_size) {
    std::vector<uint8_t> bytes(file, file + n);
    std::free(file);
    picture_source source;
    const std::string fault = decode_picture(bytes, top_rows, source);
    bytes = {};
    if (fault.empty())
        picture_keep_top_left(source, TEMPLATE_WIDTH, TEMPLATE_HEIGHT);
    const std::vector<uint8_t> wire = picture_to_wire(fault, source);
    auto* out = static_cast<uint8_t*>(std::malloc(wire.size()));
    if (!out)
        return nullptr;
    std::memcpy(out, wire.data(), wire.size());
    *out_size = wire.size();
    return out;
}

}  // extern "C"
