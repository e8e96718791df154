// The crop file's blocks in file order.
#include "state/cropblocks.h"

#include <cstring>

const cropblock picbuffers[NUM_PICBUFFERS] = {
    {growphasespics, sizeof growphasespics},
    {bigpicture, sizeof bigpicture},
    {fieldpicture, sizeof fieldpicture},
    {harvestandseed, sizeof harvestandseed},
};

const cropblock cropblocks[NUM_CROPBLOCKS] = {
    picbuffers[0],
    picbuffers[1],
    picbuffers[2],
    picbuffers[3],
    {reinterpret_cast<uint8_t*>(&workcropdata), sizeof workcropdata},
    {worktextdata, 386},
};

void crop_file_bytes(uint8_t* out) {
    for (const auto& b : cropblocks) {
        std::memcpy(out, b.data, b.size);
        out += b.size;
    }
}

void crop_file_from_bytes(const uint8_t* in, size_t size) {
    for (const auto& b : cropblocks) {
        size_t n = size < b.size ? size : b.size;
        std::memcpy(b.data, in, n);
        in += n;
        size -= n;
    }
}
