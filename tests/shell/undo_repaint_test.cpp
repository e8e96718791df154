// An undo or redo draws only what its change touched: the rows of the screen
// it marks are those of the changed control or picture, never the whole
// screen, and the screen it leaves is the one the full repaint draws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "crop/bargraph.h"
#include "crop/cropfile.h"
#include "crop/hotboxes.h"
#include "cropdata/hotboxvalues.h"
#include "history/undo.h"
#include "host/common/idle.h"
#include "machine/host.h"
#include "machine/irq.h"
#include "pictures/picdisplay.h"
#include "screen/repaint.h"
#include "shell/vornel.h"
#include "state/editorcrop.h"
#include "state/globals.h"
#include "support/samplescreen.h"
#include "video/ega.h"

namespace {

// Each change is made to the crop and drawn, then taken into the history, undone and redone. After
// each of the two steps the marked rows are checked against the range that change may draw, and
// the frame against a copy taken before or after the change. A full repaint then has to give the
// same pixels. The cases share one screen and one history, so each ends by undoing its own change.
class UndoRepaint : public ::testing::Test {
protected:
    void SetUp() override {
        open_sample_screen();
        repaintmainscreen();
        undo_restart();
    }
};

struct rows {
    int first, last;  // the rows a change may draw: first to last - 1
};

// What the screen shows, taken into the frame.
std::vector<uint32_t> shown(shown_frame& frame) {
    frame.update();
    return std::vector<uint32_t>(frame.pixels(), frame.pixels() + 640 * 480);
}

TEST_F(UndoRepaint, AnUndoOrRedoDrawsOnlyTheRowsOfWhatItChanges) {
    const hotboxes& toggle = hboxlist[TOGGLE_BOXES[1]];
    const hotboxes& bar = hboxlist[BAR_BOXES[3]];
    const croppicplace& field = croppicplaces[4];
    const struct {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so each change looks its
        // box or picture up again.
        void (*change)();
        rows may;
    } cases[] = {
        {"toggle",
         [] {
             hboxlist[TOGGLE_BOXES[1]].bgvalue ^= 1;
             refreshabargraph(TOGGLE_BOXES[1]);
         },
         {toggle.yloc, toggle.yloc + 16}},
        {"bar",
         [] {
             // The cast wraps at 65536, so 60000 becomes 3464: the value differs from the old one
             // wherever it started.
             hboxlist[BAR_BOXES[3]].bgvalue = uint16_t(hboxlist[BAR_BOXES[3]].bgvalue + 9000);
             refreshabargraph(BAR_BOXES[3]);
         },
         {bar.yloc, bar.yloc + bar.ysize}},
        {"a field picture",
         [] {
             for (size_t i = 0; i < croppicsize(croppicplaces[4]); ++i)
                 croppicbytes(croppicplaces[4])[i] ^= 0x5A;
             drawcroppic(croppicplaces[4]);
         },
         {field.y, field.y + field.height}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shown_frame frame;
        const std::vector<uint32_t> before = shown(frame);
        c.change();
        ASSERT_TRUE(undo_take_changes());
        const std::vector<uint32_t> after = shown(frame);
        // Without a visible difference, the undo and redo comparisons below would prove nothing.
        ASSERT_NE(after, before);
        for (bool undo : {true, false}) {
            ASSERT_TRUE(undo ? undo_step() : redo_step());
            const vga_row_set sent = frame.update();
            // Both ranges leave out their end: a toggle at row 208 may mark 208 to 223, and row
            // 224 counts as outside.
            int outside = 0;
            frame.marked().for_each_span([&](int f, int l) {
                for (int r = f; r < l; ++r)
                    outside += r < c.may.first || r >= c.may.last;
            });
            EXPECT_EQ(outside, 0) << (undo ? "undo" : "redo") << " drew rows beyond the change's";
            // An undo that drew nothing would also have no rows outside.
            EXPECT_GT(sent.count(), 0);
            EXPECT_LT(frame.marked().count(), 480 / 4);
            // Copied before the full repaint, since the next update changes the frame.
            const std::vector<uint32_t> now(frame.pixels(), frame.pixels() + 640 * 480);
            EXPECT_EQ(now, undo ? before : after);
            repaintmainscreen();
            frame.update();
            EXPECT_EQ(std::vector<uint32_t>(frame.pixels(), frame.pixels() + 640 * 480), now)
                << "what the full repaint draws";
        }
        // The loop ended on a redo, so the change is in force again.
        ASSERT_TRUE(undo_step());
    }
}

}  // namespace
