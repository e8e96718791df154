// What the editor tells about the files it is given, end to end: the
// console lines at start-up, our message boxes, and special files that
// must not freeze it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "crop/asuser.h"
#include "crop/replaydir.h"
#include "pcx/pcx_fixture.h"
#include "state/croprecord.h"
#include "support/replay.h"

namespace fs = std::filesystem;

namespace {

const char* START = "key x\n";
const char* AWAY = "move 620 0\n";  // on no control
const char* LOAD = "click 528 436\n";
const char* SAVE = "click 584 436\n";
const char* PCX = "click 300 320\n";
const char* QUIT = "key Esc\n";
// Inside the box, on the buy text: a press that reached it would start
// typing there.
const char* UNDERBOX = "540 210";

class Messages : public ReplayDir {
protected:
    ReplayResult run(const std::string& script, const std::string& crop, bool asuser = false) {
        if (!asuser)
            return run_replay(dir, script, {crop});
        asordinaryuser user;
        EXPECT_TRUE(user.ok());
        return run_replay(dir, script, {crop});
    }
};

int differences(const IndexedImage& a, const IndexedImage& b) {
    int n = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        n += a.pixels[i] != b.pixels[i];
    return n;
}

// A 640 x 480 16-colour image, all colour 0: a good import.
std::vector<uint8_t> blankpcx() { return planar_image(480).pcx(); }

// The click that closes one of our boxes is the box's: closed over the buy
// text, it starts no typing; the screen ends as when closed on nothing.
TEST_F(Messages, TheClosingClickOfOurBoxesChangesNothing) {
    struct boxcase {
        const char* what;
        std::function<void()> prepare;
        std::string crop;
        std::string opens;  // the steps that bring the box up
        bool asuser;
    };
    const boxcase cases[] = {
        {"Load of a missing name", [] {}, "a.crp", std::string(LOAD) + "type missing.crp\nkey Enter\n", false},
        {"Load of a folder", [&] { fs::create_directory(path("adir")); }, "a.crp",
         std::string(LOAD) + "type adir\nkey Enter\n", false},
        // The first click closes the start-up box that names the missing folder.
        {"a failed save", [] {}, "nowhere/a.crp", std::string("click 620 0\n") + SAVE, false},
        {"a failed import", [] {}, "a.crp", std::string(PCX) + "type missing.pcx\nkey Enter\n", false},
        {"an import without dump",
         [&] {
             write_file(path("img.pcx"), blankpcx());
             fs::create_directory(path("eapicout.raw"));
         },
         "a.crp", std::string(PCX) + "type img.pcx\nkey Enter\n", false},
        {"a crop that could not be read",
         [&] {
             write_file(path("wo.crp"), std::vector<uint8_t>(CROPFILE_SIZE, 0x11));
             chmod(path("wo.crp").c_str(), 0200);
         },
         "wo.crp", "", true},
    };
    write_file(path("a.crp"), std::vector<uint8_t>(CROPFILE_SIZE, 0x22));
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        const std::string n = std::to_string(k++);
        for (const char* closeat : {"620 0", UNDERBOX}) {
            const std::string tag = (closeat == UNDERBOX ? "under" : "away") + n;
            fs::remove(path("test.replay"));  // a run as another user writes it anew
            const ReplayResult r = run(std::string(START) + c.opens + AWAY + "snap box" + tag + ".png\n" + "click " +
                                           closeat + "\n" + AWAY + "snap " + tag + ".png\n" + QUIT + QUIT,
                                       c.crop, c.asuser);
            ASSERT_EQ(r.status, 0) << r.output;
        }
        EXPECT_GT(differences(snap("boxaway" + n + ".png"), snap("away" + n + ".png")), 2000) << "the box was shown";
        EXPECT_EQ(differences(snap("away" + n + ".png"), snap("under" + n + ".png")), 0);
    }
    // Without a box the same click starts typing: the place is one where a
    // click that got through would show.
    fs::remove(path("test.replay"));
    ASSERT_EQ(run(std::string(START) + AWAY + "snap plain.png\nclick " + UNDERBOX + "\n" + AWAY + "snap painted.png\n" +
                      QUIT + QUIT,
                  "a.crp")
                  .status,
              0);
    EXPECT_GT(differences(snap("plain.png"), snap("painted.png")), 0);
}

