// The import takes a PNG in the template layout too, known by its
// signature: what vornel-crp's template writes comes back as the same
// pictures, and a PNG that does not fit changes nothing and says so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "import/import_model.h"
#include "import/picturefile.h"
#include "png/png.h"

namespace {

namespace fs = std::filesystem;

// The pointer is parked here before every snapshot that is compared, so the arrow is in the same
// place in each and does not count as a difference. A click here also closes a message box.
const std::string PARK = "620 464";

// Each step is one line of the replay script: the click opens the prompt for a name, and Enter
// confirms it. The name is given without a directory because the editor runs in the test's own
// one. The snapshot comes last, so it shows the new pictures or the message box that refused them.
std::string import_steps(const std::string& name, const std::string& snap) {
    return "click 300 320\ntype " + name + "\nkey Enter\nmove " + PARK + "\nsnap " + snap + "\n";
}

// Each test gets a fresh directory with two crop files of different content. The editor loads and
// saves crop.crp, while from.crp is what vornel-crp turns into a template. An import that worked
// therefore leaves the pictures of from.crp in crop.crp, and a refused one leaves the old ones.
class png_import : public ::testing::Test {
protected:
    std::string dir = make_temp_dir("pngimport");
    std::vector<uint8_t> old_crop = std::vector<uint8_t>(5890, 0);
    std::vector<uint8_t> source = std::vector<uint8_t>(5890, 0);

