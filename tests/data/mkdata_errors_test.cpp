// mkdata on a broken source: it stops, and names the file and the line to fix.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "built.h"
#include "support/replay.h"

namespace fs = std::filesystem;

namespace {

// Runs the mkdata program on temporary copies of the data sources and checks its exit status and
// messages. Untouched sources must give the same bytes as the build. For the faulty ones,
// break_copy spoils one line of a fresh copy and returns its number, run_mkdata collects the
// output, and the test looks for the expected text in it. Faults that sit on one line must also be
// reported with file name and line number.
std::string mkdata_bin() { return VORNEL_MKDATA_BIN; }

// mkdata's status and what it printed on either stream.
ProgramResult run_mkdata(const std::string& srcdir, const std::string& outdir) {
    RunOptions merged;
    merged.merge_stderr = true;
    return run_program(".", {mkdata_bin(), srcdir, outdir}, merged);
}

// A copy of the data sources in which the first line of `file` that begins
// with `from` is replaced by `to` (or, with an empty `from`, `to` is added at
// the end). Returns the number of the changed line.
int break_copy(const std::string& dir, const std::string& file, const std::string& from, const std::string& to) {
    // The copy throws if a file already exists in dir, so each call needs a fresh directory.
    fs::copy(std::string(VORNEL_SOURCE_DIR) + "/data", dir, fs::copy_options::recursive);
    std::ifstream in(dir + "/" + file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    // Stays 0 when no line matches. Callers must check for that, or they would run mkdata on
    // intact sources.
    int changed = 0;
    if (from.empty()) {
        lines.push_back(to);
        changed = int(lines.size());
    } else {
        // rfind with position 0 tests for a prefix, and leading blanks count: " 3 " does not match
        // a line that starts with "3 ". The search ends at the first hit, and the number returned
        // counts from 1, as in mkdata's messages.
        for (size_t i = 0; i < lines.size() && !changed; ++i)
            if (lines[i].rfind(from, 0) == 0) {
                lines[i] = to;
                changed = int(i) + 1;
            }
    }
    // Opening with trunc empties the file, so this has to come after all its lines have been read.
    std::ofstream out(dir + "/" + file, std::ios::trunc);
    for (const std::string& l : lines)
        out << l << "\n";
    return changed;
}

}  // namespace

// The sources are built from another directory than the real one, so this also shows that the
// paths do not find their way into the compared files.
TEST(Mkdata, BuildsFromTheSourcesAsTheyAre) {
    std::string tmp = make_temp_dir("mkdata-ok");
    fs::copy(std::string(VORNEL_SOURCE_DIR) + "/data", tmp + "/src", fs::copy_options::recursive);
    ProgramResult r = run_mkdata(tmp + "/src", tmp + "/out");
    EXPECT_EQ(r.status, 0) << r.out;
    // The same sources give the same files as the build's.
    for (const char* f : {"gralden.pal", "egafont.fnt", "tiles.til", "title.int", "mainscrn.int", "samples/wheat.crp",
                          "icon/vornel.svg", "icon/vornel.png"})
        EXPECT_EQ(read_file(tmp + "/out/" + f), read_file(built(f))) << f;
}

TEST(Mkdata, NamesTheFileAndLineOfABrokenSource) {
    // The whole line is replaced, not just its matching start. Replacing the line of colour 7 with
    // a second one for colour 3 therefore gives a duplicate, and the line expected in the message
    // is that of the second entry.
    const struct {
        const char* file;
        const char* from;  // the start of the line to spoil; "" appends
        const char* to;
        const char* says;
    } cases[] = {
        {"palette.txt", " 3 ", " 3  12 40 64", "blue 64 is out of range 0 to 63"},
        {"palette.txt", " 7 ", " 3  12 40 54", "colour 3 is given twice"},
        {"font.txt", "char A", "char AB", "one character"},
        {"tiles.txt", "0888", "08888", "needs 16 hex digits"},
        {"samples/wheat.txt", "pest_resistance", "pest_resistance 300", "out of range 0 to 255"},
        {"samples/wheat.txt", "pest_resistance", "pest_resistnce 30", "not a field of the crop record"},
        {"samples/wheat.txt", "|WHEAT SEED", "|WHEAT SEED FOR A FIELD|", "the box holds 16"},
        {"samples/wheat.txt", "name", "name \"Wheat@home\"", "but not '@'"},
        {"mainscreen.txt", "", "text 216 100 0 \"Oops\"", "reaches into hot box 3"},
        {"mainscreen.txt", "", "button 14 \"Pest\"", "painted by the program"},
        {"mainscreen.txt", "label 14", "label 14 above 0 @1", "hot box 1 has no label of its own"},
        {"mainscreen.txt", "label 14", "label 14 above 0 @42", "hot box number"},
        {"title.txt", "", "sparkle 3 4", "unknown command"},
        {"icon.txt", "..0000", "..00000000000000000000000000000..", "needs 32 hex digits"},
        {"icon.txt", "", "................................", "the icon has 32 rows; this is one more"},
    };
    for (const auto& c : cases) {
        std::string tmp = make_temp_dir("mkdata-bad");
        int line = break_copy(tmp + "/src", c.file, c.from, c.to);
        // Fails when the data sources have changed so that a case no longer finds its line; the
        // case then needs a new start text.
        ASSERT_GT(line, 0) << c.file << ": no line starts with \"" << c.from << "\"";
        ProgramResult r = run_mkdata(tmp + "/src", tmp + "/out");
        EXPECT_NE(r.status, 0) << c.file << " / " << c.to;
        std::string where =
            std::string(c.file).substr(std::string(c.file).rfind('/') + 1) + ":" + std::to_string(line) + ":";
        EXPECT_NE(r.out.find(where), std::string::npos) << "wanted " << where << " in: " << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << "wanted \"" << c.says << "\" in: " << r.out;
    }
}

// Each change takes one entry away, and the first two also repeat another one. Just the message is
// checked here, not the line: an entry that is absent, like colour 15, has no line of its own to
// point to.
TEST(Mkdata, NamesWhatIsMissing) {
    const struct {
        const char* file;
        const char* from;
        const char* to;
        const char* says;
    } cases[] = {
        {"font.txt", "char }", "char {", "is given twice"},
        {"tiles.txt", "tile 9", "tile 2", "tile 2 is given twice"},
        {"palette.txt", "15 ", "# none", "colour 15 is missing"},
    };
    for (const auto& c : cases) {
        std::string tmp = make_temp_dir("mkdata-missing");
        ASSERT_GT(break_copy(tmp + "/src", c.file, c.from, c.to), 0) << c.file;
        ProgramResult r = run_mkdata(tmp + "/src", tmp + "/out");
        EXPECT_NE(r.status, 0) << c.file;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}
