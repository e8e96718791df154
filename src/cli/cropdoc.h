// A crop file as vornel-crp handles it: read into a crop value (the one
// definition of the layout), looked at, changed, and written back through
// the editor's one atomic write.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "import/imagecut.h"
#include "state/cropvalue.h"
#include "system/folderlock.h"

// What the user is told on stderr, one line, before a non-zero exit.
struct cli_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A fault of the command line itself, found before any file is touched:
// exit status 2, as for a wrong option.
struct usage_error : cli_error {
    using cli_error::cli_error;
};

// A crop definition, decoded: the file's bytes and what they say.
struct cropdoc {
    std::string path;
    std::vector<uint8_t> bytes;  // CROPFILE_SIZE
    crop record;
    uint8_t text[CROPTEXT_BYTES];
};

// Reads a crop file. A short file is read as far as it goes, the rest 0, as
// the editor would start on it; a warning says so.
cropdoc read_cropdoc(const std::string& path);
// Reads a crop file as it is, without a word; `foreign` says what the file
// is when it is not one whole crop file, and is empty when it is.
cropdoc read_cropdoc_as_is(const std::string& path, std::string& foreign);
// What foreign_file_kind says, as a sentence takes it after "is": "a PNG
// image of 3308 bytes", "3323 bytes long (a crop file is 5890)".
std::string foreign_words(const std::string& foreign);
// The same for a command that writes the file back: a file that is not a
// crop file (another size, or an image or JSON by its first bytes) is
// refused unless forced, and then read as read_cropdoc reads it.
cropdoc read_cropdoc_to_change(const std::string& path, bool force);
// For a command that makes a crop file anew: a folder is refused, and any
// other file unless forced.
void refuse_existing(const std::string& path, bool force, const char* command);
// A crop value's bytes and what they say, as a cropdoc.
cropdoc cropdoc_from_value(const std::string& path, const crop_definition& c);
// The crop a cropdoc holds (all of it, nothing left over).
crop_definition cropdoc_value(const cropdoc& doc);
// Writes a crop value to path, atomically; throws on failure.
void write_crop_value(const std::string& path, const crop_definition& c);

// The writers' lock of path's folder, held from before a command reads the
// file it changes (or finds it missing) until it is written: two writers of
// one crop take turns. Throws when another writer keeps it past the bound.
class crop_write_turn {
public:
    explicit crop_write_turn(const std::string& path);

private:
    crop_folder_lock lock_;
};

// Colour indices of picture n of import_template, row by row.
std::vector<uint8_t> picture_pixels(const cropdoc& doc, int n);
// The colours picture n of import_template uses: bit c for colour c.
uint16_t picture_colours(const cropdoc& doc, int n);
// Sets picture n of a crop from colour indices.
void set_value_picture(crop_definition& c, int n, const std::vector<uint8_t>& pixels);

// The bytes before the last non-NUL one, as the name's bytes.
std::string name_bytes(const crop& c);
// A text line's raw cells.
std::string text_line(const uint8_t* text, int text_index, int line);
// The line as the editor shows it: the characters it draws, and blanks for
// the space and "{", "|", "}", "~", which it draws as nothing. Control bytes
// and bytes from 7Fh up are kept as they are, for the caller to escape: a
// blank would hide them.
std::string shown_line(const std::string& cells);

// Bytes 0-255 as the Unicode characters U+0000 to U+00FF, in UTF-8, and
// back: JSON strings that keep every byte. Throws when a character is
// beyond U+00FF.
std::string bytes_to_utf8(const std::string& bytes);
std::string utf8_to_bytes(const std::string& utf8, const std::string& what);
// A string for the terminal: printable ASCII as it is, the rest as \xHH.
std::string escaped(const std::string& bytes);
