// Fixed data files ("tiles.til", "gralden.pal", ...): looked up in the
// current directory first, then in the data directory of the build, then in
// that of the installation. They are only ever read.
//
// The environment variable VORNEL_DATA_DIR, when set, replaces the build and
// installation data directories: the lookup is then the current directory,
// then VORNEL_DATA_DIR. Set but empty, it leaves the current directory only
// (tests use this to hide a data file).
//
// Only plain names are looked up in the data directories; a name that
// contains '/' is tried as given and nowhere else.
#pragma once
#include <cstdio>
#include <string>

// The path under which `name` is found, or "" when it is nowhere. Only
// regular files count: a directory of that name is passed over.
std::string datafile_path(const char* name);
// Opened for reading ("rb"), or null.
FILE* datafile_open(const char* name);
