// Mending a PNG's chunk checksums, for the fuzz targets: random changes
// rarely keep a checksum right, so without this they would hardly get past it.
#pragma once
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

inline void mend_checksums(std::vector<uint8_t>& png) {
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t len =
            uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3];
        if (len > png.size() - at - 12)
            return;
        const uint32_t crc = uint32_t(crc32(0, &png[at + 4], uInt(len + 4)));
        for (int i = 0; i < 4; ++i)
            png[at + 8 + len + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
        at += 12 + size_t(len);
    }
}

// Runs check on the bytes as they are, then (when that changes them) with
// every checksum mended, to reach the rules past the checksums.
template <class Check>
void as_given_and_mended(const uint8_t* data, size_t size, Check check) {
    check(data, size);
    static std::vector<uint8_t> mended;
    mended.assign(data, data + size);
    mend_checksums(mended);
    if (!std::equal(mended.begin(), mended.end(), data))
        check(mended.data(), mended.size());
}
