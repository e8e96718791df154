// A scratch folder of the fuzz run's own, for readers that take a file name.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

inline const std::string& fuzz_dir() {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/vornel-fuzz-XXXXXX";
        if (mkdtemp(tmpl) == nullptr) std::abort();
        return std::string(tmpl);
    }();
    return dir;
}

// The input as a file of that name in the scratch folder; its path.
inline std::string fuzz_file(const char* name, const uint8_t* data, size_t size) {
    const std::string path = fuzz_dir() + "/" + name;
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr || std::fwrite(data, 1, size, fp) != size || std::fclose(fp) != 0) std::abort();
    return path;
}
