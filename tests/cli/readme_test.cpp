// The README's worked example, taken from the README itself and run as a
// user would run it, with vornel-crp on the PATH.
#include <cstdlib>
#include <filesystem>

#include "cli/crp.h"

namespace {

// Cuts the worked example out of the README, runs it as a shell script and compares its output
// with what the text quotes. A section runs from its heading to the next "## " heading or the end
// of the text; a missing heading fails the test and gives an empty string.
std::string readme_section(const std::string& readme, const std::string& heading) {
    const size_t at = readme.find("\n## " + heading + "\n");
    EXPECT_NE(at, std::string::npos) << "the README has a section \"" << heading << "\"";
    if (at == std::string::npos)
        return "";
    // Searching from at + 4 steps over this section's own marker. A "### " subheading does not end
    // the section, as its third # stands where the space must be.
    const size_t end = readme.find("\n## ", at + 4);
    return readme.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST_F(crp, the_readme_example_runs_as_written_and_prints_what_the_readme_says) {
    if (std::system("command -v pngtopnm >/dev/null && command -v ppmchange >/dev/null && "
                    "command -v pnmtopng >/dev/null") != 0)
        GTEST_SKIP() << "netpbm is not installed";
    const std::vector<uint8_t> bytes = read_file(std::string(VORNEL_SOURCE_DIR) + "/README.md");
    const std::string section =
        readme_section(std::string(bytes.begin(), bytes.end()), "Working with crop files from the command line");
    const size_t open = section.find("```sh\n");
    ASSERT_NE(open, std::string::npos) << "a shell example";
    const size_t close = section.find("```", open + 6);
    const std::string script = section.substr(open + 6, close - open - 6);
    write_file(path("example.sh"), std::vector<uint8_t>(script.begin(), script.end()));

    const size_t said = section.find("The last command prints `");
    ASSERT_NE(said, std::string::npos);
    const std::string printed = section.substr(said + 25, section.find('`', said + 25) - said - 25);

    const std::string bindir = std::filesystem::path(VORNEL_CRP_BIN).parent_path().string();
    const ProgramResult r = run_program(dir, {"/bin/sh", "-c", "PATH='" + bindir + "':\"$PATH\" sh example.sh"});
    // By itself sh carries on after a failed command and returns the last one's status, so empty
    // error output is what vouches for the earlier steps.
    EXPECT_EQ(r.err, "") << "no command failed";
    EXPECT_EQ(r.out, printed + "\n");
    EXPECT_EQ(r.status, 1) << "diff found the painted picture";
    EXPECT_TRUE(file_exists(path("rye-gold.crp")));
}

}  // namespace
