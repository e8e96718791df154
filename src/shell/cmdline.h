// The command line: the crop file's name and the few options around it.
#pragma once

struct cmdline {
    enum action { RUN, HELP, VERSION, REFUSED, NO_VALUE } what = RUN;
    const char* name = nullptr;    // the crop file; null when none was given
    const char* bad = nullptr;     // the option refused, or the one whose value is missing
    int ignored = 0;               // arguments after the name
    bool recover = false;          // --recover: the kept changes, listed or restored
    const char* follow = nullptr;  // --follow PICTURE: the picture followed from the start
};

// Options come before a "--" and before the name; after "--" every argument
// is a name, so a file whose name starts with "-" can be opened. The first
// name counts; whatever follows it is ignored, options too.
cmdline parsecmdline(int argc, char** argv);
