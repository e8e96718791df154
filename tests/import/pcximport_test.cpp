// The PCX import, end to end: the editor runs under vornel-replay, the PCX
// control is clicked, a name typed and confirmed; then the screen, the dump
// file and the crop file written by a Save show what arrived.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "import/import_model.h"
#include "state/croprecord.h"

namespace {

namespace fs = std::filesystem;

const std::string PARK = "620 464";  // on no control and no picture

// Steps that import NAME and take a snapshot once the editor waits again.
std::string import_steps(const std::string& name, const std::string& snap) {
    return "click 300 320\ntype " + name + "\nkey Enter\nmove " + PARK + "\nsnap " + snap + "\n";
}

// Closes the message box and takes a snapshot of the screen it leaves.
std::string close_box_steps(const std::string& snap) {
    return "click " + PARK + "\nmove " + PARK + "\nsnap " + snap + "\n";
}

// A crop file whose pictures are a pattern no import gives by chance.
std::vector<uint8_t> pattern_crop() {
    std::vector<uint8_t> f(CROPFILE_SIZE, 0);
    for (size_t i = 0; i < PICTURE_BYTES; ++i)
        f[i] = uint8_t(i * 37 + 11);
    return f;
}

// The template with colour 0 in the fifteen pictures but for a few marker
// pixels, and the colours 1 to 15 everywhere no picture takes.
planar_image marker_image() {
    planar_image img(480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (!in_a_picture(x, y))
                img.set(x, y, 1 + (3 * x + y) % 15);
    struct marker {
        int x, y, colour;
    };
    for (const marker& m : {marker{0, 0, 5}, marker{16, 0, 1}, marker{0, 16, 2}, marker{111, 79, 3}, marker{48, 80, 4},
                            marker{16, 96, 6}})
        img.set(m.x, m.y, m.colour);
    return img;
}

class pcx_import : public ::testing::Test {
protected:
    std::string dir = make_temp_dir("pcximport");
    std::vector<uint8_t> old_crop = pattern_crop();

    pcx_import() { write_file(path("crop.crp"), old_crop); }

    ~pcx_import() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    // Leaves the title screen, snapshots the editing screen as before.png,
    // runs STEPS, then saves and quits.
    void run(const std::string& steps) {
        const std::string script =
            "key Enter\nmove " + PARK + "\nsnap before.png\n" + steps + "click 584 436\nkey Esc\n";
        const ReplayResult r = run_replay(dir, script, {"crop.crp"});
        ASSERT_EQ(r.status, 0) << r.output;
    }

    IndexedImage snap(const std::string& name) const { return read_snapshot(path(name)); }

    std::vector<uint8_t> saved_pictures() const {
        std::vector<uint8_t> f = read_file(path("crop.crp"));
        f.resize(PICTURE_BYTES);
        return f;
    }

    std::vector<uint8_t> old_pictures() const {
        return std::vector<uint8_t>(old_crop.begin(), old_crop.begin() + PICTURE_BYTES);
    }
};

TEST_F(pcx_import, the_fifteen_pictures_come_from_their_rectangles_and_nowhere_else) {
    const planar_image img = marker_image();
    write_file(path("img.pcx"), img.pcx());
    run(import_steps("img.pcx", "after.png"));

    const IndexedImage before = snap("before.png"), after = snap("after.png");
    EXPECT_EQ(pictures_shown_wrong(after, img), "");
    EXPECT_EQ(after.at(160, 224), 5) << "image (0, 0) is growth phase 0's first pixel";
    EXPECT_EQ(after.at(200, 224), 1) << "image (16, 0): growth phase 1 (0, 0)";
    EXPECT_EQ(after.at(200, 56), 2) << "image (0, 16): big picture (0, 0)";
    EXPECT_EQ(after.at(423, 183), 3) << "image (111, 79): big picture (111, 63)";
    EXPECT_EQ(after.at(104, 120), 4) << "image (48, 80): field 3 (0, 0)";
    EXPECT_EQ(after.at(512, 144), 6) << "image (16, 96): seed (0, 0)";
    EXPECT_EQ(screen_differences(before, after, true), 0) << "only the pictures change";

    std::vector<uint8_t> want = expected_pictures(img);
    EXPECT_EQ(saved_pictures(), want);
    EXPECT_EQ(read_file(path("eapicout.raw")), want) << "the dump is the crop file's pictures";
}

TEST_F(pcx_import, an_image_written_by_ppmtopcx_gives_the_pictures_drawn) {
    if (std::system("command -v ppmtopcx >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ppmtopcx (netpbm) is not installed";

    // 16 distinct colours; every pixel of the image one of them, by a
    // fixed pseudo-random sequence.
    uint8_t rgb[16][3];
    for (int k = 0; k < 16; ++k) {
        rgb[k][0] = uint8_t(k * 16 + 3);
        rgb[k][1] = uint8_t(255 - k * 13);
        rgb[k][2] = uint8_t((k * 97) % 256);
    }
    std::vector<int> drawn(640 * 480);
    uint32_t seed = 12345;
    for (int& c : drawn) {
        seed = seed * 1103515245u + 12345u;
        c = int((seed >> 16) % 16);
    }
    std::string ppm = "P6\n640 480\n255\n";
    for (int c : drawn)
        ppm.append(reinterpret_cast<const char*>(rgb[c]), 3);
    write_file(path("drawn.ppm"), std::vector<uint8_t>(ppm.begin(), ppm.end()));
    ASSERT_EQ(std::system(("ppmtopcx '" + path("drawn.ppm") + "' > '" + path("drawn.pcx") + "' 2>/dev/null").c_str()),
              0);

    // ppmtopcx orders its palette as it likes: the import takes indices,
    // so the pictures must hold the index it gave each colour.
    const std::vector<uint8_t> pcx = read_file(path("drawn.pcx"));
    ASSERT_GE(pcx.size(), 128u);
    ASSERT_EQ(pcx[3], 1) << "1 bit per pixel";
    ASSERT_EQ(pcx[65], 4) << "4 planes";
    ASSERT_EQ(pcx[66] | pcx[67] << 8, 80) << "80 bytes a plane line";
    int index_of[16];
    for (int k = 0; k < 16; ++k) {
        index_of[k] = -1;
        for (int i = 0; i < 16; ++i)
            if (std::memcmp(&pcx[16 + 3 * i], rgb[k], 3) == 0)
                index_of[k] = i;
        ASSERT_GE(index_of[k], 0) << "colour " << k << " is in the header's palette";
    }
    planar_image img(112);
    for (int y = 0; y < 112; ++y)
        for (int x = 0; x < 640; ++x)
            img.set(x, y, index_of[drawn[size_t(y) * 640 + x]]);

    run(import_steps("drawn.pcx", "after.png"));
    EXPECT_EQ(pictures_shown_wrong(snap("after.png"), img), "");
    EXPECT_EQ(saved_pictures(), expected_pictures(img));
}

TEST_F(pcx_import, a_cancelled_prompt_changes_nothing) {
    write_file(path("img.pcx"), marker_image().pcx());
    const std::vector<uint8_t> old_dump = {'o', 'l', 'd'};
    write_file(path("eapicout.raw"), old_dump);
    run("click 300 320\ntype img.pcx\nkey Esc\nmove " + PARK + "\nsnap after.png\n");

    EXPECT_EQ(screen_differences(snap("before.png"), snap("after.png"), false), 0);
    EXPECT_EQ(read_file(path("eapicout.raw")), old_dump);
    EXPECT_EQ(saved_pictures(), old_pictures());
}

TEST_F(pcx_import, an_image_that_cannot_be_imported_leaves_the_pictures_and_says_so) {
    const planar_image img = marker_image();
    const std::vector<uint8_t> whole = img.pcx();

    std::vector<uint8_t> ends_early = pcx_header_bytes(pcx_desc{});  // inside line 50
    for (int y = 0; y < 50; ++y)
        append_rle(ends_early, &img.lines[size_t(y) * 320], 320);
    append_rle(ends_early, &img.lines[50 * 320], 160);

    pcx_desc vga;  // 256 colours: one plane of 8 bits
    vga.bppixel = 8;
    vga.nplanes = 1;
    vga.bppscan = 640;
    std::vector<uint8_t> vga_file = pcx_header_bytes(vga);
    vga_file.resize(vga_file.size() + 112 * 640, 0x05);

    pcx_desc four_colours;  // 2 planes of 1 bit, 80 bytes each
    four_colours.nplanes = 2;
    std::vector<uint8_t> four_file = pcx_header_bytes(four_colours);
    four_file.resize(four_file.size() + 112 * 160, 0x05);

    pcx_desc narrow;  // 4 planes of 1 bit, 120 pixels: narrower than the template
    narrow.xlr = 119;
    narrow.bppscan = 16;
    std::vector<uint8_t> narrow_file = pcx_header_bytes(narrow);
    narrow_file.resize(narrow_file.size() + 112 * 64, 0x05);

    std::vector<uint8_t> not_rle = whole;
    not_rle[2] = 0;

    struct bad {
        const char* name;
        std::vector<uint8_t> bytes;  // none: no such file
    };
    const bad cases[] = {
        {"missing.pcx", {}},       {"junk.pcx", std::vector<uint8_t>(4000, 0x55)},
        {"short.pcx", ends_early}, {"plain.pcx", not_rle},
        {"vga.pcx", vga_file},     {"four.pcx", four_file},
        {"thin.pcx", narrow_file},
    };
    std::string steps;
    for (size_t k = 0; k < std::size(cases); ++k) {
        if (!cases[k].bytes.empty())
            write_file(path(cases[k].name), cases[k].bytes);
        steps += import_steps(cases[k].name, "box" + std::to_string(k) + ".png");
        steps += close_box_steps("closed" + std::to_string(k) + ".png");
    }
    run(steps);

    const IndexedImage before = snap("before.png");
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].name);
        EXPECT_GT(screen_differences(before, snap("box" + std::to_string(k) + ".png"), false), 2000)
            << "a message box is shown";
        EXPECT_EQ(screen_differences(before, snap("closed" + std::to_string(k) + ".png"), false), 0)
            << "the box is gone and the pictures are the old ones";
    }

    EXPECT_FALSE(file_exists(path("eapicout.raw")));
    EXPECT_EQ(saved_pictures(), old_pictures());
}

TEST_F(pcx_import, a_dump_that_cannot_be_written_still_imports_and_says_so) {
    const planar_image img = marker_image();
    write_file(path("img.pcx"), img.pcx());
    fs::create_directory(path("eapicout.raw"));  // no file can be made by that name
    run(import_steps("img.pcx", "box.png") + close_box_steps("closed.png"));

    const IndexedImage before = snap("before.png"), closed = snap("closed.png");
    EXPECT_GT(screen_differences(before, snap("box.png"), false), 2000) << "a message box";
    EXPECT_EQ(pictures_shown_wrong(closed, img), "");
    EXPECT_EQ(screen_differences(before, closed, true), 0);
    EXPECT_EQ(saved_pictures(), expected_pictures(img));
    EXPECT_TRUE(fs::is_directory(path("eapicout.raw")));
}

// The dump is written as a crop is saved: a link of its name is replaced,
// so the import cannot overwrite the file the link names.
TEST_F(pcx_import, a_link_named_like_the_dump_leaves_its_target_untouched) {
    const planar_image img = marker_image();
    write_file(path("img.pcx"), img.pcx());
    const std::vector<uint8_t> precious(777, 0x42);
    write_file(path("precious.txt"), precious);
    fs::create_symlink("precious.txt", path("eapicout.raw"));
    run(import_steps("img.pcx", "imported.png"));

    EXPECT_EQ(read_file(path("precious.txt")), precious);
    EXPECT_FALSE(fs::is_symlink(path("eapicout.raw")));
    EXPECT_EQ(read_file(path("eapicout.raw")), expected_pictures(img));
    EXPECT_EQ(saved_pictures(), expected_pictures(img));
}

}  // namespace
