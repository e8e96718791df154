// The Load and Save buttons.
#include <cstring>
#include <string>

#include "crop/cropfile.h"
#include "crop/savecheck.h"
#include "mouse/mouse.h"
#include "screen/repaint.h"
#include "screen/screentext.h"
#include "state/editorcrop.h"

crop_load_watch loadwatch;

int16_t loadbutton(int16_t, int16_t, int16_t, int16_t, int16_t) {
    // A working copy: a cancelled prompt leaves the file name as it was.
    char name[WORKFILENAME_MAX + 1] = {};
    std::memcpy(name, workfilename, strnlen(workfilename, WORKFILENAME_MAX));
    if (getfilename(name, "Read .CRP file") == 0) {
        repaintmainscreen();
        return 0;
    }
    if (loadwatch.leaving)
        loadwatch.leaving();  // the crop in memory goes: its changes are kept first
    std::memcpy(workfilename, name, sizeof workfilename);
    workfilename[WORKFILENAME_MAX] = '\0';
    read_crop_definition(workfilename);
    repaintmainscreen();  // the prompt goes, the crop read (or the blank) shows
    // changed[tell-new-crop]: a new, odd or unreadable crop is said in a box
    if (crop_read_result() != cropread::whole)
        messagebox(crop_read_note().c_str());  // it repaints again when it is closed
    if (loadwatch.arrived)
        loadwatch.arrived(workfilename);
    return 1;
}

int16_t savebutton(int16_t, int16_t, int16_t, int16_t, int16_t) {
    while (mousebtnstate & 1) {
    }
    // changed[save-asks-not-crop]: Save asks once before it writes over a file that was no crop file or was changed since
    const std::string question = savecheck_question(workfilename);
    if (!question.empty()) {
        messagebox(question.c_str());
        return 0;
    }
    killmouse();
    if (!write_crop_definition(workfilename)) {
        // changed[save-failure-shown]: no silent failure
        // The old file is untouched; the user must know this crop is not on disk.
        freemouse();
        messagebox(crop_write_error().c_str());  // it repaints when it is closed
    } else {
        repaintmainscreen();
    }
    return 0;
}