// The console says what the named crop is, after the banner, and a box on
// the screen says it too, for a user who started from the menu.
TEST_F(Messages, StartUpSaysWhatTheCropFileIs) {
    write_file(path("odd.crp"), std::vector<uint8_t>(12345, 1));
    write_file(path("ok.crp"), std::vector<uint8_t>(CROPFILE_SIZE, 1));
    std::vector<uint8_t> png(CROPFILE_SIZE, 0);
    const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::memcpy(png.data(), signature, sizeof signature);
    write_file(path("png.crp"), png);
    fs::create_directory(path("adir"));
    const struct {
        const char* crop;
        const char* says;  // empty: nothing but the banner, and no box
    } cases[] = {
        {"new.crp", "new.crp does not exist: starting a new crop\n"},
        {"nowhere/new.crp",
         "nowhere/new.crp does not exist, nor does its folder: a new blank crop that Save cannot write there\n"},
        {"adir", "adir is a folder, not a crop file: a new blank crop\n"},
        {"odd.crp", "odd.crp is 12345 bytes, not a crop file of 5890 bytes: shown as far as it goes\n"},
        {"png.crp", "png.crp is a PNG image of 5890 bytes, not a crop file: shown as far as it goes\n"},
        {"ok.crp", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.crop);
        const ReplayResult r =
            run(std::string(START) + AWAY + "snap box.png\nclick 620 0\n" + AWAY + "snap closed.png\n" + QUIT, c.crop);
        ASSERT_EQ(r.status, 0) << r.output;
        const size_t banner = r.output.find("the vornel developers\n");
        ASSERT_NE(banner, std::string::npos) << r.output;
        const std::string after = r.output.substr(banner + std::strlen("the vornel developers\n"));
        EXPECT_EQ(after, c.says);
        const int changed = differences(snap("box.png"), snap("closed.png"));
        if (*c.says)
            EXPECT_GT(changed, 2000) << "a box says so";
        else
            EXPECT_EQ(changed, 0) << "a crop file needs no box";
    }
    EXPECT_FALSE(file_exists(path("new.crp"))) << "nothing is saved unasked";
}

