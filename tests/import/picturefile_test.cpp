// A picture file is known by its first bytes, whatever its name, and each
// kind goes to its decoder; kinds that are not read are named with why not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/picturefile.h"
#include "import/stbimage.h"

namespace {

using bytes = std::vector<uint8_t>;

bytes of(const std::string& s) { return bytes(s.begin(), s.end()); }

// The smallest GIF: 1 x 1, a two-colour table of red and black, pixel 0.
const bytes RED_GIF =
    of(std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                   ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                   35));

TEST(PictureFile, EachKindIsKnownByItsFirstBytesAndNamed) {
    bytes huge_gif = RED_GIF;
    huge_gif[6] = huge_gif[8] = 0xA0;  // 4000 x 4000 on a 35-byte file
    huge_gif[7] = huge_gif[9] = 0x0F;
    struct seen {
        const char* what;
        bytes file;
        std::string kind, why;  // why empty: decoded
    };
    const seen cases[] = {
        {"a GIF", RED_GIF, "a GIF image, 1 x 1", ""},
        {"a GIF claiming 4000 x 4000", huge_gif, "a GIF image, 4000 x 4000", "more than 1048576 pixels"},
        {"a JPEG", bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}, "a JPEG photo", "save the picture as PNG"},
        {"a TIFF", of(std::string("II*\0\x08\0\0\0", 8)), "a TIFF image", "does not read TIFF"},
        {"a WebP", of(std::string("RIFF\x10\0\0\0WEBPVP8 ", 16)), "a WebP image", "does not read WebP"},
        {"text", of("just some words"), "", "not a picture the import reads (PNG, PCX, GIF or BMP)"},
        {"nothing", bytes{}, "", "not a picture the import reads"},
    };
    for (const seen& c : cases) {
        SCOPED_TRACE(c.what);
        picture_source s;
        const std::string why = decode_picture(c.file, 112, s);
        EXPECT_EQ(s.kind, c.kind);
        if (c.why.empty()) {
            EXPECT_EQ(why, "");
        } else {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
            EXPECT_TRUE(s.image.rgba.empty() && s.image.indices.empty());
        }
    }
    picture_source red;
    ASSERT_EQ(decode_picture(RED_GIF, 112, red), "");
    EXPECT_EQ(red.image.rgba, (bytes{0xFF, 0, 0, 0xFF}));
    EXPECT_FALSE(red.by_index) << "only the 16-colour PCX gives indices";
    EXPECT_GT(red.peak_bytes, 0u) << "stb_image's memory is counted";
    EXPECT_LT(red.peak_bytes, STB_MAX_MEMORY);
}

}  // namespace
