// Without a desktop the editor says so and ends, instead of running where
// nobody can see it.
#include <gtest/gtest.h>

#include "e2e/xsession.h"
#include "support/replay.h"

namespace {

TEST(NoDisplay, TheEditorSaysSoAndEndsWithStatus1) {
    const std::string dir = make_temp_dir("nodisplay");
    write_file(dir + "/wheat.crp", read_file(sample_crop_path("wheat")));
    const struct {
        const char* drivers;
        const char* says;
    } cases[] = {
        {"x11", "vornel: cannot open the display: "},
        // SDL would fall back to its offscreen driver, which shows nothing.
        {"x11,offscreen", "vornel: cannot open the display: no desktop found"},
    };
    for (const auto& c : cases) {
        const CommandResult r = run_command(
            {VORNEL_EDITOR_BIN, dir + "/wheat.crp"},
            {"DISPLAY=:59999", "WAYLAND_DISPLAY=vornel-no-such-display", std::string("SDL_VIDEODRIVER=") + c.drivers},
            60000);
        EXPECT_EQ(r.status, 1) << c.drivers << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.drivers << "\n" << r.output;
    }
    EXPECT_EQ(read_file(dir + "/wheat.crp"), read_file(sample_crop_path("wheat")));
}

// Where the environment names no desktop, or one that is not there, the
// banner is followed by one line that says what to do, and no library
// speaks up (Wayland's of XDG_RUNTIME_DIR, SDL's of its offscreen driver).
TEST(NoDisplay, OneLineSaysToRunItOnADesktop) {
    const std::string dir = make_temp_dir("nodisplay");
    write_file(dir + "/wheat.crp", read_file(sample_crop_path("wheat")));
    const std::string banner = "vornel " VORNEL_VERSION
                               " - crop definition editor\n"
                               "Copyright (c) 2026 the vornel developers\n";
    const std::string hint = "; run vornel on a desktop (DISPLAY or WAYLAND_DISPLAY names it)\n";
    const struct {
        std::vector<std::string> env;
        std::string why;
    } cases[] = {
        {{"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR="}, "no desktop found"},
        {{"DISPLAY=", "WAYLAND_DISPLAY=wayland-vornel-none", "XDG_RUNTIME_DIR="}, "no desktop found"},
        {{"DISPLAY=:59999", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR="}, "x11 not available"},
        {{"DISPLAY=:59999", "WAYLAND_DISPLAY=wayland-vornel-none", "XDG_RUNTIME_DIR=" + dir},
         "x11,wayland not available"},
    };
    // What the desktop's libraries keep when their start fails is theirs.
    const std::string supp = "leak:libdbus\nleak:libSDL2\nleak:libX11\nleak:libxcb\nleak:libwayland\n";
    write_file(dir + "/lsan.supp", std::vector<uint8_t>(supp.begin(), supp.end()));
    for (const auto& c : cases) {
        std::vector<std::string> env = c.env;
        env.push_back("SDL_VIDEODRIVER=");
        env.push_back("LSAN_OPTIONS=suppressions=" + dir + "/lsan.supp:print_suppressions=0");
        const CommandResult r = run_command({VORNEL_EDITOR_BIN, dir + "/wheat.crp"}, env, 60000);
        EXPECT_EQ(r.status, 1) << c.why;
        EXPECT_EQ(r.output, banner + "vornel: cannot open the display: " + c.why + hint);
    }
}

}  // namespace