    png_import() {
        // The fixed seed gives the same bytes on every run. One generator fills both files in
        // turn, so the second continues the sequence and differs from the first; with equal
        // contents an import that did nothing would pass.
        std::mt19937 rng(77);
        for (auto& b : old_crop)
            b = uint8_t(rng());
        for (auto& b : source)
            b = uint8_t(rng());
        write_file(path("crop.crp"), old_crop);
        write_file(path("from.crp"), source);
    }
    ~png_import() override {
        // With an error code remove_all reports a failed deletion there instead of throwing, and
        // an exception leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }

    // Runs vornel-crp inside the test's directory, so the arguments can be bare file names. A
    // failed ASSERT returns from this helper only; the test that called it goes on.
    void crp(const std::vector<std::string>& args) const {
        std::vector<std::string> argv = {VORNEL_CRP_BIN};
        argv.insert(argv.end(), args.begin(), args.end());
        const ProgramResult r = run_program(dir, argv);
        ASSERT_EQ(r.status, 0) << r.err;
    }

    // Imports NAME, saves, leaves; returns the saved pictures.
    std::vector<uint8_t> import_and_save(const std::string& steps) {
        // Enter leaves the title screen, the click at 584 436 saves and Esc quits. The save
        // follows the steps even when an import was refused, so crop.crp always shows what the
        // editor held at the end. STEPS must close any message box first, or the box would still
        // be open when the save is clicked.
        const ReplayResult r =
            run_replay(dir, "key Enter\nmove " + PARK + "\n" + steps + "click 584 436\nkey Esc\n", {"crop.crp"});
        EXPECT_EQ(r.status, 0) << r.output;
        std::vector<uint8_t> f = read_file(path("crop.crp"));
        // Only the pictures are compared, so the rest of the crop record is cut off. A file that
        // is too short is filled up with zeros and fails the comparison instead of being read past
        // its end.
        f.resize(PICTURE_BYTES);
        return f;
    }

    std::vector<uint8_t> pictures_of(const std::vector<uint8_t>& crop) const {
        return std::vector<uint8_t>(crop.begin(), crop.begin() + PICTURE_BYTES);
    }
};

TEST_F(png_import, the_template_of_a_crop_imports_as_its_pictures_whatever_the_name) {
    crp({"template", "from.crp", "t.png"});
    fs::copy_file(path("t.png"), path("t.pcx"));  // known by its signature, not its name
    for (const char* name : {"t.png", "t.pcx"}) {
        SCOPED_TRACE(name);
        // The pass before saved the source's pictures into crop.crp. Without the old crop put
        // back, the second name would pass even if its import did nothing.
        write_file(path("crop.crp"), old_crop);
        EXPECT_EQ(import_and_save(import_steps(name, "after.png")), pictures_of(source));
        EXPECT_EQ(read_file(path("eapicout.raw")), pictures_of(source));
    }
}

TEST_F(png_import, a_pcx_template_and_a_true_colour_png_import_the_same) {
    crp({"template", "from.crp", "t.pcx"});
    EXPECT_EQ(import_and_save(import_steps("t.pcx", "a.png")), pictures_of(source));
    // The skip ends the test here, so the PCX half above is checked even where netpbm is missing.
    if (std::system("command -v pngtopnm >/dev/null 2>&1 && command -v pnmtopng >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "netpbm is not installed";
    crp({"template", "from.crp", "t.png"});
    // PNM has no palette, and -force keeps pnmtopng from making a new one. The file thus holds
    // colours and no indices, and the import has to find each index from its colour.
    ASSERT_EQ(std::system(("pngtopnm " + path("t.png") + " | pnmtopng -force > " + path("rgb.png")).c_str()), 0);
    write_file(path("crop.crp"), old_crop);
    EXPECT_EQ(import_and_save(import_steps("rgb.png", "b.png")), pictures_of(source));
}

TEST_F(png_import, a_png_that_does_not_fit_changes_nothing_and_says_so) {
    crp({"template", "from.crp", "t.png"});
    // The good template is decoded for its palette. The images built below use the game's own
    // colours, so each is refused for its one defect and not for a wrong colour.
    const std::vector<uint8_t> good = read_file(path("t.png"));
    png_decoded t;
    ASSERT_EQ(png_decode(good, t), "");

    // One column short of the 128 x 112 that the next image has.
    png_indexed small{127, 112, std::vector<uint8_t>(127 * 112, 1), t.palette};
    png_indexed index16{128, 112, std::vector<uint8_t>(128 * 112, 2), t.palette};
    index16.palette.push_back({1, 2, 3});
    // A single pixel, column 9 of row 5 (5 * 128 + 9 = 649), uses index 16, one past the 0 to 15
    // that the pictures can hold. The colour added above gives that index a palette entry.
    index16.pixels[5 * 128 + 9] = 16;
    struct bad {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    bad cases[] = {
        {"small.png", png_encode(small)},
        {"i16.png", png_encode(index16)},
        {"cut.png", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 3))},
        {"big.png", good},  // padded past the bound below: refused by its size, whole as it is
    };
    // The padding goes to the last case by position, so big.png has to stay at the end of the
    // table.
    cases[std::size(cases) - 1].bytes.resize(PICTURE_MAX_FILE + 1, 0);
    std::string steps;
    for (size_t k = 0; k < std::size(cases); ++k) {
        write_file(path(cases[k].name), cases[k].bytes);
        steps += import_steps(cases[k].name, "box" + std::to_string(k) + ".png");
        steps += "click " + PARK + "\nmove " + PARK + "\n";
    }
    // All four refusals happen in one session with one save at the end, so a change made by any of
    // them and left standing shows here.
    EXPECT_EQ(import_and_save("snap before.png\n" + steps), pictures_of(old_crop));
    EXPECT_FALSE(file_exists(path("eapicout.raw")));
    const IndexedImage before = read_snapshot(path("before.png"));
    for (size_t k = 0; k < std::size(cases); ++k) {
        const IndexedImage box = read_snapshot(path("box" + std::to_string(k) + ".png"));
        size_t changed = 0;
        // The boxes are compared with the screen before the first import, pixel by pixel; the
        // bound of 2000 is far above a stray pixel or two.
        for (size_t i = 0; i < box.pixels.size(); ++i)
            changed += box.pixels[i] != before.pixels[i];
        EXPECT_GT(changed, 2000u) << cases[k].name << ": a message box shows";
    }
}

TEST_F(png_import, pictures_from_a_paint_program_import_by_colour_or_not_at_all) {
    if (std::system("command -v convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    crp({"template", "from.crp", "t.png"});
    const std::string t = path("t.png");
    // ImageMagick orders the palettes of these as it likes; the colours count.
    for (const std::string name : {"t.gif", "t8.pcx", "t.bmp"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(std::system(("convert " + t + " " + path(name)).c_str()), 0);
        write_file(path("crop.crp"), old_crop);
        EXPECT_EQ(import_and_save(import_steps(name, "after.png")), pictures_of(source));
    }
    // One rectangle in a red that is not the game's: refused, nothing changes.
    ASSERT_EQ(
        std::system(("convert " + t + " -fill '#ff0000' -draw 'rectangle 40,2 60,12' " + path("red.png")).c_str()), 0);
    write_file(path("crop.crp"), old_crop);
    // The imports above left a dump. It has to go, or the check that the refused import writes
    // none would fail.
    fs::remove(path("eapicout.raw"));
    // The click after the snapshot closes the box, so that the save that follows reaches the
    // editor.
    EXPECT_EQ(import_and_save("snap before.png\n" + import_steps("red.png", "box.png") + "click " + PARK + "\n"),
              pictures_of(old_crop));
    EXPECT_FALSE(file_exists(path("eapicout.raw")));
    EXPECT_GT(screen_differences(read_snapshot(path("before.png")), read_snapshot(path("box.png")), false), 2000)
        << "a message box shows";
}

}  // namespace
