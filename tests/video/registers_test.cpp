// What each routine leaves in the adapter's registers for the next one, and
// that no routine opens an interrupt window while it runs.
#include "mouse/sprite.h"
#include "video_fixture.h"

using namespace vt;

namespace {

// Checks the adapter registers around calls to the drawing routines. routines() pairs each call
// with the values it should leave; a test presets the registers, runs the call and lets
// registers_are compare the outcome, with U standing for the preset value. The same table, with
// three more routines added, serves the interrupt test, which counts windows with interrupts first
// on and then off. Registers carry over from one call to the next, so the preset has to be
// repeated before each comparison.
constexpr int U = -1;  // the routine leaves the register as it found it

// The field order is that of the initialisers in routines() and of the parallel arrays in
// registers_are; a new register has to be added in all of them.
struct Regs {
    int mode, enable_set_reset, set_reset, bit_mask, map_mask, read_map, dont_care;
};

// Values that no routine writes, so that "left alone" shows.
void preset_registers() {
    vga.mode = 0x00;
    vga.data_rotate = 0x00;
    vga.enable_set_reset = 0x05;
    vga.set_reset = 0x0A;
    vga.bit_mask = 0x5A;
    vga.map_mask = 0x06;
    vga.read_map = 0x02;
    vga.color_dont_care = 0x0B;
}

::testing::AssertionResult registers_are(const Regs& want) {
    // Repeats the values of preset_registers and must change with them, since U is resolved
    // against this copy.
    const Regs before{0x00, 0x05, 0x0A, 0x5A, 0x06, 0x02, 0x0B};
    const int got[] = {vga.mode,     vga.enable_set_reset, vga.set_reset,      vga.bit_mask,
                       vga.map_mask, vga.read_map,         vga.color_dont_care};
    const int w[] = {want.mode,     want.enable_set_reset, want.set_reset, want.bit_mask,
                     want.map_mask, want.read_map,         want.dont_care};
    const int b[] = {before.mode,     before.enable_set_reset, before.set_reset, before.bit_mask,
                     before.map_mask, before.read_map,         before.dont_care};
    const char* names[] = {"Mode",     "Enable Set/Reset", "Set/Reset",       "Bit Mask",
                           "Map Mask", "Read Map Select",  "Color Don't Care"};
    ::testing::AssertionResult r = ::testing::AssertionFailure();
    // Function Select has no column in Regs: it must be 0 after every call, rejected ones
    // included.
    bool ok = vga.data_rotate == 0;
    if (!ok)
        r << "Function Select " << int(vga.data_rotate) << "; ";
    for (int i = 0; i < 7; ++i) {
        // With bit mask U, for instance, the expected value is the preset 5Ah; a listed F8h is
        // taken as it stands.
        const int expect = w[i] == U ? b[i] : w[i];
        if (got[i] != expect) {
            ok = false;
            r << names[i] << " " << std::hex << got[i] << "h, want " << expect << "h; ";
        }
    }
    // The result starts as a failure so that messages can be collected in it; it is returned only
    // if some register differed.
    return ok ? ::testing::AssertionSuccess() : r;
}

// A glyph whose last byte (plane 3, row 7) is 81h.
const std::vector<uint8_t>& glyphs() {
    // Two glyphs of 32 bytes, 8 rows in each of 4 planes. Index 32 + 31 is glyph 1, plane 3, row
    // 7, as 3 * 8 + 7 = 31. Every other byte is 3Ch, so 81h in the bit mask shows that this byte
    // was used last.
    static const std::vector<uint8_t> g = [] {
        std::vector<uint8_t> v(32 * 2, 0x3C);
        v[32 + 31] = 0x81;
        return v;
    }();
    return g;
}
const std::vector<uint8_t>& block() {
    // 3584 bytes hold 112 x 64 pixels in four planes: 14 * 64 * 4. The smaller tiles use the start
    // of the same block.
    static const std::vector<uint8_t> b = random_bytes(3584, 4);
    return b;
}
uint8_t readback[3584];

struct Routine {
    const char* name;
    std::function<void()> run;
    Regs left;
};

// Bit masks follow from the coordinates. setpoint at x 10 leaves 80h >> 2 = 20h. enewhline from 3
// to 21 ends with pixels 16 to 20, the top five bits, F8h; from 3 to 5 it covers pixels 3 and 4 of
// one byte, 10h + 08h = 18h. The three cursor routines stand in the order save, draw, restore,
// because the restore writes back what the save took.
const std::vector<Routine>& routines() {
    static const std::vector<Routine> r = {
        {"setpoint", [] { setpoint(10, 10, 7); }, {0, 0x0F, 7, 0x20, 0x0F, U, U}},
        {"readpoint", [] { readpoint(10, 10); }, {0, U, U, U, U, 3, U}},
        {"enewhline", [] { enewhline(3, 21, 5, 9); }, {0, 0xFF, 9, 0xF8, 0x0F, U, U}},
        {"enewhline in one byte", [] { enewhline(3, 5, 5, 9); }, {0, 0xFF, 9, 0x18, 0x0F, U, U}},
        {"eclpclrblk", [] { eclpclrblk(3, 0, 0, 64, 8, SCREEN_SEG); }, {0, 0x0F, 3, 0xFF, 0x0F, U, U}},
        {"eclearblk", [] { eclearblk(4, 0, 0, 64, 8, SCREEN_SEG); }, {0, 0x0F, 4, 0xFF, 0x0F, U, U}},
        {"ehrinvert", [] { ehrinvert(0, 0, 8, 8, SCREEN_SEG); }, {0, 0x00, U, 0xFF, 0x0F, U, U}},
        {"tile8x8", [] { tile8x8(2, 8, 1, glyphs().data(), SCREEN_SEG); }, {0, 0x00, U, 0x81, 0x08, U, U}},
        {"ceclrmtile8x8",
         [] { ceclrmtile8x8(16, 8, 1, glyphs().data(), SCREEN_SEG, 12); },
         {0, 0x0F, 12, 0x81, 0x08, U, U}},
        {"tile16x16", [] { tile16x16(16, 8, 0, block().data(), SCREEN_SEG); }, {0, 0x00, U, 0xFF, 0x08, U, U}},
        {"exptile16X16", [] { exptile16X16(16, 8, 0, block().data(), SCREEN_SEG); }, {0, 0x00, U, 0xFF, 0x08, U, U}},
        {"cetile112X64", [] { cetile112X64(200, 56, 0, block().data(), SCREEN_SEG); }, {0, 0x00, U, 0xFF, 0x08, 0, U}},
        {"readshrinkblock", [] { readshrinkblock(200, 56, 224, 128, readback); }, {0, U, U, U, U, 4, U}},
        {"blit10lines", [] { blit10lines(block().data(), 20); }, {0, 0x00, U, 0xFF, 0x0F, U, U}},
        {"cpyblkramtoega", [] { cpyblkramtoega(block().data(), 0xA0009600u, 32); }, {0, 0x00, U, 0xFF, 0x0F, U, U}},
        {"esavemouse", [] { esavemouse(); }, {0, U, U, U, U, 4, U}},
        {"bwblitter", [] { bwblitter(); }, {0x80, 0x00, U, 0x00, 0x0F, U, 0x00}},
        {"erestoremse", [] { erestoremse(); }, {0, 0x00, U, 0xFF, 0x10, U, U}},
    };
    return r;
}

class Registers : public Video {
protected:
    // The cursor routines take their position from mousex and mousey, so the fixture gives them a
    // place well inside the screen.
    void SetUp() override {
        Video::SetUp();
        pattern_memory(5);
        mousex = 100;
        mousey = 60;
    }
};

}  // namespace

