// The editor's entry: start-up, the two full-screen pictures, the main loop
// and the way out.
#include "shell/vornel.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "crop/bargraph.h"
#include "crop/cropfile.h"
#include "crop/fileevents.h"
#include "crop/ondisk.h"
#include "history/keeper.h"
#include "history/keptfiles.h"
#include "history/undo.h"
#include "machine/host.h"
#include "machine/irq.h"
#include "machine/keyboard.h"
#include "machine/regs.h"
#include "mouse/mouse.h"
#include "pictures/follow.h"
#include "pictures/painttools.h"
#include "pictures/picdisplay.h"
#include "screen/repaint.h"
#include "screen/screentext.h"
#include "shell/cmdline.h"
#include "shell/dispatch.h"
#include "shell/recovername.h"
#include "shell/windowtitle.h"
#include "state/editorcrop.h"
#include "state/globals.h"
#include "system/datafile.h"
#include "system/endsignals.h"
#include "system/regularfile.h"
#include "system/safewrite.h"
#include "system/spelt.h"
#include "video/ega.h"

#ifndef VORNEL_VERSION
#define VORNEL_VERSION "0"
#endif

uint16_t oldvmode;

namespace {

constexpr uint16_t TILES_BYTES = 1280;  // ten 16x16 tiles of 128 bytes
constexpr uint16_t PALETTE_BYTES = 48;
constexpr uint16_t FONT_BYTES = 3008;   // 94 glyphs of 32 bytes
constexpr uint16_t CHUNK_BYTES = 3200;  // ten screen lines

// Off-screen room for the tiles: the first byte past a 640x480 screen.
constexpr uint32_t TILE_STORE = 0xA0009600u;

struct fixedfile {
    const char* name;
    long least;  // bytes the editor reads from it in this build
};

// changed[data-files-needed]: only what this build reads
// What start-up reads of each fixed file: the palette only where it is
// used, and of each screen only the chunks that fill this mode's lines.
std::vector<fixedfile> fixedfiles() {
    const long lines = display == 1 ? 350 : 480;
    const long screen = (lines + 9) / 10 * CHUNK_BYTES;
    std::vector<fixedfile> files = {{"tiles.til", TILES_BYTES}};
    if (display == 3)
        files.push_back({"gralden.pal", PALETTE_BYTES});
    files.push_back({"title.int", screen});
    files.push_back({"mainscrn.int", screen});
    files.push_back({"egafont.fnt", FONT_BYTES});
    return files;
}

// changed[data-file-check]: a missing or short data file is named
// Every fixed file is looked at before the screen is touched, so that a
// missing one is reported on the console and not after a blank window.
// Says on stderr which file is wanted and why it will not do; true when
// all are there.
bool fixed_files_ok() {
    for (const fixedfile& f : fixedfiles()) {
        const std::string path = datafile_path(f.name);
        std::string why;
        int fault = 0;
        if (path.empty()) {
            why = "not found in the current folder";
            for (const std::string& dir : datafile_dirs())
                why += ", " + dir;
        } else if (FILE* fp = fopen_regular(path.c_str(), &fault)) {
            struct stat st;
            const long size = ::fstat(fileno(fp), &st) == 0 ? long(st.st_size) : -1;
            std::fclose(fp);
            if (size >= f.least)
                continue;
            why = "too short: " + std::to_string(size < 0 ? 0 : size) + " of " + std::to_string(f.least) + " bytes";
        } else {
            why = open_fault_text(fault);
        }
        std::fflush(stdout);  // the banner comes first
        std::fprintf(stderr, "vornel: cannot read data file %s: %s\n", spelt(path.empty() ? f.name : path).c_str(),
                     why.c_str());
        return false;
    }
    return true;
}

const char versionline[] = "vornel " VORNEL_VERSION " - crop definition editor\n";

void banner() {
    std::printf("%s", versionline);
    std::printf("Copyright (c) 2026 the vornel developers\n");
}

const char usageline[] = "Use: vornel cropname.crp\n";

void usage() {
    std::printf("%s", usageline);
    std::printf(
        "     vornel -- -cropname.crp   a name that starts with \"-\"\n"
        "A name that does not exist starts a new crop; Save creates it.\n"
        "Options:\n"
        "  -h, --help   show this and exit\n"
        "  --version    show the version and exit\n"
        "  --recover [NAME]  list the unsaved changes kept, or open NAME with its own\n"
        "  --follow PICTURE  import PICTURE again whenever it changes on disk (F5: now)\n");
}

uint16_t query_video_mode() {
    regs16 r;
    r.ax = 0x0F00;
    int86(0x10, r);
    return r.al();
}

void mousecall(uint16_t ax, uint16_t cx, uint16_t dx) {
    regs16 r;
    r.ax = ax;
    r.cx = cx;
    r.dx = dx;
    int86(0x33, r);
}

// Streams a full-screen picture through the chunk buffer, ten lines at a
// time. A short file draws the last chunk's bytes again for what is missing.
int16_t loadscreen(const char* filename) {
    infp = datafile_open(filename);
    if (!infp)
        return 0;
    for (int16_t y = 0; y < scryres; y = int16_t(y + 10)) {
        std::fread(genbitmap, 1, CHUNK_BYTES, infp);
        blit10lines(genbitmap, uint16_t(y));
    }
    std::fclose(infp);
    infp = nullptr;
    return 1;
}

// What the reading of the named crop found, on the console after the banner.
// changed[tell-new-crop]: start-up says it on the console
void telltheconsole() {
    if (crop_read_result() == cropread::whole)
        return;
    // changed[own-messages-stderr]: our messages on stderr, the banner and usage on stdout
    std::fflush(stdout);
    if (crop_read_result() == cropread::missing && crop_folder_exists(workfilename))
        std::fprintf(stderr, "%s does not exist: starting a new crop\n", spelt(workfilename).c_str());
    else
        std::fprintf(stderr, "%s\n", crop_read_note().c_str());
}

// changed[title-click-only-leaves]: the click or key that leaves the title only leaves it. Its press
// was queued, and would be dispatched at the pointer on the main screen
// (painting there, or hitting Clear, Exit or About); the key was the main
// loop's first. Everything else queued on the title stays, as it always
// did: a right click there steps the colour.
void consume_title_input() {
    if (mousebtnstate & 1) {
        const int press = eventq_take_condition(LEFT_PRESSED, -1);
        while (mousebtnstate & 1) {
        }
        eventq_take_condition(LEFT_RELEASED, press);
    } else if (chk_keyboard()) {
        get_keyboard();
    }
}

constexpr uint16_t KEY_F5 = 0x3F00;

// The answer to the window's close question, once the handler that was
// running when it came is done: Save is the editor's, with its messages,
// and the editor ends only when the crop is on disk.
void answerclose() {
    if (host_take_close() != close_answer::save)
        return;
    savebutton(0, 0, 0, 0, 0);
    if (!keeper_unsaved())
        exitstatus = 1;
}

void mainloop() {
    showwindowtitle(workfilename, crop_differs_from_disk());
    while (exitstatus == 0) {
        bool handled = false;
        if (doevent())
            handled = true;
        if (chk_keyboard()) {
            const uint16_t key = get_keyboard();
            const int8_t c = int8_t(key & 0xFF);
            if (c >= '0' && c <= '9') {
                currentcolor = uint8_t(c - '0');
                drawswatch();
            } else if (c == KEY_ESCAPE) {
                exitstatus = 1;
            } else if (c == KEY_CTRL_Z) {
                undo_step();  // changed[undo-redo]: Ctrl+Z undoes, Ctrl+Y redoes
            } else if (c == KEY_CTRL_Y) {
                redo_step();
            } else if (key == KEY_F5) {
                follow_reimport();  // F5: the followed picture again, now
            }
            refreshbargraphs();
            handled = true;
        }
        if (handled) {
            undo_take_changes();
            keeper_after_change();
            // Only the handlers and the keys change the crop: the title is
            // judged after each, not once the queue is empty, since the
            // queue may still hold a stroke's moves when the editor sleeps.
            showwindowtitle(workfilename, crop_differs_from_disk());
        } else if (follow_tick()) {
            // Taken only here, while the loop waits: never inside a handler.
            undo_take_changes();
            keeper_after_change();
            showwindowtitle(workfilename, crop_differs_from_disk());
        } else {
            keeper_tick();
        }
        answerclose();
    }
}

// A Load ends the following: the picture belonged to the crop it leaves.
class followend : public cropfile_observer {
    void crop_leaving() override { follow_stop(); }
};
followend followwatch;

// Everything from the mode set on. Returns the exit status; the host may
// end it early by throwing host_quit from an interrupt window.
int run(const char* cropname, bool restore) {
    oldvmode = query_video_mode();
    setvidmode(display == 1 ? 0x10 : 0x12);
    readtiles();
    initvideovars();
    if (scrxres == 0)
        return 1;  // initvideovars has said why; nothing can be drawn
    setupmouse();
    killmouse();
    readpalette("gralden.pal");
    wleft = 0;
    wtop = 0;
    wright = scrxres;
    wbottom = scryres;
    freemouse();
    dologoscreen();
    consume_title_input();
    killmouse();
    readmainscreen();
    freemouse();
    drawswatch();  // the picture's swatch is blank

    // The history and the title hear of every read and save from the first.
    keeper_watch();
    windowtitle_watch();
    cropfile_watch(&followwatch);
    std::strncpy(workfilename, cropname, WORKFILENAME_MAX);
    workfilename[WORKFILENAME_MAX] = '\0';
    read_crop_definition(workfilename);
    safe_write_tidy(workfilename);  // what a killed save left beside it
    telltheconsole();
    readblock("egafont.fnt", fontbase, FONT_BYTES);
    refreshcroppics();
    killmouse();
    drawcropname();  // once more, as the old editor did
    freemouse();
    refreshbargraphs();
    // changed[tell-new-crop]: the start-up notes show in a box too, as after a Load: a user
    // who started from the menu sees no console. A crop that could not be
    // read must not pass unnoticed either: what is shown is a blank.
    if (crop_read_result() != cropread::whole)
        messagebox(crop_read_note().c_str());
    if (!crop_rollback_note().empty())
        messagebox(crop_rollback_note().c_str());
    host_set_unsaved_check(keeper_unsaved);
    keeper_arrive(workfilename, restore);

    mainloop();
    return 0;
}

// Back to the state before start-up: no handler, cursor switch off, the
// starting mode. Done with interrupts off, so that a host which has ended
// the run (and ends it again at every window) cannot cut it short.
void shutdown() {
    cli();
    clrmouseint();
    mouseinstalled = 0;
    mouselock = 0;
    setvidmode(oldvmode);
    try {
        sti();
    } catch (const host_quit&) {
        // The run is over already; its status stands.
    }
}

}  // namespace

