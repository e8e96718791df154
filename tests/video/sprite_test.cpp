// The mouse cursor sprite: save, draw and restore.
#include "mouse/sprite.h"
#include "video_fixture.h"

using namespace vt;

namespace {

// Tests the cursor sprite through its cycle: esavemouse copies the screen under the pointer,
// bwblitter draws the shape, and erestoremse puts the copy back. The routines take no arguments
// and work through shared globals: the position in mousex and mousey, the shape in cursorptr, and
// the saved pixels and their offset in undrmousebuf and undrmouseptr. A save must therefore come
// before the draw it belongs to, and its restore before the next save. Each test fills memory with
// a pattern first, so that stray writes show.
class Sprite : public Video {
protected:
    void SetUp() override {
        Video::SetUp();
        pattern_memory(3);
    }
    static void place(uint16_t x, uint16_t y) {
        mousex = x;
        mousey = y;
    }
};

}  // namespace

TEST_F(Sprite, ShapeRecordsAreTheirBytes) {
    // Gives one row as four bytes, the two of the mask and then the two of the image, leftmost
    // pixels first.
    const auto row = [](const cursorshape& s, int r) {
        return std::vector<int>{s.mask[2 * r], s.mask[2 * r + 1], s.image[2 * r], s.image[2 * r + 1]};
    };
    for (const cursorshape* s : {&cursor, &pointcursor, &fillcursor}) {
        // 32 is 2 bytes times 16 rows, the size of one mask.
        EXPECT_EQ(s->imgoffset, 32);
        EXPECT_EQ(s->width, 2);
        EXPECT_EQ(s->height, 16);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(s)[0], 32) << "little-endian header";
    }
    EXPECT_EQ(row(cursor, 0), (std::vector<int>{0xC0, 0x00, 0x00, 0x00}));
    // Mask FFE0h covers columns 0 to 10 and image 7FC0h sets columns 1 to 9, so the row is white
    // with a black pixel at either end.
    EXPECT_EQ(row(cursor, 9), (std::vector<int>{0xFF, 0xE0, 0x7F, 0xC0}));
    EXPECT_EQ(row(cursor, 12), (std::vector<int>{0xCF, 0x00, 0x06, 0x00}));
    EXPECT_EQ(row(cursor, 15), (std::vector<int>{0x03, 0x80, 0x00, 0x00}));
    EXPECT_EQ(row(pointcursor, 1), (std::vector<int>{0xFC, 0x00, 0x78, 0x00}));
    EXPECT_EQ(row(pointcursor, 4), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(row(fillcursor, 5), (std::vector<int>{0x1F, 0xE0, 0x0E, 0x00}));
    EXPECT_EQ(row(fillcursor, 8), (std::vector<int>{0x07, 0xE0, 0x03, 0xC0}));
    EXPECT_EQ(row(fillcursor, 9), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(cursorptr, &cursor);
}

TEST_F(Sprite, RowZeroOfTheArrowAtAnOddBitOffset) {
    place(100, 60);  // bit offset 4
    const Memory before;
    bwblitter();
    EXPECT_EQ(pixelat(100, 60), 0);
    EXPECT_EQ(pixelat(101, 60), 0);
    // At bit offset 4 the 16 columns spread over three bytes, x 96 to 119. The row's mask is
    // C000h, so only its first two pixels may change and the others in those bytes must survive.
    for (int x = 96; x < 120; ++x)
        if (x != 100 && x != 101) {
            EXPECT_EQ(pixelat(x, 60), before.pixel(x, 60)) << x;
        }
}

TEST_F(Sprite, EachShapeIsDrawnInFifteenAndZeroAtEveryOffset) {
    for (const cursorshape* shape : {&cursor, &pointcursor, &fillcursor})
        for (uint16_t x : {96, 98, 100, 102, 103, 624}) {
            // The positions give bit offsets 0, 2, 4, 6 and 7; 624 is the last x at which all 16
            // columns fit in 640.
            SCOPED_TRACE(testing::Message() << (shape == &cursor        ? "arrow"
                                                : shape == &pointcursor ? "point"
                                                                        : "fill")
                                            << " at x " << x);
            pattern_memory(x);
            // Registers left set by other drawing must not colour the shape.
            vga.enable_set_reset = 0x0F;
            vga.set_reset = 0x05;
            vga.bit_mask = 0x3C;
            vga.map_mask = 0x02;
            vga.color_dont_care = 0x0F;
            cursorptr = shape;
            place(x, 200);
            const Memory before;
            bwblitter();
            EXPECT_TRUE(screen_is(before, [&](int px, int py) {
                const int col = px - x, row = py - 200;
                return col >= 0 && col < 16 && row >= 0 && row < 16 ? shape_pixel(*shape, col, row) : -1;
            }));
        }
}

TEST_F(Sprite, RestoreAfterSaveGivesTheAreaBackBitForBit) {
    for (uint16_t x : {0, 100, 318, 624}) {
        for (uint16_t y : {0, 250, 464}) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            place(x, y);
            const Memory before;
            esavemouse();
            // For example, (100, 250) gives 250 * 80 + 12 = 20012. At x 624 a row's three bytes
            // are 78, 79 and 80, the last being the first byte of the next row, and the restore
            // has to give that back too.
            EXPECT_EQ(undrmouseptr, y * 80 + x / 8);
            bwblitter();
            // Without this, a draw that did nothing would let the restore check pass.
            EXPECT_FALSE(memory_unchanged(before));
            erestoremse();
            EXPECT_TRUE(memory_unchanged(before));
        }
    }
}

