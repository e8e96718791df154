// Without a desktop the editor says so and ends, instead of running where
// nobody can see it.
#include <gtest/gtest.h>

#include "e2e/xsession.h"
#include "support/replay.h"

namespace {

TEST(NoDisplay, TheEditorSaysSoAndEndsWithStatus1)
{
    const std::string dir = make_temp_dir("nodisplay");
    write_file(dir + "/wheat.crp", read_file(sample_crop_path("wheat")));
    const struct {
        const char* drivers;
        const char* says;
    } cases[] = {
        {"x11", "Error cannot open the display: "},
        // SDL would fall back to its offscreen driver, which shows nothing.
        {"x11,offscreen", "Error cannot open the display: no desktop found"},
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

}  // namespace