// A file that is no crop file (the image made to paint the pictures in, the
// exported JSON, a file of another size) is named at start-up; the first
// Save onto it asks in a box and writes nothing, the second replaces it.
TEST_F(Messages, SaveOntoAFileThatIsNoCropAsksOnceThenReplacesIt) {
    const std::string crp = VORNEL_CRP_BIN;
    write_file(path("wheat.crp"), read_file(sample_crop_path("wheat")));
    ASSERT_EQ(run_program(dir, {crp, "template", "wheat.crp", "template.png"}).status, 0);
    ASSERT_EQ(run_program(dir, {crp, "template", "wheat.crp", "template.pcx"}).status, 0);
    ASSERT_EQ(run_program(dir, {crp, "export", "wheat.crp", "out"}).status, 0);
    write_file(path("big.dat"), std::vector<uint8_t>(1 << 20, 0x42));
    for (const char* name : {"template.png", "template.pcx", "out/crop.json", "big.dat"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> before = read_file(path(name));
        // The first click closes the start-up box that says what the file is.
        const std::string opening = std::string(START) + "click 620 0\n" + SAVE + AWAY + "snap asked.png\n" +
                                    "click 620 0\n" + AWAY + "snap closed.png\n";
        ReplayResult r = run(opening + QUIT, name);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_GT(differences(snap("asked.png"), snap("closed.png")), 2000) << "a box asks";
        EXPECT_EQ(read_file(path(name)), before) << "one Save writes nothing";
        r = run(opening + SAVE + "move 620 470\n" + QUIT, name);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(read_file(path(name)).size(), size_t(CROPFILE_SIZE)) << "the second Save replaces it";
    }
}

// Our boxes take only their own click: a toggle clicked while the Load
// prompt showed is dispatched after the box that the Load brings up (at the
// pointer, which closed the box over that toggle).
TEST_F(Messages, EventsQueuedBeforeABoxAreDispatchedAfterIt) {
    write_file(path("a.crp"), std::vector<uint8_t>(CROPFILE_SIZE, 0x22));
    const char* TOGGLE = "16 216";  // toggle 34
    const auto face = [](const IndexedImage& img) {
        std::vector<uint8_t> px;
        for (int y = 208; y < 224; ++y)
            for (int x = 8; x < 24; ++x)
                px.push_back(img.at(x, y));
        return px;
    };
    // The pointer rests while the main loop takes one queued event per pass
    // (each key is one pass; it only redraws the bars).
    std::string still;
    for (int i = 0; i < 12; ++i)
        still += "key x\n";
    for (const bool queued : {true, false}) {
        SCOPED_TRACE(queued ? "a toggle clicked in the prompt" : "no click in the prompt");
        const ReplayResult r =
            run(std::string(START) + AWAY + "snap before.png\n" + LOAD +
                    (queued ? std::string("click ") + TOGGLE + "\n" : std::string()) + "type missing.crp\nkey Enter\n" +
                    AWAY + "snap box.png\nclick " + TOGGLE + "\n" + still + AWAY + "snap after.png\n" + QUIT,
                "a.crp");
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_GT(differences(snap("box.png"), snap("after.png")), 2000) << "the new-crop box was shown";
        EXPECT_EQ(face(snap("after.png")) != face(snap("before.png")), queued);
    }
}

// A FIFO with no writer as the crop, the Load name or the PCX name is
// refused with a box at once: the editor goes on (a blocked open would
// stop the run on its watchdog, status 3). The FIFO stays a FIFO.
TEST_F(Messages, AFifoNeverFreezesTheEditor) {
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0666), 0);
    write_file(path("a.crp"), std::vector<uint8_t>(CROPFILE_SIZE, 3));
    const struct {
        const char* what;
        std::string crop, steps;
    } cases[] = {
        {"as crop", "fifo", ""},
        {"as Load name", "a.crp", std::string(LOAD) + "type fifo\nkey Enter\n"},
        {"as PCX name", "a.crp", std::string(PCX) + "type fifo\nkey Enter\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ReplayResult r = run(std::string(START) + c.steps + AWAY + "snap box.png\nclick 620 0\n" + AWAY +
                                       "snap closed.png\n" + SAVE + "click 620 0\n" + QUIT,
                                   c.crop);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_GT(differences(snap("box.png"), snap("closed.png")), 2000) << "a box says so";
        EXPECT_TRUE(fs::is_fifo(path("fifo")));
    }
    EXPECT_EQ(read_file(path("a.crp")).size(), size_t(CROPFILE_SIZE));
}

