// Fixed data files ("tiles.til", "gralden.pal", ...): looked up in the
// current directory first, then in the data directory of the build, then in
// that of the installation. They are only ever read.
#pragma once
#include <cstdio>
#include <string>

// The path under which `name` is found, or "" when it is nowhere.
std::string datafile_path(const char* name);
// Opened for reading ("rb"), or null.
FILE* datafile_open(const char* name);
