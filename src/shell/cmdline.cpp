// The command line: the crop file's name and the few options around it.
#include "shell/cmdline.h"

#include <cstring>

cmdline parsecmdline(int argc, char** argv) {
    cmdline c;
    bool optionsdone = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (c.name) {
            // changed[help-and-version]: arguments after the crop's name are ignored, as the
            // old editor did, and said so; options count only before it.
            c.ignored = argc - i;
            break;
        }
        if (!optionsdone && a[0] == '-') {
            if (std::strcmp(a, "--") == 0) {
                optionsdone = true;
                continue;
            }
            if (std::strcmp(a, "--recover") == 0) {
                c.recover = true;  // with a name: open it with its kept changes; alone: list them
                continue;
            }
            if (std::strcmp(a, "--follow") == 0) {
                if (i + 1 >= argc) {
                    c.what = cmdline::NO_VALUE;
                    c.bad = a;
                    return c;
                }
                c.follow = argv[++i];
                continue;
            }
            // changed[help-and-version]: options are answered, never opened
            // The first option answers for the whole line. No option is ever
            // taken for a name: "vornel --help" once opened, and Save then
            // created, a crop named "--help".
            if (std::strcmp(a, "-h") == 0 || std::strcmp(a, "--help") == 0) {
                c.what = cmdline::HELP;
            } else if (std::strcmp(a, "--version") == 0) {
                c.what = cmdline::VERSION;
            } else {
                c.what = cmdline::REFUSED;
                c.bad = a;
            }
            return c;
        }
        c.name = a;
    }
    return c;
}
