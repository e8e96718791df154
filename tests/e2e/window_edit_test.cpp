// The editor in a real window: an X server of its own, the real pointer
// and keyboard driven by xdotool. Paints one pixel of the big picture,
// types the first character of the name, saves, loads another crop, and
// leaves with Escape; the window's title follows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "e2e/xsession.h"
#include "state/cropvalue.h"
#include "support/layouts.h"
#include "support/replay.h"

namespace {

constexpr int CROP_BYTES = 5890;
constexpr int BIGPICTURE_AT = 1024;  // file offset of the big picture
constexpr int BIGPICTURE_W = 112, BIGPICTURE_H = 64;
constexpr int BIGPICTURE_PLANE = BIGPICTURE_W / 8 * BIGPICTURE_H;
constexpr int BIGPICTURE_X = 200, BIGPICTURE_Y = 56;  // where it is shown, at double size
constexpr int CROPNAME_AT = int(CROPRECORD_AT);
constexpr int WAIT_MS = 60000;  // generous: sanitizer builds are slow

// Colour of pixel (x, y) of the big picture in a crop file.
int bigpicture_colour(const std::vector<uint8_t>& file, int x, int y) {
    int c = 0;
    for (int p = 0; p < 4; ++p) {
        const uint8_t b = file[size_t(BIGPICTURE_AT + p * BIGPICTURE_PLANE + y * (BIGPICTURE_W / 8) + x / 8)];
        if (b & (0x80 >> (x % 8)))
            c |= 1 << p;
    }
    return c;
}

void set_bigpicture_colour(std::vector<uint8_t>& file, int x, int y, int colour) {
    for (int p = 0; p < 4; ++p) {
        uint8_t& b = file[size_t(BIGPICTURE_AT + p * BIGPICTURE_PLANE + y * (BIGPICTURE_W / 8) + x / 8)];
        const uint8_t bit = uint8_t(0x80 >> (x % 8));
        b = uint8_t((colour >> p) & 1 ? b | bit : b & ~bit);
    }
}

bool poll_until(const std::function<bool()>& done, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

std::vector<uint8_t> read_if_there(const std::string& path) {
    try {
        return read_file(path);
    } catch (...) {
        return {};
    }
}

int64_t mtime_ns(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return -1;
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

std::string differences(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
    std::ostringstream out;
    if (got.size() != want.size())
        out << "size " << got.size() << " instead of " << want.size() << "; ";
    int shown = 0;
    for (size_t i = 0; i < got.size() && i < want.size(); ++i)
        if (got[i] != want[i] && shown++ < 20)
            out << "offset " << i << ": " << int(got[i]) << " instead of " << int(want[i]) << "; ";
    return out.str();
}

class RealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        xdotool = find_program("xdotool");
        if (find_program("Xvfb").empty() || xdotool.empty())
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        dir = make_temp_dir("e2e");
        crop = dir + "/wheat.crp";
        sample = read_file(sample_crop_path("wheat"));
        ASSERT_EQ(sample.size(), size_t(CROP_BYTES));
        write_file(crop, sample);
        std::filesystem::create_directory(dir + "/sub");
        write_file(dir + "/sub/maize.crp", read_file(sample_crop_path("maize")));
        // X11 and SDL keep some memory to the end; the editor's own leaks
        // are the other tests' business.
        write_file(dir + "/lsan.supp", bytes("leak:libX11\nleak:libxcb\nleak:libSDL2\nleak:libdbus\n"
                                             "leak:libGLX\nleak:libGL\nleak:libEGL\nleak:_dri\nleak:libgallium\n"
                                             "leak:libLLVM\n"));
    }
    void TearDown() override { stop_child(editor); }

    static std::vector<uint8_t> bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

    CommandResult xdo(std::vector<std::string> args, int timeout_ms = 30000) {
        args.insert(args.begin(), xdotool);
        return run_command(args, {"DISPLAY=" + x.display()}, timeout_ms);
    }

    // Where screen pixel (sx, sy) is in the window: the picture sits centred
    // at a whole scale.
    std::vector<std::string> at(int sx, int sy) const {
        const int s = scale;
        return {"mousemove",
                "--sync",
                "--window",
                window,
                std::to_string(offx + sx * s + s / 2),
                std::to_string(offy + sy * s + s / 2)};
    }

    void click(int sx, int sy) {
        std::vector<std::string> args = at(sx, sy);
        args.push_back("click");
        args.push_back("1");
        const CommandResult r = xdo(args);
        ASSERT_EQ(r.status, 0) << r.output;
    }

    void key(const std::string& k) {
        const CommandResult r = xdo({"key", k});
        ASSERT_EQ(r.status, 0) << r.output;
    }

    std::string title() {
        const CommandResult r = xdo({"getwindowname", window});
        return r.output.substr(0, r.output.find('\n'));
    }

    // Waits for the title the editor should show by now; "" when it came,
    // else what was shown.
    std::string title_becomes(const std::string& want) {
        std::string seen;
        if (poll_until([&] { return (seen = title()) == want; }, WAIT_MS))
            return "";
        return "title \"" + seen + "\" instead of \"" + want + "\"";
    }

    // What the editor printed, and whether it is still running.
    std::string editor_log() {
        std::string state = "\nthe editor still runs";
        int status = -1;
        if (editor > 0 && wait_exit(editor, 0, &status)) {
            state = "\nthe editor ended with status " + std::to_string(status);
            editor = -1;
        }
        const std::vector<uint8_t> log = read_if_there(dir + "/editor.log");
        return state + "\neditor output:\n" + std::string(log.begin(), log.end());
    }

    // Writes `content` to DIR/name, starts the editor on it in the X server,
    // finds its window and leaves the title screen (with a key, or a click
    // on Clear); returns once a Save has written the file back unchanged, so
    // the main screen is up and the title's click has cleared nothing.
    void start_editor(const std::string& name, const std::vector<uint8_t>& content, bool byclick = false) {
        const std::string crop_path = dir + "/" + name;
        write_file(crop_path, content);
        editor = spawn({VORNEL_EDITOR_BIN, name}, dir,
                       {"DISPLAY=" + x.display(), "LSAN_OPTIONS=suppressions=" + dir + "/lsan.supp",
                        "XDG_STATE_HOME=" + dir + "/state",
                        // No OpenGL under Xvfb: the software renderer shows the same pixels.
                        "SDL_RENDER_DRIVER=software"},
                       dir + "/editor.log");
        ASSERT_GT(editor, 0);

        // A search that meets a window just going away (an editor run before)
        // fails with BadWindow; another search then no longer sees it.
        CommandResult found;
        for (int attempt = 0; attempt < 5; ++attempt) {
            found = xdo({"search", "--sync", "--onlyvisible", "--name", "^vornel - " + name + "$"}, WAIT_MS);
            if (found.status == 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        ASSERT_EQ(found.status, 0) << found.output << editor_log();
        window = found.output.substr(0, found.output.find('\n'));
        const CommandResult geo = xdo({"getwindowgeometry", window});
        int w = 0, h = 0;
        const size_t g = geo.output.find("Geometry: ");
        ASSERT_NE(g, std::string::npos) << geo.output;
        ASSERT_EQ(std::sscanf(geo.output.c_str() + g, "Geometry: %dx%d", &w, &h), 2) << geo.output;
        scale = std::min(w / 640, h / 480);
        ASSERT_GE(scale, 1) << geo.output;
        EXPECT_EQ(scale, 2) << "the largest whole scale on a 1280x1024 desktop";
        offx = (w - 640 * scale) / 2;
        offy = (h - 480 * scale) / 2;

        // Into the window (keys go where the pointer and focus are), then a key
        // ends the title screen.
        ASSERT_EQ(xdo(at(600, 470)).status, 0);
        xdo({"windowfocus", "--sync", window});
        if (byclick)
            click(504 + 24, 320 + 12);  // where Clear lies on the main screen
        else
            key("x");

        // A save with nothing edited writes the file back as it was: this is
        // also how we know the main screen is up and the crop is read.
        // A click made while the window is brand new is now and then lost on the
        // way through the X server; saving again is harmless, so try a few times.
        const int64_t before = mtime_ns(crop_path);
        bool saved = false;
        for (int attempt = 0; attempt < 5 && !saved; ++attempt) {
            click(560 + 24, 424 + 12);
            saved = poll_until([&] { return mtime_ns(crop_path) != before; }, WAIT_MS / 5);
        }
        ASSERT_TRUE(saved) << "no save" << editor_log();
        ASSERT_TRUE(poll_until([&] { return read_if_there(crop_path) == content; }, WAIT_MS))
            << differences(read_if_there(crop_path), content) << editor_log();
    }

    // The crops whose changes the editor keeps, in its state folder.
    size_t kept() const {
        std::error_code ec;
        size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir + "/state/vornel", ec))
            n += e.path().extension() == ".kept";
        return n;
    }

    std::string xdotool, dir, crop;
    std::vector<uint8_t> sample;
    XServer x;
    pid_t editor = -1;
    std::string window;
    int scale = 1, offx = 0, offy = 0;
};

// The click that leaves the title, over where Clear lies on the main screen,
// only leaves it: the first Save writes back the crop as it was, not a
// cleared one.
TEST_F(RealWindow, TheTitlesClickClearsNothing) {
    ASSERT_TRUE(x.ok()) << x.error();
    ASSERT_NO_FATAL_FAILURE(start_editor("wheat.crp", sample, true));
    EXPECT_EQ(title_becomes("vornel - wheat.crp"), "");
    key("Escape");
    int status = -1;
    EXPECT_TRUE(wait_exit(editor, WAIT_MS, &status)) << editor_log();
    EXPECT_EQ(status, 0);
    editor = -1;
}

TEST_F(RealWindow, PaintAPixelTypeANameCharacterSaveAndLeave) {
    ASSERT_TRUE(x.ok()) << x.error();

    // A pixel of the big picture that is not yet colour 15, and a name
    // character the crop does not start with.
    int px = -1, py = -1;
    for (int y = 0; y < BIGPICTURE_H && px < 0; ++y)
        for (int xx = 0; xx < BIGPICTURE_W; ++xx)
            if (bigpicture_colour(sample, xx, y) != 15 && xx > 10 && y > 10) {
                px = xx;
                py = y;
                break;
            }
    ASSERT_GE(px, 0) << "the sample's big picture is all colour 15";
    const char name_char = sample[CROPNAME_AT] == 'q' ? 'k' : 'q';

    ASSERT_NO_FATAL_FAILURE(start_editor("wheat.crp", sample));
    EXPECT_EQ(title_becomes("vornel - wheat.crp"), "");

    // Point tool and colour 15 are the start-up choices: one click paints
    // one cell of the doubled picture, one pixel of the picture.
    click(BIGPICTURE_X + 2 * px, BIGPICTURE_Y + 2 * py);
    EXPECT_EQ(title_becomes("*vornel - wheat.crp"), "") << "the paint is not saved yet";
    click(248 + 2, 280 + 2);  // the name box
    key(std::string(1, name_char));
    key("Return");
    click(560 + 24, 424 + 12);  // Save

    std::vector<uint8_t> want = sample;
    set_bigpicture_colour(want, px, py, 15);
    want[CROPNAME_AT] = uint8_t(name_char);
    ASSERT_TRUE(poll_until([&] { return read_if_there(crop) == want; }, WAIT_MS))
        << differences(read_if_there(crop), want) << editor_log();
    EXPECT_EQ(title_becomes("vornel - wheat.crp"), "") << "saved";

    // Load another crop by its path: the title names its file.
    click(504 + 24, 424 + 12);
    for (const char* k : {"s", "u", "b", "slash", "m", "a", "i", "z", "e", "period", "c", "r", "p"})
        key(k);
    key("Return");
    EXPECT_EQ(title_becomes("vornel - maize.crp"), "") << editor_log();

    // A name that does not exist: the title names it (a new crop, which
    // Save would create) while the box that says so still shows.
    click(504 + 24, 424 + 12);
    for (const char* k : {"n", "e", "w", "period", "c", "r", "p"})
        key(k);
    key("Return");
    EXPECT_EQ(title_becomes("*vornel - new.crp"), "") << editor_log();
    click(320, 240);  // closes the box

    key("Escape");
    int status = -1;
    ASSERT_TRUE(wait_exit(editor, WAIT_MS, &status)) << "the editor did not end on Escape";
    editor = -1;
    EXPECT_EQ(status, 0) << editor_log();
    EXPECT_EQ(read_file(crop), want) << "nothing is saved on exit";
}

// A fill whose search reads thousands of pixels between two paints must not
// be taken for an editor that waits: the fill and the Save behind it are
// done at once, not after a sleep in every routine the search calls.
TEST_F(RealWindow, LongFillSearchesReachTheSavedFileAtOnce) {
    ASSERT_TRUE(x.ok()) << x.error();
    const struct {
        const char* name;
        layouts::layout big;
    } cases[] = {
        {"serpentine.crp", layouts::serpentine()},
        {"comb.crp", layouts::comb(true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(start_editor(c.name, layouts::crop_with(c.big)));
        click(452, 324);  // the fill tool; colour 15 is the start-up colour
        const std::string path = dir + "/" + c.name;
        std::vector<uint8_t> want = layouts::crop_with(layouts::opened_in(c.big, 15));
        const auto clicked = std::chrono::steady_clock::now();
        click(layouts::BIG_X, layouts::BIG_Y);
        click(560 + 24, 424 + 12);  // Save
        bool filled = poll_until(
            [&] {
                const std::vector<uint8_t> now = read_if_there(path);
                return now.size() == want.size() &&
                       std::equal(now.begin(), now.begin() + layouts::PICTURES_SIZE, want.begin());
            },
            WAIT_MS);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clicked).count();
        ASSERT_TRUE(filled) << "the fill never reached the file" << editor_log();
        EXPECT_LT(ms, 2000) << "from the fill click to the saved file";
        std::printf("%s: fill to saved file in %lld ms\n", c.name, static_cast<long long>(ms));

        key("Escape");
        int status = -1;
        ASSERT_TRUE(wait_exit(editor, WAIT_MS, &status)) << "the editor did not end on Escape";
        editor = -1;
        EXPECT_EQ(status, 0) << editor_log();
    }
}

}  // namespace

namespace {

// The window's close button with unsaved changes asks through the desktop's
// dialog: Cancel stays, Save saves and ends, Don't save ends keeping nothing.
// Without changes the window closes at once.
TEST_F(RealWindow, TheCloseButtonAsksBeforeUnsavedChangesGo) {
    ASSERT_TRUE(x.ok()) << x.error();
    auto close_window = [&] { ASSERT_TRUE(ask_window_to_close(x.display(), window)); };
    auto ended = [&](int want) {
        int status = -1;
        ASSERT_TRUE(wait_exit(editor, WAIT_MS, &status)) << "the editor did not end" << editor_log();
        editor = -1;
        EXPECT_EQ(status, want) << editor_log();
    };
    // The dialog once it is up: its id and size.
    int dw = 0, dh = 0;
    auto dialog = [&] {
        std::string id;
        poll_until([&] { return !(id = find_named_window(x.display(), "vornel", &dw, &dh)).empty(); }, WAIT_MS);
        return id;
    };
    std::vector<uint8_t> toggled = sample;
    toggled[CROPNAME_AT + 62] ^= 0x01;  // replant_status, the first toggle

    // No changes: closed at once.
    ASSERT_NO_FATAL_FAILURE(start_editor("wheat.crp", sample));
    close_window();
    ended(0);

    // A change, and Cancel: the editor stays with it.
    ASSERT_NO_FATAL_FAILURE(start_editor("wheat.crp", sample));
    click(16, 216);
    EXPECT_EQ(title_becomes("*vornel - wheat.crp"), "");
    close_window();
    std::string d = dialog();
    ASSERT_FALSE(d.empty()) << "no dialog" << editor_log();
    xdo({"windowfocus", "--sync", d});
    key("Escape");
    ASSERT_TRUE(poll_until([&] { return find_named_window(x.display(), "vornel", &dw, &dh).empty(); }, WAIT_MS));
    EXPECT_EQ(title_becomes("*vornel - wheat.crp"), "") << "still open, still unsaved";
    EXPECT_EQ(read_file(crop), sample);

    // Save, the dialog's default: saved, and the editor ends. A second on,
    // no write of kept changes is due that would wake the editor anyway:
    // the answer alone must bring it to save.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    close_window();
    d = dialog();
    ASSERT_FALSE(d.empty()) << "no dialog" << editor_log();
    xdo({"windowfocus", "--sync", d});
    key("Return");
    ended(0);
    EXPECT_EQ(read_file(crop), toggled);
    EXPECT_EQ(kept(), 0u);

    // Don't save, the middle button: ends, the file as it was, nothing kept.
    ASSERT_NO_FATAL_FAILURE(start_editor("wheat.crp", toggled));
    click(16, 216);
    EXPECT_EQ(title_becomes("*vornel - wheat.crp"), "");
    close_window();
    d = dialog();
    ASSERT_FALSE(d.empty()) << "no dialog" << editor_log();
    // Three buttons of one width, centred in a row near the bottom.
    const CommandResult r = xdo(
        {"mousemove", "--sync", "--window", d, std::to_string(dw / 2), std::to_string(dh * 73 / 100), "click", "1"});
    ASSERT_EQ(r.status, 0) << r.output;
    ended(0);
    EXPECT_EQ(read_file(crop), toggled);
    EXPECT_EQ(kept(), 0u);
}

// A signal that asks the editor to end finds it waiting for input, the
// pointer still: nothing on the desktop moves that would wake it, yet it
// ends at once with 128 + the signal, its change kept.
TEST_F(RealWindow, ASignalEndsAnEditorThatWaitsForInput) {
    ASSERT_TRUE(x.ok()) << x.error();
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        std::filesystem::remove_all(dir + "/state");
        ASSERT_NO_FATAL_FAILURE(start_editor("wheat.crp", sample));
        click(16, 216);
        EXPECT_EQ(title_becomes("*vornel - wheat.crp"), "");
        ASSERT_TRUE(poll_until([&] { return kept() == 1; }, WAIT_MS)) << editor_log();
        // Kept at once, as the first change is. A second on, no write can
        // be due that would wake the editor: it sleeps until the desktop has
        // something.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ASSERT_EQ(kill(editor, sig), 0);
        // Much less than forever, and far more than it takes.
        int status = -1;
        ASSERT_TRUE(wait_exit(editor, WAIT_MS / 6, &status)) << "the editor did not end" << editor_log();
        editor = -1;
        EXPECT_EQ(status, 128 + sig);
        const std::vector<uint8_t> log = read_if_there(dir + "/editor.log");
        EXPECT_NE(std::string(log.begin(), log.end())
                      .find("vornel: changes to wheat.crp kept; vornel --recover wheat.crp opens them\n"),
                  std::string::npos)
            << editor_log();
        EXPECT_EQ(kept(), 1u) << "the change is kept";
        EXPECT_EQ(read_file(crop), sample) << "nothing is saved";
    }
}

}  // namespace