TEST_F(Sprite, TheSaveBufferIsPlaneMajorThreeBytesARow) {
    place(40, 20);
    // A plane takes 16 * 3 = 48 bytes, and x 40 starts at byte 5. So plane 2, row 3, byte 1 is at
    // 96 + 9 + 1 = 106 in the buffer and comes from offset 23 * 80 + 6 = 1846.
    esavemouse();
    for (int p = 0; p < 4; ++p)
        for (int r = 0; r < 16; ++r)
            for (int b = 0; b < 3; ++b)
                ASSERT_EQ(undrmousebuf[48 * p + 3 * r + b], vga.planes[p][(20 + r) * 80 + 5 + b])
                    << p << " " << r << " " << b;
}

TEST_F(Sprite, RestoreGoesWhereTheSaveWasWhereverThePointerIsNow) {
    place(200, 100);
    const Memory before;
    esavemouse();
    bwblitter();
    // The pointer moves before the restore, which must go by the offset kept at the save and not
    // by mousex and mousey.
    place(400, 300);
    erestoremse();
    EXPECT_TRUE(memory_unchanged(before));
    // Moving: restore the old place, save and draw at the new one.
    esavemouse();
    bwblitter();
    place(202, 104);
    // The restore must come before the new save: there is one buffer, and saving first would
    // overwrite the pixels still owed to the old place.
    erestoremse();
    esavemouse();
    bwblitter();
    EXPECT_TRUE(screen_is(before, [&](int x, int y) {
        const int col = x - 202, row = y - 104;
        return col >= 0 && col < 16 && row >= 0 && row < 16 ? shape_pixel(cursor, col, row) : -1;
    }));
}

TEST_F(Sprite, TheFirstRestoreClearsTheTopLeftCorner) {
    // Sets up a restore with no save before it: zero bytes at offset 0, three bytes wide and 16
    // rows high, which blacks out 24 x 16 pixels.
    std::memset(undrmousebuf, 0, sizeof undrmousebuf);
    undrmouseptr = 0;
    const Memory before;
    erestoremse();
    EXPECT_TRUE(screen_is(before, [](int x, int y) { return x < 24 && y < 16 ? 0 : -1; }));
}
