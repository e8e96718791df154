// What Save asks before it writes over a file: one that was not a crop file
// when it was read, or one that another program changed since it was read or
// last saved. Each question is asked once; the Save after it writes.
#pragma once
#include <sys/stat.h>

#include <string>

// After a read of filename. `opened` is the file as read (null when it could
// not be opened); `foreign` says what it is when it is not a crop file
// (foreign_file_kind's words), empty for a crop file or no file.
void savecheck_read(const char* filename, const struct stat* opened, const std::string& foreign);
struct cropidentity;
// The file as another editor read it, taken as the file as read: changes
// restored from that editor over a file changed since make Save ask.
void savecheck_baseline(const char* filename, const cropidentity& file);
// After a successful save to filename: a crop file, as written.
void savecheck_saved(const char* filename);
// What to show instead of saving, or empty when Save may write now.
std::string savecheck_question(const char* filename);
