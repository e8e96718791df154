// The deflate format (RFC 1950 zlib stream around RFC 1951 data), as PNG
// stores its pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Unpacks a zlib stream; stops with an error past max_out bytes. Empty on
// success, else why.
std::string zlib_inflate(const std::vector<uint8_t>& in, size_t max_out, std::vector<uint8_t>& out);
// Packs data into a zlib stream (fixed Huffman codes, matches found by hash).
std::vector<uint8_t> zlib_deflate(const std::vector<uint8_t>& data);