// A 255-character path in the box wraps inside it: the box's text runs over
// many lines, and nothing of it lies outside the box.
TEST_F(Messages, A255CharacterPathStaysInsideTheBox) {
    std::string sub = "d";
    while (sub.size() < 200)
        sub += "/Crops_" + std::to_string(sub.size()) + "-v2.d";
    fs::create_directories(path(sub));
    std::string name = sub + "/";
    while (name.size() < 255)
        name += "w";
    write_file(path(name), std::vector<uint8_t>(CROPFILE_SIZE, 0x11));
    chmod(path(name).c_str(), 0200);
    const ReplayResult r =
        run(std::string(START) + AWAY + "snap box.png\nclick 620 0\n" + AWAY + "snap closed.png\n" + QUIT, name, true);
    ASSERT_EQ(r.status, 0) << r.output;
    // A relative name is said with the folder it was looked for in.
    EXPECT_NE(r.output.find("Could not read " + name + " in " + fs::canonical(dir).string() + ": Permission denied"),
              std::string::npos)
        << r.output;
    const IndexedImage box = snap("box.png"), closed = snap("closed.png");
    int textrows = 0;
    for (int y = 0; y < 480; ++y) {
        bool text = false;
        for (int x = 0; x < 640; ++x) {
            if (box.at(x, y) == closed.at(x, y) || (x >= 600 && y < 24))
                continue;  // the pointer aside
            ASSERT_TRUE(x >= 184 && x < 568 && y >= 128 && y < 256) << x << "," << y;
            text = text || box.at(x, y) == 0;
        }
        textrows += text;
    }
    EXPECT_GE(textrows, 6 * 5) << "the path wraps over several lines";
}

}  // namespace

namespace {

// The game's palette as the build's data file holds it, eight bits a level.
std::array<uint8_t, 48> game_palette_bytes() {
    const std::vector<uint8_t> pal = read_file(std::string(VORNEL_BUILD_DATA_DIR) + "/gralden.pal");
    std::array<uint8_t, 48> out{};
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t v = pal[i] & 0x3F;
        out[i] = uint8_t(v << 2 | v >> 4);
    }
    return out;
}

std::vector<uint8_t> pcx_of(const planar_image& img, const std::array<uint8_t, 48>& palette) {
    pcx_desc d;
    d.palette = palette;
    std::vector<uint8_t> file = pcx_header_bytes(d);
    for (int y = 0; y < img.height; ++y)
        append_rle(file, &img.lines[size_t(y) * planar_image::line_bytes], planar_image::line_bytes);
    return file;
}

}  // namespace

// A 16-colour PCX is read by index; when its palette holds the game's colours
// in another order a box says so after the import, and the pictures are the
// indices' all the same. With the game's own palette no box comes.
TEST_F(Messages, APcxPaletteInAnotherOrderIsToldAfterTheImport) {
    planar_image img(480);
    img.set(0, 0, 1);
    img.set(1, 0, 2);
    const std::array<uint8_t, 48> game = game_palette_bytes();
    std::array<uint8_t, 48> swapped = game;
    for (int k = 0; k < 3; ++k)
        std::swap(swapped[size_t(3 + k)], swapped[size_t(6 + k)]);  // colours 1 and 2 change places
    write_file(path("own.pcx"), pcx_of(img, game));
    write_file(path("swapped.pcx"), pcx_of(img, swapped));
    for (const char* name : {"own.pcx", "swapped.pcx"}) {
        SCOPED_TRACE(name);
        write_file(path("a.crp"), read_file(sample_crop_path("wheat")));
        const ReplayResult r =
            run(std::string(START) + PCX + "type " + name + "\nkey Enter\n" + AWAY +
                    "snap imported.png\nclick 620 0\n" + AWAY + "snap closed.png\n" + SAVE + "move 620 470\n" + QUIT,
                "a.crp");
        ASSERT_EQ(r.status, 0) << r.output;
        const int box = differences(snap("imported.png"), snap("closed.png"));
        if (std::string(name) == "swapped.pcx")
            EXPECT_GT(box, 2000) << "a box says the palette is in another order";
        else
            EXPECT_EQ(box, 0) << "no box";
        const std::vector<uint8_t> saved = read_file(path("a.crp"));
        EXPECT_EQ(saved[0] >> 6, 0b10) << "pixel (0, 0) has index 1: plane 0 set";
        EXPECT_EQ(saved[32] >> 6, 0b01) << "pixel (1, 0) has index 2: plane 1 (from byte 32) set";
    }
}
