#include "cropdata/cropfields.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "the crop record is stored as it lies in memory, little-endian");

const cropfield* find_cropfield(std::string_view name) {
    for (const cropfield& f : CROP_FIELDS)
        if (name == f.name)
            return &f;
    return nullptr;
}

long cropfield_get(const crop& c, const cropfield& f) {
    const auto* at = reinterpret_cast<const unsigned char*>(&c) + f.offset;
    switch (f.kind) {
    // clang-format off
    case fieldkind::s8: { int8_t v; std::memcpy(&v, at, 1); return v; }
    case fieldkind::u8: { uint8_t v; std::memcpy(&v, at, 1); return v; }
    case fieldkind::s16: { int16_t v; std::memcpy(&v, at, 2); return v; }
    case fieldkind::u16: { uint16_t v; std::memcpy(&v, at, 2); return v; }
        // clang-format on
    }
    return 0;
}

void cropfield_set(crop& c, const cropfield& f, long value) {
    auto* at = reinterpret_cast<unsigned char*>(&c) + f.offset;
    switch (f.kind) {
    // clang-format off
    case fieldkind::s8: { int8_t v = int8_t(value); std::memcpy(at, &v, 1); break; }
    case fieldkind::u8: { uint8_t v = uint8_t(value); std::memcpy(at, &v, 1); break; }
    case fieldkind::s16: { int16_t v = int16_t(value); std::memcpy(at, &v, 2); break; }
    case fieldkind::u16: { uint16_t v = uint16_t(value); std::memcpy(at, &v, 2); break; }
        // clang-format on
    }
}

void cropfield_range(fieldkind k, long& lo, long& hi) {
    switch (k) {
    // clang-format off
    case fieldkind::s8: lo = -128; hi = 127; break;
    case fieldkind::u8: lo = 0; hi = 255; break;
    case fieldkind::s16: lo = -32768; hi = 32767; break;
    case fieldkind::u16: lo = 0; hi = 65535; break;
        // clang-format on
    }
}