void setupmouse() {
    mousecall(0x0000, 0, 0);  // the reset's answer is not needed: the stand-in always has a mouse
    setmouseint();
    mousecall(0x0008, 0, uint16_t(scryres - 16));
    mousecall(0x0007, 0, uint16_t(scrxres - 15));
    const uint16_t cx = uint16_t(scrxres / 2), cy = uint16_t(scryres / 2);
    mousecall(0x0004, cx, cy);
    mousex = cx;
    mousey = cy;
    mouseinstalled = 1;
}

int16_t readblock(const char* filename, uint8_t* dest, uint16_t size) {
    infp = datafile_open(filename);
    if (!infp)
        return 0;
    const size_t got = std::fread(dest, 1, size, infp);
    std::fclose(infp);
    infp = nullptr;
    return got == size ? 1 : 0;
}

int16_t readpalette(const char* filename) {
    if (display != 3)
        return 0;
    uint8_t table[PALETTE_BYTES] = {};
    const int16_t ok = readblock(filename, table, PALETTE_BYTES);
    setpalette(table);
    return ok;
}

int16_t readtiles() {
    const int16_t ok = readblock("tiles.til", tiles, TILES_BYTES);
    for (uint32_t i = 0; i < 10; ++i)
        cpyblkramtoega(tiles + 128 * i, TILE_STORE + 32 * i, 32);
    return ok;
}

