// Our PNG reader against libpng on any bytes: both accept or both refuse,
// and what both accept has the same size, palette (with its alpha) and
// pixels. Any disagreement stops the run. (libpng's settings:
// support/libpng_read.h.)

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/pngchunks.h"
#include "png/png.h"
#include "support/libpng_read.h"

namespace {

using libpng_side::libpng_decode;
using libpng_side::libpng_result;

// Our reader's own bounds on size, which libpng has not: no disagreement.
bool beyond_our_bounds(const std::string& why) {
    return why.find("larger than") != std::string::npos || why.find("more than") != std::string::npos ||
           why.find("MiB of pixel data") != std::string::npos;
}

// The size the header claims, or 0. Pictures this large cost libpng (and
// us) so much memory per run that the fuzzer would stall; they are left to
// the reader's own target.
constexpr uint64_t MAX_COMPARED_PIXELS = uint64_t(1) << 22;

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

uint64_t claimed_pixels(const uint8_t* data, size_t size) {
    return size < 24 ? 0 : uint64_t(be32(data + 16)) * be32(data + 20);
}

// True when a chunk before IEND claims more bytes than the file has left.
// libpng takes the memory such a length asks for before it reads, so it is
// not asked: reaching that chunk it must fail, and failing earlier is
// refusing all the same.
bool chunk_past_the_end(const uint8_t* data, size_t size) {
    for (size_t at = 8; at + 8 <= size;) {
        const uint32_t len = be32(data + at);
        if (len > size - at - 8)
            return true;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0)
            return false;
        at += 12 + size_t(len);
    }
    return false;
}

void compare(const uint8_t* data, size_t size) {
    if (claimed_pixels(data, size) > MAX_COMPARED_PIXELS)
        return;
    png_decoded ours;
    const std::string why = png_decode(data, size, ours);
    if (beyond_our_bounds(why))
        return;
    const libpng_result theirs =
        chunk_past_the_end(data, size) ? libpng_result{false, "a chunk past the end", {}} : libpng_decode(data, size);
    if (theirs.ok != why.empty()) {
        std::fprintf(stderr, "acceptance differs: ours \"%s\", libpng %s \"%s\"\n", why.c_str(),
                     theirs.ok ? "accepts" : "refuses", theirs.why.c_str());
        std::abort();
    }
    if (!theirs.ok)
        return;
    const png_decoded& t = theirs.image;
    if (t.width != ours.width || t.height != ours.height || t.indexed != ours.indexed || t.palette != ours.palette ||
        t.palette_alpha != ours.palette_alpha || t.indices != ours.indices || t.rgba != ours.rgba) {
        std::fprintf(stderr, "pixels differ\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    as_given_and_mended(data, size, compare);
    return 0;
}
