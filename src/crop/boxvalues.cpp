// The bars' and toggles' values in the hot-box table: derived from the record
// when a crop is read, carried back into it before a save.
#include "crop/cropfile.h"
#include "crop/hotboxes.h"
#include "cropdata/hotboxvalues.h"
#include "state/editorcrop.h"

void derive_hotbox_values(const crop& c) {
    for (int16_t box : BAR_BOXES)
        hboxlist[box].bgvalue = derived_bgvalue(c, box);
    for (int16_t box : TOGGLE_BOXES)
        hboxlist[box].bgvalue = derived_bgvalue(c, box);
}

void carry_back_hotbox_values(crop& c) {
    for (int16_t box : BAR_BOXES)
        carry_back_bgvalue(c, box, hboxlist[box].bgvalue);
    for (int16_t box : TOGGLE_BOXES)
        carry_back_bgvalue(c, box, hboxlist[box].bgvalue);
}

crop_definition what_save_would_write() {
    crop_definition c = editorcrop;
    carry_back_hotbox_values(c.record);
    return c;
}
