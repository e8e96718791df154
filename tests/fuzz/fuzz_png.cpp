// Any bytes as a PNG: a picture whose pixels fill its size, or a reason and
// nothing decoded; the top rows alone never cost more than a few MB.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "fuzz/pngchunks.h"
#include "png/png.h"

namespace {

void decode(const uint8_t* data, size_t size) {
    png_decoded whole;
    const std::string why = png_decode(data, size, whole);
    if (why.empty()) {
        const size_t pixels = size_t(whole.width) * size_t(whole.height);
        if (whole.rows != whole.height)
            std::abort();
        if ((whole.indexed ? whole.indices.size() : whole.rgba.size() / 4) != pixels)
            std::abort();
        if (whole.indexed == whole.palette.empty())
            std::abort();
    } else if (whole.width != 0 || !whole.rgba.empty() || !whole.indices.empty()) {
        std::abort();
    }

    // The import's way: the top 112 rows only, within the bound.
    png_decoded top;
    png_decode_stats stats;
    const std::string top_why = png_decode(data, size, top, 112, &stats);
    if (stats.peak_bytes > size + (size_t(8) << 20))
        std::abort();
    if (why.empty()) {
        // Whatever the whole image decodes to, its top rows are the same.
        if (!top_why.empty() || top.rows != std::min(whole.height, 112))
            std::abort();
        const size_t n = size_t(top.rows) * size_t(top.width) * (top.indexed ? 1 : 4);
        const std::vector<uint8_t>& a = top.indexed ? top.indices : top.rgba;
        const std::vector<uint8_t>& b = whole.indexed ? whole.indices : whole.rgba;
        if (a.size() != n || !std::equal(a.begin(), a.end(), b.begin()))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    as_given_and_mended(data, size, decode);
    return 0;
}
