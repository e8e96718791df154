// The Load and Save buttons.
#include <cstring>
#include <string>

#include "crop/cropfile.h"
#include "crop/fileevents.h"
#include "crop/savecheck.h"
#include "mouse/mouse.h"
#include "screen/repaint.h"
#include "screen/screentext.h"
#include "state/editorcrop.h"
#include "system/folderlock.h"

namespace {

std::string readonlywhy;

}  // namespace

void crop_open_read_only(const std::string& why) { readonlywhy = why; }
std::string crop_read_only_why() { return readonlywhy; }

int16_t loadbutton(int16_t, int16_t, int16_t, int16_t, int16_t) {
    // A working copy: a cancelled prompt leaves the file name as it was.
    char name[WORKFILENAME_MAX + 1] = {};
    std::memcpy(name, workfilename, strnlen(workfilename, WORKFILENAME_MAX));
    if (getfilename(name, "Read .CRP file") == 0) {
        repaintmainscreen();
        return 0;
    }
    cropfile_tell_leaving();  // the crop in memory goes: its changes are kept first
    std::memcpy(workfilename, name, sizeof workfilename);
    workfilename[WORKFILENAME_MAX] = '\0';
    read_crop_definition(workfilename);
    repaintmainscreen();  // the prompt goes, the crop read (or the blank) shows
    // changed[tell-new-crop]: a new, odd or unreadable crop is said in a box
    if (crop_read_result() != cropread::whole)
        messagebox(crop_read_note().c_str());  // it repaints again when it is closed
    if (!crop_rollback_note().empty())
        messagebox(crop_rollback_note().c_str());
    cropfile_tell_opened(workfilename);
    return 1;
}

int16_t savebutton(int16_t, int16_t, int16_t, int16_t, int16_t) {
    while (mousebtnstate & 1) {
    }
    // changed[read-only-second-editor]: a crop opened read-only beside another vornel is not written
    if (!readonlywhy.empty()) {
        messagebox(readonlywhy.c_str());
        return 0;
    }
    std::string says;
    bool saved = false;
    {
        // changed[one-writer-lock]: Save takes its turn with vornel-crp and other editors, from its look at the file to
        // the write; no box is shown while it holds the turn.
        const crop_folder_lock lock(workfilename);
        says = lock.taken() ? crop_rollback_undone(workfilename)
                            : std::string("Not saved: ") + lock.why() + ". Save again to try once more.";
        if (!says.empty() && lock.taken())
            says += "\nSave again to write this crop over it.";
        // changed[save-asks-not-crop]: Save asks once before it writes over a file that was no crop file or was
        // changed since
        if (says.empty())
            says = savecheck_question(workfilename);
        if (says.empty()) {
            killmouse();
            saved = write_crop_definition(workfilename) != 0;
            if (!saved) {
                // changed[save-failure-shown]: no silent failure
                // The old file is untouched; the user must know this crop is not on disk.
                freemouse();
                says = crop_write_error();
            }
        }
    }
    if (saved)
        repaintmainscreen();
    else
        messagebox(says.c_str());  // it repaints when it is closed
    return 0;
}
