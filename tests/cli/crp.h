// Running vornel-crp in a temporary folder, and what its files hold.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "state/cropvalue.h"
#include "support/planar.h"
#include "support/replay.h"

constexpr size_t CROP_BYTES = 5890;
constexpr size_t PICTURE_PART = CROPPICS_BYTES;

class crp : public ::testing::Test {
protected:
    std::string dir = make_temp_dir("crp");

    ~crp() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    ProgramResult vcrp(std::vector<std::string> args) const {
        args.insert(args.begin(), VORNEL_CRP_BIN);
        return run_program(dir, args);
    }

    // Runs a command that must succeed.
    std::string ok(const std::vector<std::string>& args) const {
        const ProgramResult r = vcrp(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return r.out;
    }

    std::vector<uint8_t> random_crop(const std::string& name, unsigned seed) const {
        std::mt19937 rng(seed);
        std::vector<uint8_t> f(CROP_BYTES);
        for (auto& b : f)
            b = uint8_t(rng());
        write_file(path(name), f);
        return f;
    }

    std::vector<uint8_t> bytes(const std::string& name) const { return read_file(path(name)); }
};

// The game's colours as the build's palette file holds them, eight bits each.
inline std::vector<std::array<uint8_t, 3>> game_colours() {
    const std::vector<uint8_t> pal = read_file(std::string(VORNEL_BUILD_DATA_DIR) + "/gralden.pal");
    std::vector<std::array<uint8_t, 3>> c;
    for (int i = 0; i < 16; ++i) {
        std::array<uint8_t, 3> rgb;
        for (int k = 0; k < 3; ++k) {
            const uint8_t v = pal[size_t(3 * i + k)] & 0x3F;
            rgb[size_t(k)] = uint8_t(v << 2 | v >> 4);
        }
        c.push_back(rgb);
    }
    return c;
}

// A binary PPM (P6) as netpbm writes it: width, height and RGB triples.
struct ppm {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

inline ppm parse_ppm(const std::vector<uint8_t>& f) {
    ppm p;
    size_t at = 0;
    auto word = [&] {
        while (at < f.size() && std::isspace(f[at]))
            ++at;
        std::string w;
        while (at < f.size() && !std::isspace(f[at]))
            w += char(f[at++]);
        return w;
    };
    if (word() != "P6")
        throw std::runtime_error("not a binary PPM");
    p.width = std::stoi(word());
    p.height = std::stoi(word());
    if (word() != "255")
        throw std::runtime_error("PPM not of 8-bit levels");
    ++at;
    p.rgb.assign(f.begin() + long(at), f.end());
    return p;
}

inline std::vector<uint8_t> ppm_bytes(int width, int height, const std::vector<uint8_t>& rgb) {
    const std::string head = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::vector<uint8_t> f(head.begin(), head.end());
    f.insert(f.end(), rgb.begin(), rgb.end());
    return f;
}
