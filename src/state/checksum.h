// A 64-bit sum of bytes (FNV-1a): the identity of a crop file's content and
// the check of a file of kept changes. Not a guard against forgery, only
// against damage: a byte changed or missing changes it.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint64_t CHECKSUM_START = 1469598103934665603ull;

constexpr uint64_t checksum_add(uint64_t sum, const void* data, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        sum ^= p[i];
        sum *= 1099511628211ull;
    }
    return sum;
}

inline uint64_t checksum_of(const void* data, size_t size) { return checksum_add(CHECKSUM_START, data, size); }
