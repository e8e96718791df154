// The crop as a value: where its blocks lie in the file, and the two
// conversions, including a short file's.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "state/cropvalue.h"

namespace {

// The one place that states the crop file's layout in numbers.
TEST(CropLayout, TheConstantsAreTheFilesOffsets) {
    const struct {
        const char* what;
        size_t constant, file;
    } cases[] = {
        {"growth phases", GROWPHASES_AT, 0},
        {"big picture", BIGPICTURE_AT, 1024},
        {"field pictures", FIELDPICTURE_AT, 4608},
        {"harvest and seed", HARVESTANDSEED_AT, 5120},
        {"picture bytes", CROPPICS_BYTES, 5376},
        {"record", CROPRECORD_AT, 5376},
        {"texts", CROPTEXTS_AT, 5504},
        {"text bytes in the file", CROPTEXT_FILE_BYTES, 386},
        {"text bytes in memory", CROPTEXT_BYTES, 388},
        {"file", size_t(CROPFILE_SIZE), 5890},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.constant, c.file) << c.what;
}

crop_definition random_crop(unsigned seed) {
    std::mt19937 rng(seed);
    crop_definition c;
    auto* b = reinterpret_cast<uint8_t*>(&c);
    for (size_t i = 0; i < sizeof c; ++i)
        b[i] = uint8_t(rng());
    return c;
}

std::vector<uint8_t> file_of(const crop_definition& c) {
    std::vector<uint8_t> f(CROPFILE_SIZE);
    crop_to_file(c, f.data());
    return f;
}

// Each part of the value lands where the file keeps it, and comes back.
TEST(CropValue, EachPartGoesToItsPlaceInTheFileAndBack) {
    crop_definition c = random_crop(1);
    c.growphasespics[0] = 0x11;
    c.bigpicture[0] = 0x22;
    c.fieldpicture[511] = 0x33;
    c.harvestandseed[255] = 0x44;
    c.record.pest_resistance = 200;
    c.texts[0] = 'B';
    c.texts[385] = 7;
    const std::vector<uint8_t> f = file_of(c);
    EXPECT_EQ(f[GROWPHASES_AT], 0x11);
    EXPECT_EQ(f[BIGPICTURE_AT], 0x22);
    EXPECT_EQ(f[HARVESTANDSEED_AT - 1], 0x33);
    EXPECT_EQ(f[CROPPICS_BYTES - 1], 0x44);
    EXPECT_EQ(f[CROPRECORD_AT + offsetof(crop, pest_resistance)], 200);
    EXPECT_EQ(f[CROPTEXTS_AT], 'B');
    EXPECT_EQ(f[size_t(CROPFILE_SIZE) - 1], 7);

    const crop_definition back = crop_from_file(f.data(), f.size());
    EXPECT_EQ(file_of(back), f);
    // The two text bytes the file does not hold read as 0.
    EXPECT_EQ(back.texts[386], 0);
    EXPECT_EQ(back.texts[387], 0);
}

// A short file fills each block as far as it goes: into a crop that held
// something the rest stays, into a new value it is 0; a long one's rest
// is ignored.
TEST(CropValue, AShortFileReadsAsFarAsItGoes) {
    const std::vector<uint8_t> full = file_of(random_crop(2));
    for (size_t length : {size_t(0), size_t(1), BIGPICTURE_AT - 1, CROPRECORD_AT, CROPRECORD_AT + 1, CROPTEXTS_AT,
                          size_t(CROPFILE_SIZE) - 1, size_t(CROPFILE_SIZE), size_t(CROPFILE_SIZE) + 5}) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> in(full);
        in.resize(length, 0x5A);  // a long file's excess must be ignored
        const size_t read = std::min(length, size_t(CROPFILE_SIZE));

        crop_definition held;
        std::memset(&held, 0xAA, sizeof held);
        crop_from_file(held, in.data(), in.size());
        const auto* h = reinterpret_cast<const uint8_t*>(&held);
        for (size_t i = 0; i < sizeof held; ++i)
            ASSERT_EQ(h[i], i < read ? full[i] : 0xAA) << "byte " << i;

        const crop_definition fresh = crop_from_file(in.data(), in.size());
        const auto* z = reinterpret_cast<const uint8_t*>(&fresh);
        for (size_t i = 0; i < sizeof fresh; ++i)
            ASSERT_EQ(z[i], i < read ? full[i] : 0) << "byte " << i;
    }
}

}  // namespace