namespace {

// The "Rye" journey with the real keyboard: Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z
// typed between the letters of a name write nothing into it.
TEST_F(RealWindow, TheUndoKeysTypeNothingIntoTheName) {
    ASSERT_TRUE(x.ok()) << x.error();
    const struct {
        const char* what;
        std::vector<std::string> keys;
    } cases[] = {
        {"Ctrl+Z", {"ctrl+z"}},
        {"Ctrl+Y", {"ctrl+y"}},
        {"both, and Ctrl+Shift+Z", {"ctrl+z", "ctrl+y", "ctrl+shift+z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(start_editor("wheat.crp", sample));
        click(248 + 2, 280 + 2);  // the name box
        for (const char* letter : {"R", "y", "e"}) {
            for (const std::string& k : c.keys)
                key(k);
            key(letter);
        }
        for (const std::string& k : c.keys)
            key(k);
        key("Return");
        click(560 + 24, 424 + 12);  // Save
        std::vector<uint8_t> want = sample;
        std::memcpy(&want[CROPNAME_AT], "Rye", 3);
        ASSERT_TRUE(poll_until([&] { return read_if_there(crop) == want; }, WAIT_MS))
            << differences(read_if_there(crop), want) << editor_log();
        key("Escape");
        int status = -1;
        ASSERT_TRUE(wait_exit(editor, WAIT_MS, &status)) << editor_log();
        editor = -1;
        EXPECT_EQ(status, 0);
    }
}

// The title's "*" comes when a stroke ends, with the pointer held still
// after it (nothing on the desktop moves that would wake the editor), and
// goes when Ctrl+Z brings the crop back to its file.
TEST_F(RealWindow, TheTitlesStarComesAtAStrokesEndAndGoesWithItsUndo) {
    ASSERT_TRUE(x.ok()) << x.error();
    ASSERT_NO_FATAL_FAILURE(start_editor("wheat.crp", sample));
    EXPECT_EQ(title_becomes("vornel - wheat.crp"), "");
    // A stroke across the big picture and a drag of the first bar, each
    // ended with the pointer kept where it is.
    const struct {
        const char* what;
        int x0, y0, x1, y1;
    } strokes[] = {
        {"a stroke", BIGPICTURE_X + 30, BIGPICTURE_Y + 20, BIGPICTURE_X + 120, BIGPICTURE_Y + 60},
        {"a bar drag", 48, 354, 70, 354},
    };
    for (const auto& st : strokes) {
        SCOPED_TRACE(st.what);
        std::vector<std::string> args = at(st.x0, st.y0);
        args.insert(args.end(), {"mousedown", "1"});
        for (int i = 1; i <= 8; ++i) {
            const std::vector<std::string> step = at(st.x0 + (st.x1 - st.x0) * i / 8, st.y0 + (st.y1 - st.y0) * i / 8);
            args.insert(args.end(), step.begin(), step.end());
        }
        args.insert(args.end(), {"mouseup", "1"});
        const CommandResult r = xdo(args);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(title_becomes("*vornel - wheat.crp"), "") << editor_log();
        key("ctrl+z");
        EXPECT_EQ(title_becomes("vornel - wheat.crp"), "") << "undone back to the file" << editor_log();
    }
    key("Escape");
    int status = -1;
    ASSERT_TRUE(wait_exit(editor, WAIT_MS, &status)) << editor_log();
    editor = -1;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(kept(), 0u);
}

}  // namespace

namespace {

// SIGTERM ends every editor on each way of drawing the window this machine
// has, whenever it comes: during start-up, in the title's wait, or just
// after a pointer move, while the frame that shows it is presented (where
// a wake-up taken in with the desktop's events once left the editor asleep
// for good). Each has seconds: far more than it takes, far less than
// forever. Five lanes, each its own X server, run at once.
TEST_F(RealWindow, EverySigtermEndsTheEditorOnEachWayOfDrawing) {
    ASSERT_TRUE(x.ok()) << x.error();
    constexpr int EDITORS = 50, LANES = 5;
    for (const char* way : {"surface", "texture"}) {
        SCOPED_TRACE(way);
        std::vector<std::string> failures(LANES);
        std::vector<std::thread> lanes;
        for (int lane = 0; lane < LANES; ++lane)
            lanes.emplace_back([&, lane] {
                XServer own;
                if (!own.ok()) {
                    failures[size_t(lane)] = own.error();
                    return;
                }
                for (int n = lane; n < EDITORS; n += LANES) {
                    const std::string name = std::string(way) + std::to_string(n) + ".crp";
                    const std::string log = dir + "/" + way + std::to_string(n) + ".log";
                    write_file(dir + "/" + name, sample);
                    const pid_t pid =
                        spawn({VORNEL_EDITOR_BIN, name}, dir,
                              {"DISPLAY=" + own.display(), "LSAN_OPTIONS=suppressions=" + dir + "/lsan.supp",
                               "XDG_STATE_HOME=" + dir + "/state", std::string("VORNEL_PRESENT=") + way,
                               "VORNEL_DEBUG=present"},
                              log);
                    auto said = [&] {
                        const std::vector<uint8_t> b = read_if_there(log);
                        return std::string(b.begin(), b.end());
                    };
                    std::string why;
                    if (!poll_until([&] { return said().find("vornel: window drawn") != std::string::npos; }, WAIT_MS))
                        why = "opened no window";
                    else if ((said().find("drawn by SDL's") != std::string::npos) != (std::strcmp(way, "texture") == 0))
                        why = "drawn the other way";
                    if (why.empty()) {
                        // A third at start-up, the others after a move of the
                        // pointer over the title, 0 to 20 ms after it is made.
                        if (n % 3 != 0) {
                            std::this_thread::sleep_for(std::chrono::milliseconds(300));
                            const std::string to = std::to_string(600 + n % 2 * 40);
                            run_command({xdotool, "mousemove", "--sync", to, "500"}, {"DISPLAY=" + own.display()},
                                        WAIT_MS);
                        }
                        std::this_thread::sleep_for(std::chrono::milliseconds(n * 7 % 21));
                        kill(pid, SIGTERM);
                        int status = -1;
                        if (!wait_exit(pid, WAIT_MS / 6, &status))
                            why = "did not end on SIGTERM";
                        else if (status != 128 + SIGTERM)
                            why = "ended with status " + std::to_string(status);
                    }
                    stop_child(pid);
                    if (!why.empty()) {
                        failures[size_t(lane)] += name + " " + why + ":\n" + said() + "\n";
                        return;
                    }
                    std::filesystem::remove(dir + "/" + name);
                    std::filesystem::remove(log);
                }
            });
        for (std::thread& t : lanes)
            t.join();
        for (const std::string& f : failures)
            EXPECT_EQ(f, "");
    }
}

}  // namespace
