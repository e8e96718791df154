// Telling a crop file from the other files a user may name by mistake: the
// images the crop's pictures come from, and the JSON that vornel-crp exports.
#include "cropdata/filekind.h"

#include <cstring>

#include "state/croprecord.h"

namespace {

bool ispng(const uint8_t* p, size_t n) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return n >= sizeof sig && std::memcmp(p, sig, sizeof sig) == 0;
}

// The fixed bytes of a PCX header: maker, version, encoding, bits per pixel,
// the reserved byte and the plane count. A crop's first picture rarely
// starts with all six.
bool ispcx(const uint8_t* p, size_t n) {
    if (n < 128 || p[0] != 0x0A)
        return false;
    const uint8_t version = p[1], bits = p[3], planes = p[65];
    return (version == 0 || (version >= 2 && version <= 5)) && p[2] <= 1 &&
           (bits == 1 || bits == 2 || bits == 4 || bits == 8) && p[64] == 0 && planes >= 1 && planes <= 4;
}

// Text without control characters that starts as a JSON object or list.
bool isjson(const uint8_t* p, size_t n) {
    size_t i = 0;
    while (i < n && (p[i] == ' ' || p[i] == '\t' || p[i] == '\n' || p[i] == '\r'))
        ++i;
    if (i == n || (p[i] != '{' && p[i] != '['))
        return false;
    for (; i < n; ++i)
        if (p[i] < 0x20 && p[i] != '\t' && p[i] != '\n' && p[i] != '\r')
            return false;
    return true;
}

}  // namespace

std::string foreign_file_kind(const uint8_t* head, size_t headsize, long long filesize) {
    const std::string size = std::to_string(filesize) + " bytes";
    if (ispng(head, headsize))
        return "a PNG image of " + size;
    if (ispcx(head, headsize))
        return "a PCX image of " + size;
    if (isjson(head, headsize))
        return "a JSON file of " + size;
    return filesize == CROPFILE_SIZE ? std::string() : size;
}