TEST_F(Registers, EachRoutineLeavesItsListedState) {
    for (const Routine& r : routines()) {
        preset_registers();
        r.run();
        EXPECT_TRUE(registers_are(r.left)) << r.name;
    }
}

TEST_F(Registers, ARejectedCallChangesNoRegister) {
    // Each call below just misses. x 99 is left of the window, row 200 is the exclusive bottom,
    // and x 200 is the exclusive right edge. A length of 7 holds no whole byte, a tile at 193
    // would end at 201, and one at 96 starts before 100.
    set_window(100, 100, 200, 200);
    const std::vector<std::pair<const char*, std::function<void()>>> rejected = {
        {"setpoint", [] { setpoint(99, 150, 3); }},
        {"enewhline", [] { enewhline(120, 140, 200, 3); }},
        {"eclpclrblk", [] { eclpclrblk(3, 200, 150, 16, 4, SCREEN_SEG); }},
        {"eclearblk", [] { eclearblk(3, 0, 0, 7, 4, SCREEN_SEG); }},
        {"ceclrmtile8x8", [] { ceclrmtile8x8(193, 150, 1, glyphs().data(), SCREEN_SEG, 3); }},
        {"exptile16X16", [] { exptile16X16(96, 150, 0, block().data(), SCREEN_SEG); }},
    };
    for (const auto& [name, run] : rejected) {
        preset_registers();
        const Memory before;
        run();
        // The mode is written as 0, which is also its preset value, so this asks for all seven
        // registers unchanged.
        EXPECT_TRUE(registers_are({0, U, U, U, U, U, U})) << name;
        EXPECT_TRUE(memory_unchanged(before)) << name;
    }
}

// The cursor is drawn from the mouse interrupt and reprograms the same
// registers, so no interrupt may come in the middle of a routine.
TEST_F(Registers, NoInterruptWindowOpensInsideARoutine) {
    // A copy, so that the additions stay out of the shared table. Their Regs are left empty
    // because this test never compares registers.
    std::vector<Routine> all = routines();
    // The lambda holds this array by reference, so it must live until the last run below.
    uint8_t pal[48] = {};
    all.push_back({"setpalette", [&pal] { setpalette(pal); }, {}});
    all.push_back({"initvideovars", [] { initvideovars(); }, {}});
    all.push_back({"setvidmode", [] { setvidmode(0x12); }, {}});
    TestHost host;
    host_install(&host);
    for (const Routine& r : all) {
        sti();
        // Cleared after sti, so that only windows opened during the routine are counted.
        host.windows = 0;
        r.run();
        EXPECT_LE(host.windows, 1) << r.name << ": only the window at the return";
        EXPECT_TRUE(irq_enabled()) << r.name << " gives interrupts back";

        // The second pass catches a routine that ends by enabling interrupts unconditionally
        // instead of restoring the state it found.
        cli();
        host.windows = 0;
        r.run();
        EXPECT_EQ(host.windows, 0) << r.name << " with interrupts off";
        EXPECT_FALSE(irq_enabled()) << r.name << " must not enable interrupts it found off";
    }
    // The last pass ends with interrupts off; this turns them on again.
    sti();
}
