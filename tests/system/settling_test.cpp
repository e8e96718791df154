// When a followed file has settled: changed, then the same inode, size and
// times for the whole moment; a change meanwhile starts the moment again,
// a file gone is not read, and a change under the read is caught. The clock
// is handed in, so no case depends on how fast the machine runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "system/settling.h"

namespace {

using ms = std::chrono::milliseconds;

class settling : public ::testing::Test {
protected:
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vornel-settling-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string file = (dir / "pic.png").string();
    settling_file::clock::time_point t0 = settling_file::clock::now();

    settling() { std::filesystem::create_directories(dir); }
    ~settling() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void write(const std::string& bytes) const { std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes; }
};

TEST_F(settling, a_file_is_read_once_it_stayed_the_same_for_the_whole_moment) {
    write("half");
    settling_file f(file, 200);
    EXPECT_EQ(f.wait_ms(t0), -1) << "nothing changed yet";
    f.changed(t0);
    EXPECT_EQ(f.wait_ms(t0 + ms(50)), 150);
    write("half and the rest");  // written on: the moment starts again
    EXPECT_EQ(f.wait_ms(t0 + ms(150)), 200);
    EXPECT_EQ(f.wait_ms(t0 + ms(300)), 50);
    EXPECT_EQ(f.wait_ms(t0 + ms(350)), 0) << "settled";
    EXPECT_TRUE(f.same_after_read(t0 + ms(351)));
    EXPECT_EQ(f.wait_ms(t0 + ms(400)), -1) << "read once";
}

TEST_F(settling, a_change_under_the_read_is_waited_for_again) {
    write("one");
    settling_file f(file, 200);
    f.changed(t0);
    ASSERT_EQ(f.wait_ms(t0 + ms(200)), 0);
    write("one, and more written while it was read");
    EXPECT_FALSE(f.same_after_read(t0 + ms(201)));
    EXPECT_EQ(f.wait_ms(t0 + ms(201)), 200);
    EXPECT_EQ(f.wait_ms(t0 + ms(401)), 0);
}

TEST_F(settling, a_file_gone_is_not_read_and_its_return_is_a_change) {
    write("x");
    settling_file f(file, 200);
    f.changed(t0);
    std::filesystem::remove(file);  // a save by rename, between its two steps
    EXPECT_EQ(f.wait_ms(t0 + ms(10)), 200);
    EXPECT_EQ(f.wait_ms(t0 + ms(210)), -1) << "nothing to read";
    write("back");
    f.changed(t0 + ms(300));
    EXPECT_EQ(f.wait_ms(t0 + ms(500)), 0);
}

}  // namespace
