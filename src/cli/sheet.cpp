// sheet: every crop of a mod on one picture, to look over at a glance.
#include <sys/stat.h>

#include <cstdio>

#include "cli/commands.h"
#include "cli/cropdoc.h"
#include "sheet/contactsheet.h"
#include "system/safewrite.h"
#include "system/spelt.h"

int sheet_command(const std::vector<std::string>& inputs, const std::string& out, int scale, bool by_file) {
    std::vector<std::string> files;
    for (const std::string& in : inputs) {
        struct stat st;
        if (stat(in.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            const std::string why = crop_files_in(in, files);
            if (!why.empty())
                throw cli_error(why);
        } else {
            files.push_back(in);  // its row says so if it cannot be read
        }
    }
    if (files.empty())
        throw cli_error(inputs.size() == 1 ? "no crop files (*.crp) in " + inputs.front()
                                           : std::string("no crop files (*.crp) in the folders given"));
    // The sheet goes to the file as its rows are packed: a mod of thousands
    // of crops never lies in memory.
    std::vector<sheet_failure> failed;
    std::string why;
    const auto source = [&](const safe_write_put& put, std::string& werr) {
        bool written = true;
        why = make_contact_sheet(
            files, by_file ? sheet_order::file : sheet_order::name, scale,
            [&](const uint8_t* b, size_t n) { written = written && put(b, n); }, failed);
        if (!why.empty())
            werr = why;
        return why.empty() && written;
    };
    std::string werr;
    if (!safe_write_stream(out.c_str(), source, &werr)) {
        if (!why.empty())
            throw cli_error(why + (why.find("file \"") != std::string::npos
                                       ? " (set VORNEL_DATA_DIR to the folder that holds it)"
                                       : ""));
        throw cli_error("cannot write " + out + ": " + werr);
    }
    for (const sheet_failure& f : failed)
        std::fprintf(stderr, "vornel-crp: %s: %s (its row on the sheet says so)\n", spelt(f.file).c_str(),
                     spelt(f.why).c_str());
    return failed.empty() ? 0 : SHEET_ROWS_FAILED;
}