int16_t dologoscreen() {
    killmouse();
    const int16_t ok = loadscreen("title.int");
    freemouse();
    while (!(mousebtnstate & 1) && !chk_keyboard()) {
    }
    return ok;
}

int16_t readmainscreen() { return loadscreen("mainscrn.int"); }

void paintmainscreen() {
    // readmainscreen leaves the cursor to its caller: hidden, or moving it
    // later would put back what lay under it before the repaint.
    killmouse();
    readmainscreen();
    freemouse();
    // changed[swatch-follows-colour]: the main screen picture's swatch is blank
    drawswatch();
    refreshcroppics();
    refreshbargraphs();
    // changed[window-title]: the title bar goes with the screen, so after a
    // Load it names the new file before any box about that file shows.
    showwindowtitle(workfilename, crop_differs_from_disk());
}

namespace {

// vornel --recover: what is kept, and how to have it back. From the files'
// headers alone: each line the crop, when, what the set changes against the
// file as its editor had it, and which editor kept it.
int listkept() {
    std::vector<std::string> refused;
    std::string why;
    if (recovery_usable_dir(false, &why).empty() && !recovery_dir().empty()) {
        struct stat st;
        if (::lstat(recovery_dir().c_str(), &st) == 0) {
            std::fflush(stdout);
            std::fprintf(stderr, "vornel: kept changes are not read from there: %s\n", why.c_str());
        }
    }
    const std::vector<keptchanges> all = recovery_list(&refused);
    for (const std::string& r : refused) {
        std::fflush(stdout);
        std::fprintf(stderr, "vornel: kept changes refused: %s\n", r.c_str());
    }
    if (all.empty()) {
        std::printf("No unsaved changes are kept (in %s).\n", spelt(recovery_dir()).c_str());
        return 0;
    }
    std::printf("Unsaved changes kept (in %s):\n", spelt(recovery_dir()).c_str());
    for (const keptchanges& k : all) {
        // The editor that kept them tells apart two sets of one crop and time.
        const std::string by = k.editor.substr(0, k.editor.find('-'));
        std::printf("  %s  from %s%s%s%s\n", spelt(k.path).c_str(), recovery_date(k.when).c_str(),
                    k.what.empty() ? "" : ("  (" + k.what + ")").c_str(),
                    by.empty() ? "" : ("  by vornel " + by).c_str(), k.live ? ", open now" : "");
    }
    std::printf("Open one with its changes: vornel --recover NAME\n");
    return 0;
}

}  // namespace

