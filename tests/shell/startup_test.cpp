// The editor's run in-process: what it leaves behind when it ends, by
// Escape or because the host stops it.
#include <string>

#include "platform/mousedrv.h"
#include "shellscreen.h"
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

TEST_F(Run, AKeyOnTheTitleIsTheMainLoopsFirstKey) {
    const struct {
        uint16_t key;
        uint8_t color;
    } cases[] = {{'7', 7}, {'0', 0}, {'9', 9}};
    for (const auto& c : cases) {
        exitstatus = 0;
        currentcolor = 15;
        kbd_clear();
        ASSERT_TRUE(kbd_push(c.key));
        ASSERT_TRUE(kbd_push(0x011B));  // then Escape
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

}  // namespace
