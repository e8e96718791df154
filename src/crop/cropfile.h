// The crop definition file: reading, writing, Load and Save.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "state/cropvalue.h"

// Whether the folder that would hold the named file exists (a new crop can
// be saved there).
bool crop_folder_exists(const char* filename);

int16_t read_crop_definition(const char* filename);
int16_t write_crop_definition(const char* filename);
int16_t loadbutton(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t idnum);
int16_t savebutton(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize, int16_t idnum);

// The bar and toggle values that reading derives from a record.
void derive_hotbox_values(const crop& c);
// Brings the record up to date from the bars and toggles before a write.
void carry_back_hotbox_values(crop& c);
// What Save would write now: the editor's crop with the bars and toggles
// carried into a copy of its record. The record itself keeps the values it
// was read with until a save, as it always did.
crop_definition what_save_would_write();

// What the last read_crop_definition found, in words for the user; empty
// for a whole crop file. A name that does not exist is a new crop.
enum class cropread { whole, missing, notcrop, failed };
cropread crop_read_result();
std::string crop_read_note();

// A write into filename cut off part way (a program killed while it wrote
// the file in place), undone now: what was done, in words for a box, or
// empty when there was none. A file changed since is left alone, and the
// words name the copy of its old bytes.
std::string crop_rollback_undone(const char* filename);
// What the last read_crop_definition undid so before it read, in the same
// words; empty when nothing.
std::string crop_rollback_note();

// Why the last write_crop_definition failed, as shown to the user
// ("Could not save NAME: reason"); empty after a successful write.
std::string crop_write_error();

// A crop another vornel has open may be shown read-only: Save then writes
// nothing and says why (`why`, a sentence). An empty `why`, or the next
// read, makes it writable again.
void crop_open_read_only(const std::string& why);
std::string crop_read_only_why();