int vornel_main(int argc, char** argv) {
    const cmdline args = parsecmdline(argc, argv);
    if (args.what == cmdline::VERSION) {
        std::printf("%s", versionline);
        return 0;
    }
    banner();
    if (args.what == cmdline::HELP) {
        usage();
        return 0;
    }
    if (args.what == cmdline::REFUSED) {
        std::fflush(stdout);
        std::fprintf(stderr, "vornel: unknown option %s\n", spelt(args.bad).c_str());  // changed[own-messages-stderr]
        usage();
        return 1;
    }
    if (args.what == cmdline::NO_VALUE) {
        std::fflush(stdout);
        std::fprintf(stderr, "vornel: %s needs the name of a picture\n", args.bad);
        usage();
        return 1;
    }
    if (args.recover && !args.name)
        return listkept();
    if (!args.name || args.name[0] == '\0') {  // an empty name names no file Save could write
        std::printf("Error you must supply a filename.\n");
        std::printf("%s", usageline);
        return 1;
    }
    if (args.ignored > 0) {
        std::fflush(stdout);  // after the banner
        std::fprintf(stderr, "vornel: ignoring %d argument%s after the crop name %s\n", args.ignored,
                     args.ignored == 1 ? "" : "s", spelt(args.name).c_str());
    }
    // changed[long-file-names]: a path fits; a longer name is refused, not cut
    if (std::strlen(args.name) > size_t(WORKFILENAME_MAX)) {
        std::fflush(stdout);
        std::fprintf(stderr, "vornel: file name too long: at most %d characters\n", WORKFILENAME_MAX);
        return 1;
    }
    std::string recovered;  // the crop --recover found, by its absolute path
    if (args.recover) {
        std::vector<std::string> kept;
        for (const keptchanges& k : recovery_list())
            kept.push_back(k.path);
        // changed[recover-by-name]: NAME as listed, as a path, or a base name kept once
        const recovername found = find_recover_name(args.name, kept);
        std::fflush(stdout);  // after the banner
        if (found.what == recovername::SEVERAL) {
            std::fprintf(stderr, "vornel: unsaved changes to %zu crops named %s are kept; name one by its path:\n",
                         found.choices.size(), spelt(args.name).c_str());
            for (const std::string& p : found.choices)
                std::fprintf(stderr, "  vornel --recover %s\n", spelt(p).c_str());
            return 1;
        }
        if (found.what == recovername::NONE) {
            std::fprintf(stderr, "vornel: no unsaved changes to %s are kept (vornel --recover lists them)\n",
                         spelt(args.name).c_str());
            return 1;
        }
        recovered = found.path;
        // Found elsewhere by its name alone: which crop opens must not be a guess.
        if (recovered != recovery_key(args.name))
            std::fprintf(stderr, "vornel: opening %s, the one crop named %s with changes kept\n",
                         spelt(recovered).c_str(), spelt(args.name).c_str());
        if (recovered.size() > size_t(WORKFILENAME_MAX)) {
            std::fprintf(stderr, "vornel: file name too long: at most %d characters\n", WORKFILENAME_MAX);
            return 1;
        }
    }
    const char* name = args.recover ? recovered.c_str() : args.name;
    if (!fixed_files_ok())
        return 1;
    std::fflush(stdout);

    if (args.follow)
        follow_start(args.follow);
    showwindowtitle(name, false);  // before the window opens
    install_mainscreen_painter(paintmainscreen);
    catch_end_signals();  // changed[end-signals]: they keep the changes and end with 128 + signal
    int status;
    try {
        status = run(name, args.recover);
    } catch (const host_quit& q) {
        status = q.status;
    }
    // Every ending keeps what was not saved, but the user's own Don't save.
    // The name is taken first: a leaving keeper forgets it.
    const std::string editing = workfilename[0] ? workfilename : name;
    bool kept = false;
    if (host_take_close() == close_answer::discard)
        keeper_discard();
    else
        kept = keeper_leave();
    shutdown();
    follow_stop();  // a run that follows (the page's next session) says so itself
    // changed[say-where-kept]: the user learns that the work was kept and how to have it back
    if (kept) {
        std::fflush(stdout);
        std::fprintf(stderr, "vornel: changes to %s kept; vornel --recover %s opens them\n", editing.c_str(),
                     editing.c_str());
    }
    return status;
}
