// Any mix of editing, undo and redo: the input chooses clicks, drags,
// strokes, fills, keys, text edits, Clear and imports of two fixture
// pictures, with undos and redos between (fewer changes than the history
// holds, and no Load). Then, each in a session of the editor of its own on
// the same crop file:
//   - the edits and redo to the end of the history, saved: the last state
//     (what the edits left, and what they undid without a change since);
//   - the edits and undo back past the start, saved: the file's own bytes;
//   - the edits, undo to the start and redo to the end, saved: the last
//     state again; then Load of that file and Save change nothing.
// A session that fails, or a crop that differs, aborts with the script.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/script/script.h"
#include "host/script/scripthost.h"
#include "import/gamepalette.h"
#include "machine/host.h"
#include "pcx/pcx_write.h"
#include "pictures/painttools.h"
#include "png/png.h"
#include "shell/vornel.h"
#include "state/globals.h"

namespace {

const std::string CROP = "crop.crp";
std::vector<uint8_t> original;
// The editor works in a folder of ours; the fuzzer's own paths are relative
// to the folder it was started in, so each run goes there and back.
std::string work_dir;
int started_in = -1;

struct in_work_dir {
    in_work_dir() {
        if (chdir(work_dir.c_str()) != 0)
            std::abort();
    }
    ~in_work_dir() { back(); }
    static void back() {
        if (fchdir(started_in) != 0)
            std::abort();
    }
};

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Two pictures in the game's colours to import: noise, and stripes.
void make_fixtures() {
    png_rgb pal[GAME_COLOURS];
    if (!game_palette(pal).empty())
        std::abort();
    std::vector<uint8_t> noise(640 * 480), stripes(640 * 480);
    unsigned seed = 7;
    for (size_t i = 0; i < noise.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        noise[i] = uint8_t(seed >> 16 & 15);
        stripes[i] = uint8_t((i % 640) / 5 % 16);
    }
    write_bytes("noise.png", png_encode(png_indexed{640, 480, noise, {pal, pal + GAME_COLOURS}}));
    pcx_pal p[16];
    for (int i = 0; i < 16; ++i)
        p[i] = {pal[i].r, pal[i].g, pal[i].b};
    write_bytes("stripes.pcx", pcx_encode16(stripes.data(), 640, 480, p));
}

// One session of the editor on CROP, fed the script; its exit status. The
// program's globals that a session changes start as a new process has them.
int session(const std::string& text) {
    exitstatus = 0;
    currentcolor = 15;
    paint_tool = 0;
    script_host host(parse_script(text), ".", "fuzz");
    host_install(&host);
    static char name[] = "vornel";
    std::vector<char*> argv = {name, const_cast<char*>(CROP.c_str()), nullptr};
    const int status = vornel_main(2, argv.data());
    host_install(nullptr);
    return status;
}

void expect(bool ok, const char* what, const std::string& script) {
    if (ok)
        return;
    std::fprintf(stderr, "fuzz_editing: %s\n--- the edits:\n%s---\n", what, script.c_str());
    in_work_dir::back();  // where the fuzzer writes what it found
    std::abort();
}

std::string num(FuzzedDataProvider& in, int lo, int hi) { return std::to_string(in.ConsumeIntegralInRange(lo, hi)); }

// The edits the input asks for; `changes` counts the steps that may change
// the crop (an upper bound: enough undos to reach the start).
std::string edits(FuzzedDataProvider& in, int& changes) {
    static const int bar_x[] = {16, 16, 16, 16, 112, 112, 112, 112, 208, 208, 208, 208};
    static const int bar_y[] = {326, 350, 374, 398, 312, 344, 376, 408, 312, 344, 376, 408};
    std::string s;
    changes = 0;
    for (int n = 0; n < 40 && in.remaining_bytes() > 0; ++n) {
        switch (in.ConsumeIntegralInRange(0, 12)) {
        case 0: s += "click 16 " + std::to_string(216 + 16 * in.ConsumeIntegralInRange(0, 4)) + "\n"; break;
        case 1: {
            const int b = in.ConsumeIntegralInRange(0, 11);
            const std::string y = std::to_string(bar_y[b] + 4);
            s += "drag " + num(in, bar_x[b], bar_x[b] + 63) + " " + y + " " + num(in, 0, 300) + " " + y + " 2\n";
            break;
        }
        case 2:
            s += "key " + num(in, 0, 9) + "\ndrag " + num(in, 200, 423) + " " + num(in, 56, 183) + " " +
                 num(in, 200, 423) + " " + num(in, 56, 183) + " 3\n";
            break;
        case 3: s += "drag " + num(in, 160, 190) + " " + num(in, 226, 254) + " 185 250 4\n"; break;
        case 4:
            s += "click 456 328\nkey " + num(in, 0, 9) + "\nclick " + num(in, 200, 423) + " " + num(in, 56, 183) + "\n";
            break;
        case 5: s += "click 528 332\n"; break;
        case 6:
            s += std::string("click 300 320\ntype ") + (in.ConsumeBool() ? "noise.png" : "stripes.pcx") +
                 "\nkey Enter\n";
            break;
        case 7: s += "click 260 282\ntype " + num(in, 0, 99999) + "\nkey Enter\n"; break;
        case 8: s += "click 540 210\ntype x" + num(in, 0, 999) + "\nkey Esc\n"; break;
        case 9: s += "press right\nrelease right\n"; break;
        case 10:
        case 11: s += "key ctrl+z\n"; break;
        default: s += "key ctrl+y\n"; break;
        }
        ++changes;
    }
    return s;
}

std::string repeated(const char* step, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += step;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A folder of our own, with the build's data files and a sample crop.
    char tmpl[] = "/tmp/vornel-fuzz-editing-XXXXXX";
    started_in = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (mkdtemp(tmpl) == nullptr || started_in < 0)
        std::abort();
    work_dir = tmpl;
    in_work_dir here;
    setenv("VORNEL_DATA_DIR", VORNEL_BUILD_DATA_DIR, 1);
    setenv("XDG_STATE_HOME", (std::string(tmpl) + "/state").c_str(), 1);
    original = read_bytes(std::string(VORNEL_BUILD_DATA_DIR) + "/samples/wheat.crp");
    if (original.empty())
        std::abort();
    make_fixtures();
    // The editor's banner once a session is no news here.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    in_work_dir here;
    int changes = 0;
    const std::string steps = edits(in, changes);
    const std::string start = "key x\n", save = "click 584 436\nmove 620 0\n", quit = "key Esc\n";
    const std::string back = repeated("key ctrl+z\n", changes + 2), forth = repeated("key ctrl+y\n", changes + 2);

    write_bytes(CROP, original);
    expect(session(start + steps + forth + save + quit) == 0, "the edits, saved, did not end well", steps);
    const std::vector<uint8_t> last = read_bytes(CROP);
    if (std::getenv("VORNEL_FUZZ_SAY"))  // how often the edits change the crop at all
        std::fprintf(stderr, "fuzz_editing: the edits %s the crop\n", last == original ? "keep" : "change");

    write_bytes(CROP, original);
    expect(session(start + steps + back + save + quit) == 0, "the undos did not end well", steps);
    expect(read_bytes(CROP) == original, "undone to the start, the crop is not the file", steps);

    write_bytes(CROP, original);
    const std::string load = "click 528 436\nkey Enter\nmove 620 0\n";
    expect(session(start + steps + back + forth + save + load + save + quit) == 0,
           "undo, redo and Load did not end well", steps);
    expect(read_bytes(CROP) == last,
           "redone to the end and saved, then loaded and saved, the crop is not the last state", steps);
    return 0;
}
