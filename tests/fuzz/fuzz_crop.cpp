// Any file read as a crop and saved again: nothing out of bounds, the saved
// file is always a whole crop, and a crop-sized input saved unchanged comes
// back byte for byte (the bars and toggles change nothing they did not set).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "crop/cropfile.h"
#include "fuzz/fuzzfile.h"
#include "state/croprecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in = fuzz_file("in.crp", data, size);
    const std::string out = std::string(fuzz_dir()) + "/out.crp";
    if (read_crop_definition(in.c_str()) == 0)
        std::abort();
    if (write_crop_definition(out.c_str()) != 1)
        std::abort();
    std::FILE* fp = std::fopen(out.c_str(), "rb");
    if (fp == nullptr)
        std::abort();
    std::vector<uint8_t> saved(CROPFILE_SIZE + 1);
    const size_t got = std::fread(saved.data(), 1, saved.size(), fp);
    std::fclose(fp);
    if (got != CROPFILE_SIZE)
        std::abort();
    if (size == CROPFILE_SIZE && std::memcmp(saved.data(), data, size) != 0)
        std::abort();
    return 0;
}
