// What a window shows while the left button is held still: the frames a
// host presents by the common rule (at a poll, when the picture is new) all
// show the pointer, and the loop that hides and shows it at every pass
// presents no further frames once nothing changes.
#include <gtest/gtest.h>

#include <vector>

#include "crop/bargraph.h"
#include "crop/hotboxes.h"
#include "host/common/idle.h"
#include "machine/mousedrv.h"
#include "mouse/sprite.h"
#include "pictures/picdisplay.h"
#include "screen.h"
#include "shell/dispatch.h"

namespace {

// Presents as the window host does, without a window: at every poll a new
// picture is converted; at the hundredth wait the button comes up.
class PresentingHost : public host_backend {
public:
    static constexpr int HOLD_WAITS = 100;
    wait_rule rule;
    shown_frame frame;
    int waits = 0;
    std::vector<bool> pointer_shown;  // one per presented frame

    void window() override {}
    void poll() override {
        if (frame.is_new()) {
            frame.update();
            pointer_shown.push_back(pointer_in_frame());
        }
        if (rule.poll() && ++waits == HOLD_WAITS) {
            mousedrv_button(MOUSE_LEFT, false);
            rule.input_delivered();
        }
    }

private:
    bool pointer_in_frame() const {
        const int mx = mousex.peek(), my = mousey.peek();
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c) {
                const int p = shape_pixel(*cursorptr, c, r);
                if (p >= 0 && frame.pixels()[size_t(my + r) * 640 + size_t(mx + c)] != vga_index_rgb(p))
                    return false;
            }
        return true;
    }
};

class PresentedFrames : public PictureScreen {
protected:
    void SetUp() override {
        PictureScreen::SetUp();
        clear_mouse_queue();
        refreshcroppics();
        refreshbargraphs();
        install_mouse();
        freemouse();
    }
    void TearDown() override {
        remove_mouse();
        cursorptr = &cursor;
        PictureScreen::TearDown();
    }
};

TEST_F(PresentedFrames, TheButtonHeldStillShowsThePointerInEveryFrameAndStopsPresenting) {
    const struct {
        const char* what;
        int x, y;
    } cases[] = {
        {"over the big picture", 220, 80},
        {"over a bar", 40, 328},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PresentingHost host;
        host_install(&host);
        mousedrv_move_to(c.x, c.y);
        mousedrv_button(MOUSE_LEFT, true);
        while (queued_events() > 0)
            doevent();  // the press runs the control's loop until the release
        host_install(nullptr);

        EXPECT_EQ(host.waits, PresentingHost::HOLD_WAITS);
        ASSERT_FALSE(host.pointer_shown.empty());
        for (size_t i = 0; i < host.pointer_shown.size(); ++i)
            EXPECT_TRUE(host.pointer_shown[i]) << "frame " << i;
        // The first frames show what the press changed; a hundred waits of
        // hiding and showing the pointer over it add none.
        EXPECT_LE(host.pointer_shown.size(), 3u);
    }
}

}  // namespace
