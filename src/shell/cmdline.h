// The command line: the crop file's name and the few options around it.
#pragma once

struct cmdline {
    enum action { RUN, HELP, VERSION, REFUSED } what = RUN;
    const char* name = nullptr;  // the crop file; null when none was given
    const char* bad = nullptr;   // the option refused
    int ignored = 0;             // arguments after the name
};

// Options come before a "--" and before the name; after "--" every argument
// is a name, so a file whose name starts with "-" can be opened. The first
// name counts; whatever follows it is ignored, options too.
cmdline parsecmdline(int argc, char** argv);
