#include "pcx/pcx_write.h"

#include <cstring>

namespace {

constexpr int PLANES = 4;
constexpr int MAX_RUN = 63;  // a count byte holds 0xC0 | 1-63

void put_run(std::vector<uint8_t>& out, uint8_t value, int count) {
    // A lone byte goes out as it is unless it looks like a count byte.
    if (count > 1 || (value & 0xC0) == 0xC0)
        out.push_back(uint8_t(0xC0 | count));
    out.push_back(value);
}

}  // namespace

std::vector<uint8_t> pcx_encode16(const uint8_t* indices, int width, int height, const pcx_pal (&palette)[16]) {
    pcx_hdr h;
    std::memset(&h, 0, sizeof h);
    h.pcx_id = 10;
    h.version = 5;
    h.encoding = 1;
    h.bppixel = 1;
    h.xlr = uint16_t(width - 1);
    h.ylr = uint16_t(height - 1);
    h.horz_res = uint16_t(width);
    h.vert_res = uint16_t(height);
    std::memcpy(h.palette, palette, sizeof h.palette);
    h.nplanes = PLANES;
    h.bppscan = uint16_t(width / 8);
    h.palette_type = 1;
    std::vector<uint8_t> out(reinterpret_cast<const uint8_t*>(&h), reinterpret_cast<const uint8_t*>(&h) + sizeof h);

    const int rowbytes = width / 8;
    std::vector<uint8_t> plane(static_cast<size_t>(rowbytes));
    for (int y = 0; y < height; ++y)
        for (int p = 0; p < PLANES; ++p) {
            for (int b = 0; b < rowbytes; ++b) {
                uint8_t v = 0;
                for (int i = 0; i < 8; ++i)
                    if (indices[size_t(y) * size_t(width) + size_t(8 * b + i)] >> p & 1)
                        v = uint8_t(v | 0x80 >> i);
                plane[size_t(b)] = v;
            }
            // Runs stay inside one plane line, as every reader expects.
            for (int b = 0; b < rowbytes;) {
                int n = 1;
                while (b + n < rowbytes && n < MAX_RUN && plane[size_t(b + n)] == plane[size_t(b)])
                    ++n;
                put_run(out, plane[size_t(b)], n);
                b += n;
            }
        }
    return out;
}
