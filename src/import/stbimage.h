// GIF and BMP pictures through stb_image (Debian's libstb-dev, header only,
// so the web page builds it too): the first frame, as 8-bit RGBA.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "system/reason.h"

// More pixels than this (1280 x 800 fits) are refused from the
// header, before stb_image allocates for them, so that no file makes the
// page's single thread stall; the import template is 640 x 480.
constexpr uint64_t STB_MAX_PIXELS = uint64_t(1) << 20;
// What stb_image may hold at once while it decodes; past it, it fails.
constexpr size_t STB_MAX_MEMORY = size_t(96) << 20;

bool gif_signature(const uint8_t* file, size_t size);
bool bmp_signature(const uint8_t* file, size_t size);
// "a GIF image, 640 x 480", from the header. Call when a signature holds.
std::string stb_kind(const uint8_t* file, size_t size);

struct stb_picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width x height x 4
    size_t peak_bytes = 0;      // the most stb_image held at once
};
// Empty on success, else why not; out is then empty but for peak_bytes.
reason stb_decode(const uint8_t* file, size_t size, stb_picture& out);
