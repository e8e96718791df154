// put --watch: the crop file follows a picture written again and again, as
// a paint program saves it (in place, or a temporary file renamed over it),
// one line for each write; a picture that will not do leaves the crop as it
// was and the watch goes on; Ctrl+C ends it with 130.
#include <signal.h>

#include <cstdio>

#include "cli/crp.h"
#include "support/background.h"

namespace {

class put_watch : public crp {};

size_t lines_of(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

TEST_F(put_watch, three_writes_three_puts_and_ctrl_c_ends_with_130) {
    const std::vector<uint8_t> crop = random_crop("crop.crp", 1);
    std::vector<std::vector<uint8_t>> pictures;
    for (unsigned k = 0; k < 3; ++k) {
        const std::string from = "from" + std::to_string(k) + ".crp", png = "p" + std::to_string(k) + ".png";
        random_crop(from, 10 + k);
        ok({"template", from, png});
        pictures.push_back(bytes(png));
    }
    Background watch(dir, {VORNEL_CRP_BIN, "put", "--watch", "crop.crp", "pic.png"});
    ASSERT_TRUE(poll_until([&] { return watch.output().find("watching pic.png") != std::string::npos; }))
        << watch.output();

    for (unsigned k = 0; k < 3; ++k) {
        SCOPED_TRACE("write " + std::to_string(k));
        if (k == 1) {
            write_file(path(".pic.png.tmp"), pictures[k]);
            ASSERT_EQ(std::rename(path(".pic.png.tmp").c_str(), path("pic.png").c_str()), 0);
        } else {
            write_file(path("pic.png"), pictures[k]);
        }
        const std::string from = "from" + std::to_string(k) + ".crp";
        const auto put = [&] {
            const std::vector<uint8_t> now = bytes("crop.crp");
            return std::equal(now.begin(), now.begin() + long(PICTURE_PART), bytes(from).begin());
        };
        EXPECT_TRUE(poll_until(put)) << watch.output();
        EXPECT_TRUE(poll_until([&] { return lines_of(watch.output()) == k + 2; })) << watch.output();
    }
    // The rest of the crop stays as it was.
    const std::vector<uint8_t> now = bytes("crop.crp");
    EXPECT_TRUE(std::equal(now.begin() + long(PICTURE_PART), now.end(), crop.begin() + long(PICTURE_PART)));

    // Half a picture: said, and the crop keeps the last good one.
    write_file(path("pic.png"), std::vector<uint8_t>(pictures[0].begin(), pictures[0].begin() + 500));
    EXPECT_TRUE(poll_until([&] { return watch.output().find("pic.png not taken: ") != std::string::npos; }))
        << watch.output();
    EXPECT_EQ(bytes("crop.crp"), now);

    watch.signal(SIGINT);
    EXPECT_EQ(watch.wait(), 130) << watch.output();
    const std::string out = watch.output();
    EXPECT_EQ(out,
              "vornel-crp put: watching pic.png; each new write of it goes into crop.crp (Ctrl+C ends)\n"
              "crop.crp: the pictures of pic.png put\n"
              "crop.crp: the pictures of pic.png put\n"
              "crop.crp: the pictures of pic.png put\n"
              "vornel-crp put: pic.png not taken: an indexed PNG, 640 x 480: the file ends early\n");
}

TEST_F(put_watch, a_file_that_is_no_crop_ends_it_at_once) {
    write_file(path("notes.txt"), std::vector<uint8_t>(100, 'x'));
    const ProgramResult r = vcrp({"put", "--watch", "notes.txt", "pic.png"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("notes.txt"), std::string::npos) << r.err;
}

}  // namespace
