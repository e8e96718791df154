// The editor's run in-process: what it leaves behind when it ends, by
// Escape or because the host stops it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "machine/mousedrv.h"
#include "shellscreen.h"
#include "state/globals.h"
#include "support/replay.h"

namespace {

class Run : public ShellScreen {
protected:
    std::string crop = sample_crop_path("wheat");
    void SetUp() override {
        ShellScreen::SetUp();
        host_install(nullptr);
        call(0x10, 0x0003);  // started from the text screen
        exitstatus = 0;
        currentcolor = 15;
        host_install(&host);
    }
    int run() {
        char name[] = "vornel";
        char* argv[] = {name, crop.data(), nullptr};
        testing::internal::CaptureStdout();
        const int status = vornel_main(2, argv);
        testing::internal::GetCapturedStdout();
        return status;
    }
    void expect_machine_put_back() {
        EXPECT_EQ(call(0x10, 0x0F00).al(), 0x03) << "the starting mode is restored";
        EXPECT_FALSE(mousedrv_has_handler());
        EXPECT_TRUE(irq_enabled());
        EXPECT_EQ(mouseinstalled, 0);
        EXPECT_EQ(mouselock, 0);
    }
};

// The key that leaves the title is taken there: the main loop starts with
// the next one (a digit on the title picks no colour, Escape ends nothing).
TEST_F(Run, AKeyOnTheTitleOnlyLeavesIt) {
    const struct {
        std::vector<uint16_t> keys;
        uint8_t color;
    } cases[] = {
        {{'7', 0x011B}, 15},
        {{'0', '9', 0x011B}, 9},
        {{0x011B, '3', 0x011B}, 3},
    };
    for (const auto& c : cases) {
        exitstatus = 0;
        currentcolor = 15;
        kbd_clear();
        for (uint16_t k : c.keys)
            ASSERT_TRUE(kbd_push(k));
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(currentcolor, c.color);
        EXPECT_EQ(kbd_waiting(), 0);
        expect_machine_put_back();
    }
}

TEST_F(Run, TheHostEndingTheRunGivesItsStatusAndPutsTheMachineBack) {
    // Stopped on the title, in the main loop, and inside the file-name
    // prompt (where the cursor is hidden).
    const struct {
        const char* what;
        std::vector<uint16_t> keys;
        bool loadclick;
    } cases[] = {
        {"on the title", {}, false},
        {"in the main loop", {'x'}, false},
        {"in the prompt", {'x'}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exitstatus = 0;
        kbd_clear();
        for (uint16_t k : c.keys)
            ASSERT_TRUE(kbd_push(k));
        long seen = 0;
        bool clicked = false;
        int lockatend = -1;
        host.windows = 0;
        host.on_window = [&] {
            // The click comes well after the key has left the title.
            if (c.loadclick && !clicked && kbd_waiting() != 0)
                seen = 0;
            if (c.loadclick && !clicked && mousedrv_has_handler() && kbd_waiting() == 0 && ++seen > 50) {
                mousedrv_move_to(528, 436);  // Load
                mousedrv_button(MOUSE_LEFT, true);
                mousedrv_button(MOUSE_LEFT, false);
                clicked = true;
                seen = 0;
                return;
            }
            if (++seen > 2000) {
                if (lockatend < 0)  // the first stop; shutdown may see more
                    lockatend = mouselock;
                throw host_quit{7};
            }
        };
        EXPECT_EQ(run(), 7);
        EXPECT_EQ(lockatend, c.loadclick ? 1 : 0) << "the cursor is hidden in the prompt";
        expect_machine_put_back();
    }
    host.on_window = nullptr;
}

// Start-up asks only for the data that this build's display reads: the
// palette file only with display 3, of each screen only the chunks of the
// mode's lines (35 for 350 lines, 48 for 480). The data files sit in the
// current folder alone, so nothing else can stand in for a missing one.
TEST_F(Run, EachDisplayNeedsOnlyTheDataItReads) {
    namespace fs = std::filesystem;
    const struct {
        int8_t display;
        bool palette;
        long screen_bytes;
        int status;
        std::string error;
    } cases[] = {
        {5, false, 153600, 0, ""},
        {1, false, 112000, 0, ""},
        {3, true, 153600, 0, ""},
        {3, false, 153600, 1, "vornel: cannot read data file gralden.pal: not found in the current folder\n"},
        {3, true, 112000, 1, "vornel: cannot read data file title.int: too short: 112000 of 153600 bytes\n"},
        {1, false, 108800, 1, "vornel: cannot read data file title.int: too short: 108800 of 112000 bytes\n"},
    };
    const int8_t built_display = display;
    const fs::path old_cwd = fs::current_path();
    for (const auto& c : cases) {
        SCOPED_TRACE("display " + std::to_string(c.display) + (c.palette ? " with" : " without") +
                     " the palette, screens of " + std::to_string(c.screen_bytes) + " bytes");
        const fs::path dir = make_temp_dir("display");
        for (const char* f : {"tiles.til", "egafont.fnt", "title.int", "mainscrn.int"})
            fs::copy_file(fs::path(VORNEL_BUILD_DATA_DIR) / f, dir / f);
        if (c.palette)
            fs::copy_file(fs::path(VORNEL_BUILD_DATA_DIR) / "gralden.pal", dir / "gralden.pal");
        for (const char* f : {"title.int", "mainscrn.int"})
            fs::resize_file(dir / f, uintmax_t(c.screen_bytes));
        fs::current_path(dir);
        ::setenv("VORNEL_DATA_DIR", "", 1);

        display = c.display;
        exitstatus = 0;
        kbd_clear();
        ASSERT_TRUE(kbd_push('x'));     // leaves the title
        ASSERT_TRUE(kbd_push(0x011B));  // ends the main loop
        char name[] = "vornel";
        char* argv[] = {name, crop.data(), nullptr};
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = vornel_main(2, argv);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        display = built_display;
        ::unsetenv("VORNEL_DATA_DIR");
        fs::current_path(old_cwd);
        fs::remove_all(dir);

        EXPECT_EQ(status, c.status);
        EXPECT_EQ(err, c.error);
        EXPECT_EQ(out.find("Error"), std::string::npos) << "errors go to stderr: " << out;
        if (c.status == 0)
            expect_machine_put_back();
        else
            EXPECT_EQ(kbd_waiting(), 2) << "refused before the screen was touched";
    }
}

}  // namespace
