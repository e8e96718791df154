// Our inflate against zlib on any bytes: both accept or both refuse, and
// what both accept unpacks to the same bytes. zlib runs with a 32 KiB
// window and the whole output at once, as our reader works.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "png/inflate.h"

namespace {

constexpr size_t MAX_OUT = size_t(1) << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> theirs(MAX_OUT);
    z_stream z{};
    if (inflateInit2(&z, 15) != Z_OK)
        std::abort();
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size);
    z.next_out = theirs.data();
    z.avail_out = uInt(theirs.size());
    const int rc = inflate(&z, Z_FINISH);
    const bool zlib_ok = rc == Z_STREAM_END;
    const size_t zlib_out = z.total_out;
    const size_t zlib_used = z.total_in;
    const std::string zlib_msg = z.msg != nullptr ? z.msg : "";
    inflateEnd(&z);

    // Ours through its sink, the way the PNG reader takes it.
    static std::vector<uint8_t> ours;
    ours.clear();
    inflate_result res;
    const std::string why = zlib_inflate_stream(
        data, size, MAX_OUT,
        [&](const uint8_t* p, size_t n) {
            ours.insert(ours.end(), p, p + n);
            return true;
        },
        &res);
    if (zlib_ok != why.empty()) {
        std::fprintf(stderr, "acceptance differs: ours \"%s\", zlib %d (%s)\n", why.c_str(), rc, zlib_msg.c_str());
        std::abort();
    }
    if (zlib_ok && (ours.size() != zlib_out || !std::equal(ours.begin(), ours.end(), theirs.begin()) ||
                    res.used_in != zlib_used || res.total_out != ours.size())) {
        std::fprintf(stderr, "output differs\n");
        std::abort();
    }
    return 0;
}
