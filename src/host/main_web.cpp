// The editor in a web page: runs as `vornel wheat.crp` on the built-in
// sample in the page's folder, or on the crop the user opens (or the sample
// the page names) while the title screen shows.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cropdata/hotboxgeometry.h"
#include "host/common/keycodes.h"
#include "host/common/screenfit.h"
#include "host/web/webhost.h"
#include "host/web/webpage.h"
#include "import/imagecut.h"
#include "import/picturewire.h"
#include "machine/host.h"
#include "machine/mousedrv.h"
#include "sheet/contactsheet.h"
#include "shell/vornel.h"
#include "state/globals.h"
#include "system/filewatch.h"
#include "system/safewrite.h"

namespace {

// The browser's file system starts with a umask of 0777, which would make
// every file the program creates (a new crop's Save, a sheet) unreadable,
// to the page too. Set before the page can ask for anything.
const bool new_files_readable = [] {
    umask(022);
    return true;
}();

web_host host;
// The command line's file name. The editor reads it once the title screen
// is left, so a crop opened before that is the one it starts on.
// changed[web-starts-on-sample]: the page starts on the built-in wheat sample, as make run does
char start_name[256] = "wheat.crp";

// A picture for the page to fetch (and remove).
bool write_whole(const char* path, const std::vector<uint8_t>& bytes) {
    return safe_write_file(path, bytes.data(), bytes.size(), nullptr, safewrite_link::replace);
}

// Picture files are decoded in the page's worker, straight from the page's
// folder, so that a large one never holds up the page; where the worker
// cannot take it (no worker, not a plain file, too large), as everywhere,
// with the same words for why not.
reason decode_in_worker(const char* name, int top_rows, picture_source& out) {
    uint8_t* wire = nullptr;
    size_t size = 0;
    if (web_decode_picture_file(name, PICTURE_MAX_FILE, top_rows, &wire, &size)) {
        std::string fault;
        const bool read = picture_from_wire(wire, size, fault, out);
        std::free(wire);
        if (read)
            return fault;
    }
    return read_and_decode_picture(name, top_rows, out);
}

}  // namespace

extern "C" {

// changed[web-start-crop]: the page has no command line
// The page opened a file into the folder: returns 1 when the editor will
// start on it, 0 when the title screen is gone (Load names it then).
EMSCRIPTEN_KEEPALIVE int vornel_open_at_start(const char* name) {
    if (host.title_left() || !name || std::strlen(name) >= sizeof start_name || std::strchr(name, '/'))
        return 0;
    std::strcpy(start_name, name);
    return 1;
}

// The BIOS code of a key the page heard (KeyboardEvent.key), 0 for none.
EMSCRIPTEN_KEEPALIVE int vornel_key_code(const char* key, int ctrl_alt_or_meta) {
    return key ? bios_key_for_dom_key(key, ctrl_alt_or_meta != 0) : 0;
}

// The BIOS code of Ctrl with a letter key ("z": 0x2C1A), for the page's
// Undo and Redo buttons.
EMSCRIPTEN_KEEPALIVE int vornel_ctrl_key(int letter) { return bios_key_for_ctrl_letter(char32_t(letter)); }

// The whole scale at which a screen of `rows` rows fits aw x ah device pixels.
EMSCRIPTEN_KEEPALIVE int vornel_scale_to_fit(int rows, int aw, int ah) { return whole_scale_to_fit(640, rows, aw, ah); }

// The contact sheet of the crop files in `folder`, written to `out`. Returns
// "" when every row shows its crop, else what the page tells the user: a copy
// on the heap that the page frees (_free), so that no later call changes it.
EMSCRIPTEN_KEEPALIVE char* vornel_sheet(const char* folder, const char* out) {
    std::string said;
    std::vector<std::string> files;
    contact_sheet sheet;
    said = crop_files_in(folder, files);
    if (said.empty())
        said = files.empty() ? "there are no crop files in the folder"
                             : make_contact_sheet(files, sheet_order::name, 1, sheet);
    if (said.empty()) {
        if (!write_whole(out, sheet.png))
            said = "the sheet could not be written";
        else if (!sheet.failed.empty())
            said = std::to_string(sheet.failed.size()) + " of " + std::to_string(files.size()) +
                   " crops could not be read; their rows say why";
    }
    char* copy = static_cast<char*>(std::malloc(said.size() + 1));
    if (copy)
        std::memcpy(copy, said.c_str(), said.size() + 1);
    return copy;
}

// The big picture of crop file `crop` as a PNG file `out`; 1 when written.
EMSCRIPTEN_KEEPALIVE int vornel_thumbnail(const char* crop, const char* out) {
    const sheet_crop sc = read_sheet_crop(crop);
    std::vector<uint8_t> png;
    if (!sc.why.empty() || !crop_thumbnail_png(sc.bytes, png).empty())
        return 0;
    return write_whole(out, png) ? 1 : 0;
}

// What the editor was last given, for the page's tests: the last key's BIOS
// code, and the pointer's screen pixel as x << 16 | y.
// The page read a picture again through the file handle it was opened with,
// and it had changed: when it is the one followed, the editor imports it
// again at its next wait (the page wakes it).
EMSCRIPTEN_KEEPALIVE void vornel_picture_changed(const char* name) { filewatch_changed(name ? name : ""); }

EMSCRIPTEN_KEEPALIVE int vornel_last_key() { return host.last_key(); }

EMSCRIPTEN_KEEPALIVE int vornel_pointer_at() { return (mousedrv_x() << 16) | mousedrv_y(); }

// The editing screen's controls, x, y, width and height each, so that the
// page's tests reach every one from the table itself: returns how many.
EMSCRIPTEN_KEEPALIVE int vornel_hot_boxes(int32_t* out, int max) {
    int n = 0;
    for (; n < NUM_HOTBOXES && n < max; ++n) {
        const hotbox_geometry& b = HOTBOX_PLACES[n];
        out[4 * n] = b.xloc;
        out[4 * n + 1] = b.yloc;
        out[4 * n + 2] = b.xsize;
        out[4 * n + 3] = b.ysize;
    }
    return n;
}

// The page asks the editor to end, as Exit does (the page sends Escape as
// well to a prompt or box that is open).
EMSCRIPTEN_KEEPALIVE void vornel_end_session() { exitstatus = 1; }

}  // extern "C"

// changed[web-new-session]: Exit and Escape end the editor, and the page starts it again on the crop
// The page has no desktop to go back to: once the editor ends (its changes
// kept, as every ending keeps them), the page may run it again, on the same
// crop or on the one the user chose meanwhile, and the new run offers what
// is kept as every start does.
int main() {
    char program[] = "vornel";
    char* argv[] = {program, start_name, nullptr};
    host_install(&host);
    set_picture_file_decoder(decode_in_worker);
    int status = 0;
    for (;;) {
        status = vornel_main(2, argv);
        if (!web_ended(status))
            break;
        exitstatus = 0;
        host.restart(true);
        web_restarting();  // the page names the crop now (vornel_open_at_start)
    }
    host_install(nullptr);
    return status;
}
