// Pictures as everyday programs write them (ImageMagick, Pillow, netpbm),
// made at test time from vornel-crp's own template: each kind puts back
// exactly the pictures it shows, by colour; pictures not in the game's
// colours are refused, naming the pixel, with the crop file untouched.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "cli/crp.h"

namespace {

bool runs(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The Python that has Pillow: Debian's, when another comes first on PATH.
std::string pillow_python() {
    for (const char* py : {"python3", "/usr/bin/python3"})
        if (runs(std::string(py) + " -c 'import PIL'"))
            return py;
    return "";
}

class everyday : public crp {
protected:
    std::string samples = std::string(VORNEL_BUILD_DATA_DIR) + "/samples/";
    std::string python = pillow_python();

    void SetUp() override {
        if (!runs("convert -version") || !runs("pngtopnm --version") || python.empty())
            GTEST_SKIP() << "ImageMagick, netpbm or Pillow is missing (scripts/install-deps installs them)";
    }

    // Runs a shell command in the test folder; it must succeed.
    void sh(const std::string& command) const {
        ASSERT_EQ(std::system(("cd " + dir + " && " + command).c_str()), 0) << command;
    }
    void pillow(const std::string& code) const { sh(python + " -c \"from PIL import Image; " + code + "\""); }

    // Puts IMAGE into a copy of the maize sample: the pictures must be
    // those of EXPECTED, all else maize's.
    void puts_back(const std::string& image, const std::string& expected) {
        SCOPED_TRACE(image);
        std::filesystem::copy_file(samples + "maize.crp", path("x.crp"),
                                   std::filesystem::copy_options::overwrite_existing);
        const ProgramResult r = vcrp({"put", "x.crp", image});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<uint8_t> got = bytes("x.crp"), want = bytes(expected),
                                   maize = read_file(samples + "maize.crp");
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + PICTURE_PART, want.begin())) << "the pictures";
        EXPECT_TRUE(std::equal(got.begin() + PICTURE_PART, got.end(), maize.begin() + PICTURE_PART)) << "the rest";
    }

