// What a file that was given as a crop file really is, in words: the editor
// and vornel-crp name it before writing a crop over something else.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// From the file's size and its first bytes (as many as were read, up to a
// crop file's size): empty for a crop file, else "a PNG image of 3308 bytes",
// "a PCX image of ...", "a JSON file of ..." or "10485760 bytes". A crop file
// has no header, so any file of its size without another format's signature
// counts as one.
std::string foreign_file_kind(const uint8_t* head, size_t headsize, long long filesize);
