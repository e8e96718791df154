// The two full-screen pictures: the main screen's frames, labels and places
// that the program paints over, and a title screen that is a picture.
#include <gtest/gtest.h>

#include <set>

#include "built.h"
#include "crop/hotboxes.h"
#include "pictures/picdisplay.h"

namespace {

const Screen& mainscreen() {
    static const Screen s = decode_chunks(read_file(built("mainscrn.int")));
    return s;
}

// Controls the program draws itself; their face on the screen picture is
// hidden anyway, but a label there would flash up on every repaint.
bool program_paints(int16_t type) { return type == 1 || type == 4 || type == 7 || type == 18; }

bool is_button(int16_t type) { return !program_paints(type) && type != 3; }

// How many colours a rectangle of the main screen shows.
std::set<int> colours_in(int x, int y, int w, int h) {
    std::set<int> seen;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            seen.insert(mainscreen().at(i, j));
    return seen;
}

}  // namespace

TEST(MainScreen, NothingIsDrawnWhereTheProgramPaints) {
    ASSERT_EQ(numhotsdefined, 42);
    for (int n = 0; n < numhotsdefined; ++n) {
        const hotboxes& hb = hboxlist[n];
        if (!program_paints(hb.type))
            continue;
        EXPECT_EQ(colours_in(hb.xloc, hb.yloc, hb.xsize, hb.ysize).size(), 1u)
            << "hot box " << n << " at " << hb.xloc << "," << hb.yloc << " carries a drawing";
    }
    EXPECT_EQ(colours_in(400, 372, 24, 24).size(), 1u) << "the colour swatch";
}

TEST(MainScreen, TheNameBoxIsAPanelAndTheTitleLineIsDark) {
    // The editor clears these strips in these colours before it draws a name.
    EXPECT_EQ(colours_in(248, 280, 128, 8), std::set<int>{NAME_BOX_COLOR});
    // The crop name is drawn in colour 15 at y 45, x 248 to 375 at the widest.
    std::set<int> band = colours_in(248, 45, 128, 8);
    ASSERT_EQ(band, std::set<int>{TITLE_PLATE_COLOR});
    std::vector<uint8_t> pal = read_file(built("gralden.pal"));
    EXPECT_GE(contrast(palette_colour(pal, 15), palette_colour(pal, *band.begin())), 7.0);
}

TEST(MainScreen, ThePaletteBoxShowsEachColourAtItsSquare) {
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(colours_in(432 + 24 * (k % 8), 360 + 24 * (k / 8), 24, 24), std::set<int>{k}) << "colour " << k;
}

TEST(MainScreen, ControlsThatTheProgramPaintsAreFramed) {
    // One pixel outside the rectangle all round, in a colour other than the
    // screen around it, so that an empty bar or picture still shows its size.
    for (int n = 0; n < numhotsdefined; ++n) {
        const hotboxes& hb = hboxlist[n];
        if (!program_paints(hb.type) || hb.type == 18)
            continue;  // the toggles share one frame
        std::set<int> ring;
        for (int i = hb.xloc - 1; i <= hb.xloc + hb.xsize; ++i) {
            ring.insert(mainscreen().at(i, hb.yloc - 1));
            ring.insert(mainscreen().at(i, hb.yloc + hb.ysize));
        }
        for (int j = hb.yloc - 1; j <= hb.yloc + hb.ysize; ++j) {
            ring.insert(mainscreen().at(hb.xloc - 1, j));
            ring.insert(mainscreen().at(hb.xloc + hb.xsize, j));
        }
        EXPECT_EQ(ring.size(), 1u) << "hot box " << n;
        EXPECT_NE(*ring.begin(), mainscreen().at(hb.xloc - 3, hb.yloc - 3)) << "hot box " << n;
    }
}

TEST(MainScreen, EveryButtonCarriesALabelOrIcon) {
    for (int n = 0; n < numhotsdefined; ++n) {
        const hotboxes& hb = hboxlist[n];
        if (!is_button(hb.type))
            continue;
        // Inside the face's edge: more than one colour means something is written there.
        EXPECT_GE(colours_in(hb.xloc + 2, hb.yloc + 2, hb.xsize - 4, hb.ysize - 4).size(), 2u) << "hot box " << n;
    }
}

TEST(TitleScreen, IsAPictureInManyColours) {
    Screen title = decode_chunks(read_file(built("title.int")));
    std::set<int> used(title.px.begin(), title.px.end());
    EXPECT_GE(used.size(), 8u);
}
