// Names from outside, made safe to print: control characters spelt out,
// letters of any script kept, and the folder named beside a relative name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/replay.h"
#include "system/spelt.h"

namespace {

TEST(Spelt, ControlCharactersAreSpeltOutAndLettersKept) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"wheat.crp", "wheat.crp"},
        {"a\x1b[2Jb.crp", "a\\x1b[2Jb.crp"},  // clears the screen when printed raw
        {"line\nbreak\r\t", "line\\x0abreak\\x0d\\x09"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"del\x7f", "del\\x7f"},
        {"Weizen-\xc3\xa4hre.crp", "Weizen-\xc3\xa4hre.crp"},  // UTF-8 letters as they are
        {"\xe6\x9e\x9c.crp", "\xe6\x9e\x9c.crp"},
        {"csi\xc2\x9b"
         "31m",
         "csi\\xc2\\x9b31m"},                     // U+009B, a control as much as ESC [
        {"latin1-\xe4.crp", "latin1-\\xe4.crp"},  // a byte that is no UTF-8
        {"cut\xe6\x9e", "cut\\xe6\\x9e"},         // a sequence cut short
        {"over\xc0\xaf", "over\\xc0\\xaf"},       // an overlong slash
        {"surrogate\xed\xa0\x80", "surrogate\\xed\\xa0\\x80"},
        {"back\\slash \"q\"", "back\\slash \"q\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spelt(c.text), c.shown) << c.shown;
}

TEST(Spelt, ARelativeNameIsShownWithTheFolderItWasLookedForIn) {
    const std::string dir = make_temp_dir("spelt");
    const std::string folder = dir +
                               "/my\x1b"
                               "crops";
    std::filesystem::create_directory(folder);
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    const std::string relative = name_in_folder("tomato-pic.png");
    const std::string absolute = name_in_folder("/tmp/x\ty.png");
    ASSERT_EQ(chdir(before), 0);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(relative, "tomato-pic.png in " + spelt(folder));
    EXPECT_NE(relative.find("my\\x1bcrops"), std::string::npos);
    EXPECT_EQ(absolute, "/tmp/x\\x09y.png");
}

}  // namespace
