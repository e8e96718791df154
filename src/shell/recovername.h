// Which kept changes `vornel --recover NAME` means: NAME as the list shows
// it, as a path from the current folder, or the base name of one crop alone.
#pragma once
#include <string>
#include <vector>

struct recovername {
    enum result { FOUND, NONE, SEVERAL } what = NONE;
    std::string path;                  // the crop to open, when FOUND
    std::vector<std::string> choices;  // the crops of that base name, when SEVERAL
};

// `kept` are the crops' absolute paths whose changes are kept.
recovername find_recover_name(const char* name, const std::vector<std::string>& kept);
