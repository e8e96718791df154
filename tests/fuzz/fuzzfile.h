// A scratch folder of the fuzz run's own, for readers that take a file name;
// removed when the run ends.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline const char* fuzz_dir() {
    // Plain storage: it must outlive the static destructors, for the exit handler.
    static char dir[] = "/tmp/vornel-fuzz-XXXXXX";
    static const bool made = [] {
        if (mkdtemp(dir) == nullptr)
            std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
        return true;
    }();
    (void)made;
    return dir;
}

// The input as a file of that name in the scratch folder; its path.
inline std::string fuzz_file(const char* name, const uint8_t* data, size_t size) {
    const std::string path = std::string(fuzz_dir()) + "/" + name;
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr || std::fwrite(data, 1, size, fp) != size || std::fclose(fp) != 0)
        std::abort();
    return path;
}
