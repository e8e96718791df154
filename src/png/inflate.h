// The deflate format (RFC 1950 zlib stream around RFC 1951 data), as PNG
// stores its pixels.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "system/reason.h"

// Takes the unpacked bytes piece by piece, in order; false stops the
// unpacking there (what follows is then neither unpacked nor checked).
using inflate_sink = std::function<bool(const uint8_t* bytes, size_t size)>;

struct inflate_result {
    size_t used_in = 0;     // bytes of the input the stream took, checksum included
    size_t total_out = 0;   // bytes unpacked
    size_t peak_bytes = 0;  // the most this held at once for its own use
    bool stopped = false;   // the sink asked to stop
};

// Unpacks a zlib stream as zlib does with a 32 KiB window: every code
// complete (but a lone one-bit one), no distance before the start, the
// checksum right. Refuses more than max_out bytes. Bytes after the stream's
// checksum are left alone (result->used_in says where it ended). Empty on
// success, else why.
reason zlib_inflate_stream(const uint8_t* in, size_t size, size_t max_out, const inflate_sink& sink,
                           inflate_result* result = nullptr);
// The same, into one vector.
reason zlib_inflate(const std::vector<uint8_t>& in, size_t max_out, std::vector<uint8_t>& out);
