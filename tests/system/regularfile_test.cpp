// Reading a whole file the user named: the bound on its size, said in the
// refusal; a file read to its end whatever its size said; what is not a
// regular file refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/replay.h"
#include "system/regularfile.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t MIB = size_t(1) << 20;

class ReadRegularFile : public ::testing::Test {
protected:
    std::string dir = make_temp_dir("regularfile");
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // A file of n bytes that differ from their neighbours, so that a part
    // read twice or left out shows.
    std::vector<uint8_t> put(const std::string& path, size_t n) {
        std::vector<uint8_t> bytes(n);
        for (size_t i = 0; i < n; ++i)
            bytes[i] = uint8_t(i * 7 + i / 251);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(n));
        return bytes;
    }
};

TEST_F(ReadRegularFile, ReadsUpToTheBoundAndRefusesPastItSayingBoth) {
    struct sized {
        size_t size;
        std::string why;
    };
    for (const sized& c : {sized{0, ""}, sized{1, ""}, sized{MIB - 1, ""}, sized{MIB, ""},
                           sized{MIB + 1, "the file is 1.1 MiB, more than the 1 MiB allowed"},
                           sized{3 * MIB, "the file is 3 MiB, more than the 1 MiB allowed"},
                           sized{3 * MIB + MIB / 2, "the file is 3.5 MiB, more than the 1 MiB allowed"}}) {
        const std::string path = dir + "/f" + std::to_string(c.size);
        const std::vector<uint8_t> written = put(path, c.size);
        std::vector<uint8_t> bytes(5, 0xAA);  // what a caller held before goes either way
        EXPECT_EQ(read_regular_file(path.c_str(), MIB, bytes), c.why) << c.size << " bytes";
        if (c.why.empty())
            EXPECT_TRUE(bytes == written) << c.size << " bytes read as they are";
        else
            EXPECT_TRUE(bytes.empty()) << c.size << " bytes";
    }
}

// A file may hold more than its size said when it was opened: one that grew
// meanwhile, or one of /proc, whose size is 0. It is read to its end, and
// refused once it is found to hold more than the bound.
TEST_F(ReadRegularFile, ReadsToTheEndWhateverTheSizeSaid) {
    const char* proc = "/proc/self/cmdline";
    struct stat st;
    if (stat(proc, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0)
        GTEST_SKIP() << "no /proc file that understates its size";
    std::ifstream in(proc, std::ios::binary);
    const std::vector<uint8_t> expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(expected.size(), 4u);

    std::vector<uint8_t> bytes;
    EXPECT_EQ(read_regular_file(proc, MIB, bytes), "");
    EXPECT_TRUE(bytes == expected) << bytes.size() << " bytes read of " << expected.size();

    EXPECT_NE(read_regular_file(proc, 4, bytes).find("more than"), std::string::npos)
        << "the bound holds when the size did not show the file too large";
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(read_regular_file(proc, expected.size(), bytes), "") << "a file just at the bound is read";
    EXPECT_EQ(bytes.size(), expected.size());
}

TEST_F(ReadRegularFile, RefusesWhatIsNotARegularFile) {
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct refused {
        std::string path, why;
    };
    for (const refused& c : {refused{dir, "Is a directory"}, refused{fifo, "not a regular file"},
                             refused{dir + "/none", "No such file or directory"}}) {
        std::vector<uint8_t> bytes(3, 1);
        EXPECT_EQ(read_regular_file(c.path.c_str(), MIB, bytes), c.why) << c.path;
        EXPECT_TRUE(bytes.empty()) << c.path;
    }
}

}  // namespace
