// Replacing a file on disk so that a failed write never damages what was
// there: the one way every crop file, and every file written beside one,
// reaches the disk (the editor's Save, the import dump, vornel-crp).
#pragma once
#include <cstddef>

// Writes size bytes to filename (through a symbolic link to the file it
// names). Returns false with errno set when the file could not be written;
// the old file is then as it was.
bool safe_write_file(const char* filename, const void* data, size_t size);
