// Fixed data files ("tiles.til", "gralden.pal", ...): looked up in the
// current directory first, then in these data directories, in order:
//   - VORNEL_DATA_DIR, when set;
//   - ../share/vornel beside the running program (so an installed tree can
//     be moved as a whole);
//   - the data directory the program was configured with: the build's for a
//     program run from its build tree, else the installation's.
// They are only ever read.
//
// VORNEL_DATA_DIR set but empty leaves the current directory only (tests use
// this to hide a data file).
//
// Only plain names are looked up in the data directories; a name that
// contains '/' is tried as given and nowhere else.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// The data directories after the current one, in the order they are tried,
// without repeats. For messages that say where a file was looked for.
std::vector<std::string> datafile_dirs();
// The path under which `name` is found, or "" when it is nowhere. Only
// regular files count: a directory or a FIFO of that name is passed over.
std::string datafile_path(const char* name);
// Opened for reading ("rb"), or null.
FILE* datafile_open(const char* name);
