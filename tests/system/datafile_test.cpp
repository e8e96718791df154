/*
 * Checks how a data file's name becomes a path: the current directory is tried first, then the
 * folder in VORNEL_DATA_DIR, then the program's own folders. The fixture builds a scratch tree,
 * works from its cwd and points the variable at its data, so a test steers the answer by where it
 * puts a file. Both settings belong to the whole process, so these tests cannot share one process
 * in parallel.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "system/datafile.h"

namespace {

namespace fs = std::filesystem;

void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Takes an open stream and closes it, so the caller must not use it again. c is an int because a
// 0xFF byte must stay distinct from EOF.
std::string contents(FILE* f) {
    std::string s;
    for (int c; (c = std::fgetc(f)) != EOF;)
        s += char(c);
    std::fclose(f);
    return s;
}

// A working directory and a data directory of the test's own.
class DataFile : public ::testing::Test {
protected:
    fs::path root, cwd, data, old_cwd;
    void SetUp() override {
        root = fs::temp_directory_path() / ("vornel-datafile-" + std::to_string(::getpid()));
        // The process id keeps test programs running at once apart; ids are reused, so a tree left
        // by an earlier run is cleared first.
        fs::remove_all(root);
        cwd = root / "cwd";
        data = root / "data";
        fs::create_directories(cwd);
        fs::create_directories(data);
        old_cwd = fs::current_path();
        fs::current_path(cwd);
        ::setenv("VORNEL_DATA_DIR", data.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("VORNEL_DATA_DIR");
        // Leave the scratch tree before deleting it, or the next SetUp would ask for a working
        // directory that is gone.
        fs::current_path(old_cwd);
        fs::remove_all(root);
    }
};

TEST_F(DataFile, CurrentDirectoryComesFirst) {
    put(cwd / "tiles.til", "here");
    put(data / "tiles.til", "there");
    EXPECT_EQ(datafile_path("tiles.til"), "tiles.til");
    EXPECT_EQ(contents(datafile_open("tiles.til")), "here");
}

TEST_F(DataFile, DataDirectoryWhenNotInTheCurrentOne) {
    put(data / "egafont.fnt", "font");
    EXPECT_EQ(datafile_path("egafont.fnt"), (data / "egafont.fnt").string());
    EXPECT_EQ(contents(datafile_open("egafont.fnt")), "font");
}

TEST_F(DataFile, MissingEverywhere) {
    EXPECT_EQ(datafile_path("absent.dat"), "");
    EXPECT_EQ(datafile_open("absent.dat"), nullptr);
    EXPECT_EQ(datafile_path(""), "");
}

TEST_F(DataFile, NamesWithAPathAreOnlyTriedAsGiven) {
    fs::create_directories(data / "sub");
    put(data / "sub" / "a.pal", "x");
    EXPECT_EQ(datafile_path("sub/a.pal"), "");
    // The same name is looked up again once its file exists, so an earlier miss must not be
    // remembered.
    fs::create_directories(cwd / "sub");
    put(cwd / "sub" / "a.pal", "y");
    EXPECT_EQ(datafile_path("sub/a.pal"), "sub/a.pal");
    const std::string absolute = (data / "sub" / "a.pal").string();
    EXPECT_EQ(datafile_path(absolute.c_str()), absolute);
}

TEST_F(DataFile, ADirectoryOfThatNameIsNotTheFile) {
    fs::create_directories(cwd / "gralden.pal");
    put(data / "gralden.pal", "pal");
    EXPECT_EQ(datafile_path("gralden.pal"), (data / "gralden.pal").string());
}

// The variable's folder is tried first, and the program's own folders after
// it: a folder holding one changed file changes only that one. This test
// program lives in the build tree, so the build's data folder is last and the
// installation's is not tried.
TEST_F(DataFile, DataDirectoryVariableComesBeforeTheProgramsOwnFolders) {
    put(data / "tiles.til", "mine");
    EXPECT_EQ(contents(datafile_open("tiles.til")), "mine");
    // The test's data folder has no egafont.fnt, so the search goes on to the build's copy.
    EXPECT_EQ(datafile_path("egafont.fnt"), std::string(VORNEL_BUILD_DATA_DIR) + "/egafont.fnt");
    const std::vector<std::string> dirs = datafile_dirs();
    ASSERT_GE(dirs.size(), 2u);
    EXPECT_EQ(dirs.front(), data.string());
    EXPECT_EQ(dirs.back(), VORNEL_BUILD_DATA_DIR);
    // Were both paths the same, the folder just found last would be the installation's too.
    if (std::string(VORNEL_INSTALL_DATA_DIR) != VORNEL_BUILD_DATA_DIR) {
        EXPECT_EQ(std::find(dirs.begin(), dirs.end(), VORNEL_INSTALL_DATA_DIR), dirs.end());
    }
}

TEST_F(DataFile, EmptyDataDirectoryVariableLeavesOnlyTheCurrentDirectory) {
    put(data / "tiles.til", "there");
    ::setenv("VORNEL_DATA_DIR", "", 1);
    EXPECT_TRUE(datafile_dirs().empty());
    EXPECT_EQ(datafile_path("tiles.til"), "");
    put(cwd / "tiles.til", "here");
    EXPECT_EQ(datafile_path("tiles.til"), "tiles.til");
}

}  // namespace
