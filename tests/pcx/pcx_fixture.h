// Small PCX files built byte by byte for the tests: a header, run-length
// encoded lines, and a 16-colour planar image to paint pixels into.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/planar.h"

struct pcx_desc {
    uint8_t pcx_id = 0x0A;
    uint8_t version = 5;
    uint8_t encoding = 1;
    uint8_t bppixel = 1;
    uint16_t xul = 0, yul = 0, xlr = 639, ylr = 479;
    uint8_t nplanes = 4;
    uint16_t bppscan = 80;
    std::array<uint8_t, 48> palette{};
};

inline void put16(std::vector<uint8_t>& v, size_t at, uint16_t value) {
    v[at] = uint8_t(value & 0xFF);
    v[at + 1] = uint8_t(value >> 8);
}

inline std::vector<uint8_t> pcx_header_bytes(const pcx_desc& d) {
    std::vector<uint8_t> h(128, 0);
    h[0] = d.pcx_id;
    h[1] = d.version;
    h[2] = d.encoding;
    h[3] = d.bppixel;
    put16(h, 4, d.xul);
    put16(h, 6, d.yul);
    put16(h, 8, d.xlr);
    put16(h, 10, d.ylr);
    for (size_t i = 0; i < 48; ++i)
        h[16 + i] = d.palette[i];
    h[65] = d.nplanes;
    put16(h, 66, d.bppscan);
    return h;
}

// The usual encoding: runs of up to 63, a lone byte of 0xC0 or more as a
// run of one; runs end at the line's end.
inline void append_rle(std::vector<uint8_t>& out, const uint8_t* line, size_t n) {
    for (size_t i = 0; i < n;) {
        size_t run = 1;
        while (i + run < n && run < 63 && line[i + run] == line[i])
            ++run;
        if (run > 1 || line[i] >= 0xC0)
            out.push_back(uint8_t(0xC0 | run));
        out.push_back(line[i]);
        i += run;
    }
}

// A 16-colour image 640 pixels wide: each line plane 0's 80 bytes, then
// planes 1, 2 and 3; bit 7 the leftmost pixel.
struct planar_image {
    static constexpr int line_bytes = int(INTERLEAVED_LINE);
    int height;
    std::vector<uint8_t> lines;

    explicit planar_image(int h) : height(h), lines(size_t(h) * line_bytes, 0) {}

    void set(int x, int y, int colour) { set_interleaved_pixel(lines.data(), x, y, colour); }

    int colour(int x, int y) const { return interleaved_pixel(lines.data(), x, y); }

    std::vector<uint8_t> pcx() const {
        pcx_desc d;
        d.ylr = uint16_t(height - 1);
        std::vector<uint8_t> file = pcx_header_bytes(d);
        for (int y = 0; y < height; ++y)
            append_rle(file, &lines[size_t(y) * line_bytes], line_bytes);
        return file;
    }
};

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/replay.h"

// A test with its own directory for the files it builds.
class pcx_files : public ::testing::Test {
protected:
    std::string dir = make_temp_dir("pcx");

    ~pcx_files() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::string file(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir + "/" + name;
        write_file(path, bytes);
        return path;
    }
};
