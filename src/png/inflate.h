// The deflate format (RFC 1950 zlib stream around RFC 1951 data), as PNG
// stores its pixels.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Unpacks a zlib stream; stops with an error past max_out bytes. Empty on
// success, else why.
std::string zlib_inflate(const std::vector<uint8_t>& in, size_t max_out, std::vector<uint8_t>& out);
// Packs data into a zlib stream (fixed Huffman codes, matches found by hash).
std::vector<uint8_t> zlib_deflate(const std::vector<uint8_t>& data);

// The same stream packed as the data comes, holding no more than the 32 KiB
// window and the output not yet taken: a picture taller than memory allows
// is packed a band at a time.
class zlib_deflater {
public:
    zlib_deflater();
    ~zlib_deflater();
    zlib_deflater(const zlib_deflater&) = delete;
    zlib_deflater& operator=(const zlib_deflater&) = delete;
    void add(const uint8_t* data, size_t size);
    // Ends the stream; nothing may be added after.
    void finish();
    // The packed bytes made since the last take.
    std::vector<uint8_t> take();

private:
    struct state;
    std::unique_ptr<state> s_;
};
