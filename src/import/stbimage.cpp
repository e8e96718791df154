// stb_image, built here once with only its GIF and BMP readers, its memory
// counted so that a forged file cannot take more than STB_MAX_MEMORY.
#include "import/stbimage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// stb_image's allocations, each with its size in front so that realloc and
// free can count; one decode at a time, as the import runs.
struct stb_memory {
    size_t now = 0, peak = 0;
};
stb_memory stb_mem;

constexpr size_t SIZE_HEAD = 16;  // keeps the block aligned for any type

void* counted_malloc(size_t n) {
    if (n > STB_MAX_MEMORY - std::min(stb_mem.now, STB_MAX_MEMORY))
        return nullptr;
    auto* p = static_cast<uint8_t*>(std::malloc(n + SIZE_HEAD));
    if (p == nullptr)
        return nullptr;
    std::memcpy(p, &n, sizeof n);
    stb_mem.now += n;
    stb_mem.peak = std::max(stb_mem.peak, stb_mem.now);
    return p + SIZE_HEAD;
}

size_t size_of(void* block) {
    size_t n;
    std::memcpy(&n, static_cast<uint8_t*>(block) - SIZE_HEAD, sizeof n);
    return n;
}

void counted_free(void* block) {
    if (block == nullptr)
        return;
    stb_mem.now -= size_of(block);
    std::free(static_cast<uint8_t*>(block) - SIZE_HEAD);
}

void* counted_realloc(void* block, size_t n) {
    if (block == nullptr)
        return counted_malloc(n);
    void* grown = counted_malloc(n);
    if (grown != nullptr) {
        std::memcpy(grown, block, std::min(n, size_of(block)));
        counted_free(block);
    }
    return grown;
}

}  // namespace

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_GIF
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 8192
#define STBI_MALLOC(n) counted_malloc(n)
#define STBI_REALLOC(p, n) counted_realloc(p, n)
#define STBI_FREE(p) counted_free(p)
#include <stb_image.h>

namespace {

uint32_t le(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// The sides the header gives, or false when it is too short to say.
bool header_sides(const uint8_t* file, size_t size, int64_t& w, int64_t& h) {
    if (gif_signature(file, size) && size >= 10) {
        w = le(file + 6, 2);
        h = le(file + 8, 2);
        return true;
    }
    if (bmp_signature(file, size) && size >= 26) {
        const uint32_t dib = le(file + 14, 4);
        if (dib == 12) {  // the oldest header has 16-bit sides
            w = le(file + 18, 2);
            h = le(file + 20, 2);
        } else {
            w = int32_t(le(file + 18, 4));
            h = int32_t(le(file + 22, 4));
        }
        if (h < 0)
            h = -h;  // rows stored top first
        return true;
    }
    return false;
}

}  // namespace

bool gif_signature(const uint8_t* file, size_t size) {
    return size >= 6 && (std::memcmp(file, "GIF87a", 6) == 0 || std::memcmp(file, "GIF89a", 6) == 0);
}

bool bmp_signature(const uint8_t* file, size_t size) { return size >= 2 && file[0] == 'B' && file[1] == 'M'; }

std::string stb_kind(const uint8_t* file, size_t size) {
    const std::string what = gif_signature(file, size) ? "a GIF image" : "a BMP image";
    int64_t w = 0, h = 0;
    if (!header_sides(file, size, w, h))
        return what;
    return what + ", " + std::to_string(w) + " x " + std::to_string(h);
}

reason stb_decode(const uint8_t* file, size_t size, stb_picture& out) {
    out = stb_picture{};
    int64_t w = 0, h = 0;
    if (!header_sides(file, size, w, h))
        return "the file ends early";
    if (uint64_t(w) * uint64_t(h) > STB_MAX_PIXELS)
        return "more than " + std::to_string(STB_MAX_PIXELS) + " pixels, more than the import reads";
    if (size > size_t(INT32_MAX))
        return "the file is too large";
    stb_mem = stb_memory{};
    int width = 0, height = 0, channels = 0;
    uint8_t* pixels = stbi_load_from_memory(file, int(size), &width, &height, &channels, 4);
    out.peak_bytes = stb_mem.peak;
    if (pixels == nullptr) {
        const std::string why = stbi_failure_reason() != nullptr ? stbi_failure_reason() : "";
        if (why == "outofmem")
            return "it would take more than " + std::to_string(STB_MAX_MEMORY >> 20) + " MiB to read";
        if (why == "BMP RLE")
            return "it is run-length compressed, which the import does not read; save it uncompressed or as PNG";
        return "the file is damaged or of a kind not read (" + why + ")";
    }
    out.width = width;
    out.height = height;
    out.rgba.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
    stbi_image_free(pixels);
    return "";
}
