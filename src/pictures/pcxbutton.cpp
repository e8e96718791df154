// The PCX import button: asks for an image, cuts the fifteen pictures out of
// it, and shows them.
#include "pictures/pcxbutton.h"

#include <string>

#include "import/imagecut.h"
#include "pictures/follow.h"
#include "pictures/picdisplay.h"
#include "screen/repaint.h"
#include "screen/screentext.h"
#include "state/editorcrop.h"
#include "system/spelt.h"

int16_t rippcxbutton(int16_t, int16_t, int16_t, int16_t, int16_t) {
    char name[WORKFILENAME_MAX + 1] = {};
    if (!getfilename(name, "Read .PCX file")) {
        repaintmainscreen();
        return 0;
    }

    std::string note;
    const reason why = read_import_image(name, false, false, &note);
    repaintmainscreen();
    if (why.failed()) {
        // changed[import-refuses-bad-picture]: nothing is overwritten
        // The pictures stay as they were: an image that was not read whole
        // must not overwrite them.
        messagebox((std::string("Could not import ") + name_in_folder(name) + ": " + spelt(why)).c_str());
        return 1;
    }

    const std::string dump_fault = import_read_image();
    follow_start(name);  // changed[follow-picture]: the picture imported last is followed

    if (!note.empty())
        messagebox(("Imported " + spelt(name) + ", " + note).c_str());
    // changed[import-dump-failure]: imported all the same, and said
    if (!dump_fault.empty())
        messagebox((std::string("Imported, but could not write ") + IMPORT_DUMP_NAME + ": " + dump_fault).c_str());
    return 1;
}

std::string import_read_image() {
    std::string dump_fault = write_import_dump();
    cutpics_to_crop(editorcrop);
    refreshcroppics();
    return dump_fault;
}