    // vornel-crp put refuses IMAGE saying SAYS, and c.crp keeps every byte.
    void refused(const std::string& image, const std::string& says, const std::vector<std::string>& flags = {}) {
        SCOPED_TRACE(image);
        std::filesystem::copy_file(samples + "maize.crp", path("c.crp"),
                                   std::filesystem::copy_options::overwrite_existing);
        std::vector<std::string> args = {"put", "c.crp", image};
        args.insert(args.end(), flags.begin(), flags.end());
        const ProgramResult r = vcrp(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
        EXPECT_EQ(bytes("c.crp"), read_file(samples + "maize.crp")) << "the crop file is untouched";
    }
};

TEST_F(everyday, every_kind_written_from_the_template_puts_back_its_pictures) {
    std::filesystem::copy_file(samples + "wheat.crp", path("w.crp"));
    ok({"template", "w.crp", "t.png"});
    ok({"template", "w.crp", "t.pcx"});
    struct kind {
        const char* image;
        std::string command;  // writes image from t.png (or t.pcx)
    };
    const kind kinds[] = {
        {"im-indexed.png", "convert t.png -define png:preserve-colormap=false im-indexed.png"},
        {"im-rgb.png", "convert t.png -type TrueColor -define png:color-type=2 im-rgb.png"},
        {"im-interlaced.png", "convert t.png -interlace PNG im-interlaced.png"},
        {"im-8bit.pcx", "convert t.png im-8bit.pcx"},
        {"im-24bit.pcx", "convert t.png -type TrueColor im-24bit.pcx"},
        {"im-32bit.pcx", "convert t.png -type TrueColorAlpha im-32bit.pcx"},
        {"im-resaved.pcx", "convert t.pcx im-resaved.pcx"},
        {"im.gif", "convert t.png im.gif"},
        {"im.bmp", "convert t.png im.bmp"},
        {"im-24bit.bmp", "convert t.png -type TrueColor im-24bit.bmp"},
        {"pil-8bit.pcx", python + " -c \"from PIL import Image; Image.open('t.png').save('pil-8bit.pcx')\""},
        {"pil-24bit.pcx",
         python + " -c \"from PIL import Image; Image.open('t.png').convert('RGB').save('pil-24bit.pcx')\""},
        {"pil.gif", python + " -c \"from PIL import Image; Image.open('t.png').save('pil.gif')\""},
        {"pil.bmp", python + " -c \"from PIL import Image; Image.open('t.png').save('pil.bmp')\""},
        {"pil-rgb.png",
         python + " -c \"from PIL import Image; Image.open('t.png').convert('RGB').save('pil-rgb.png')\""},
        {"np-indexed.png", "pngtopnm t.png | pnmtopng > np-indexed.png"},
        {"np-8bit.pcx", "pngtopnm t.png | ppmtopcx -8bit > np-8bit.pcx"},
        {"np-24bit.pcx", "pngtopnm t.png | ppmtopcx -24bit > np-24bit.pcx"},
        {"np.gif", "pngtopnm t.png | ppmtogif > np.gif"},
        {"np.bmp", "pngtopnm t.png | ppmtobmp > np.bmp"},
    };
    for (const kind& k : kinds) {
        sh(k.command);
        puts_back(k.image, "w.crp");
    }

    // One bit a pixel holds black and white only: a crop of those first.
    pillow("Image.open('t.png').convert('1').save('bw.png')");
    std::filesystem::copy_file(samples + "wheat.crp", path("bw.crp"));
    ok({"put", "bw.crp", "bw.png"});
    ok({"template", "bw.crp", "bwt.png"});
    pillow("Image.open('bwt.png').convert('1').save('pil-1bit.pcx')");
    sh("pngtopnm bwt.png | ppmtopcx > np-1bit.pcx");
    for (const char* image : {"pil-1bit.pcx", "np-1bit.pcx"}) {
        const std::vector<uint8_t> f = bytes(image);
        ASSERT_EQ(f[3] * 16 + f[65], 1 * 16 + 1) << image << " is 1 bit in 1 plane";
        puts_back(image, "bw.crp");
    }
    EXPECT_NE(bytes("bw.crp"), bytes("w.crp")) << "the black and white crop is another";
}

TEST_F(everyday, pictures_off_the_game_colours_are_refused_naming_the_pixel) {
    std::filesystem::copy_file(samples + "wheat.crp", path("w.crp"));
    ok({"template", "w.crp", "t.png"});
    // ImageMagick writes both as indexed PNGs in a palette order of its own.
    sh("convert t.png -fill '#ff0000' -draw 'rectangle 40,2 60,12' red.png");
    sh("convert t.png -modulate 90 dark.png");
    sh("convert t.png -fill '#ff0000' -draw 'rectangle 40,2 60,12' red.pcx");
    sh("convert t.png t.jpg");
    sh("convert t.png -compress RLE rle.bmp");
    // A see-through part: ImageMagick keeps the palette and marks the entry
    // see-through, Pillow the same for colour 0 (the black right of the big
    // picture).
    sh("convert t.png -alpha set -region 20x10+40+20 -alpha transparent +region see-through.png");
    pillow("Image.open('t.png').save('pil-see-through.png', transparency=0)");
    refused("red.png", "an indexed PNG, 640 x 480: pixel (40, 2) has colour #ff0000, which is not one of the 16");
    refused("red.pcx", " PCX (colours and transparency), 640 x 480: pixel (40, 2) has colour #ff0000");
    refused("dark.png", "pixel (0, 0) has colour #");
    refused("t.jpg", "a JPEG photo: ");
    refused("t.jpg", "save the picture as PNG in the 16 colours");
    refused("rle.bmp", "a BMP image, 640 x 480: it is run-length compressed");
    refused("see-through.png", "an indexed PNG, 640 x 480: pixel (40, 20) has colour #9adbff00, which is not one");
    refused("pil-see-through.png", "an indexed PNG, 640 x 480: pixel (112, 16) has colour #00000000, which is not");
    // True colour with see-through pixels of a game colour: alpha 0 in RGBA,
    // and an RGB picture whose transparency names the sky's colour (its
    // first pixel is sky).
    pillow(
        "im = Image.open('t.png').convert('RGBA'); px = im.load(); r, g, b, a = px[40, 20]; "
        "px[40, 20] = (r, g, b, 0); im.save('rgba-see-through.png')");
    pillow(
        "im = Image.open('t.png').convert('RGB'); "
        "im.save('rgb-see-through.png', transparency=im.getpixel((40, 20)))");
    refused("rgba-see-through.png", "an RGBA PNG, 640 x 480: pixel (40, 20) has colour #9adbff00, which is not one");
    refused("rgb-see-through.png", "an RGB PNG, 640 x 480: pixel (0, 0) has colour #9adbff00, which is not one");

    // --by-index takes a palette's indices as they are, and only those.
    sh("convert t.png -type TrueColor -define png:color-type=2 rgb.png");
    refused("rgb.png", "an RGB PNG, 640 x 480: it has no colour indices", {"--by-index"});
    std::filesystem::copy_file(samples + "maize.crp", path("x.crp"));
    ok({"put", "--by-index", "x.crp", "t.png"});
    const std::vector<uint8_t> got = bytes("x.crp"), wheat = bytes("w.crp");
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + PICTURE_PART, wheat.begin()))
        << "the template's indices are the game's";
}

TEST_F(everyday, import_reads_exported_pictures_by_colour_or_by_index) {
    std::filesystem::copy_file(samples + "wheat.crp", path("w.crp"));
    ok({"export", "w.crp", "out"});
    // The same indices under the palette turned around: by colour the big
    // picture changes, by index it is the one exported.
    pillow(
        "im = Image.open('out/big.png'); p = im.getpalette()[:48]; "
        "im.putpalette([c for i in range(15, -1, -1) for c in p[3 * i:3 * i + 3]]); im.save('out/big.png')");
    ok({"import", "out", "by-colour.crp"});
    ok({"import", "--by-index", "out", "by-index.crp"});
    EXPECT_EQ(bytes("by-index.crp"), bytes("w.crp"));
    const std::vector<uint8_t> c = bytes("by-colour.crp"), w = bytes("w.crp");
    EXPECT_FALSE(std::equal(c.begin() + 1024, c.begin() + 4608, w.begin() + 1024)) << "the big picture by colour";
    EXPECT_TRUE(std::equal(c.begin() + 4608, c.end(), w.begin() + 4608)) << "all else as exported";
}

}  // namespace
