// The few steps every writer of ours takes on a descriptor or a folder.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

// Writes all size bytes at offset at, again after a signal or a short
// write. False with errno set when it cannot.
bool write_all_at(int fd, const void* data, size_t size, off_t at);
// Brings a folder's entries to the disk (new names, renames, removals);
// "" is the current folder. Nothing is said when it cannot.
void sync_folder(const std::string& dir);
// The folder a path names a file in, without its slash: "." for a bare
// name, "/" for a file at the root.
std::string folder_of(const std::string& path);
