// Packing into a zlib stream (RFC 1950 around RFC 1951 data), as PNG stores
// its pixels, as well as zlib packs at its default level.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

// Packs data into one zlib stream.
std::vector<uint8_t> zlib_deflate(const std::vector<uint8_t>& data);

// The same stream packed as the data comes, holding no more than its
// window, one block's symbols and the output not yet taken: a picture taller
// than memory allows is packed a band at a time. The stream does not depend
// on the pieces the data comes in.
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
    // The same, added to the end of out.
    void take_into(std::vector<uint8_t>& out);
    // How many packed bytes wait to be taken.
    size_t pending() const;

private:
    struct state;
    std::unique_ptr<state> s_;
};
