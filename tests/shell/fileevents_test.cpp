// The crop file's events reach the history of changes and the window title
// through the one observer crop tells: after a Save nobody needs to look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "crop/cropfile.h"
#include "crop/fileevents.h"
#include "crop/hotboxes.h"
#include "history/keeper.h"
#include "history/undo.h"
#include "shell/replaycrop.h"
#include "shell/shellscreen.h"
#include "shell/windowtitle.h"
#include "state/editorcrop.h"
#include "support/replay.h"

namespace {

namespace fs = std::filesystem;

struct TitleHost : TestHost {
    std::string title;
    void set_title(const char* t) override { title = t; }
};

// Counts what it hears, and what the title was when it heard of a save.
struct Counter : cropfile_observer {
    TitleHost* host = nullptr;
    int read = 0, saved = 0, kept = 0, outside = 0;
    std::string title_at_save;
    void crop_read(const char*, const cropidentity&) override { ++read; }
    void crop_saved(const char*, const cropidentity& file) override {
        ++saved;
        title_at_save = host->title;
        EXPECT_TRUE(file.exists);
        EXPECT_EQ(file.size, 5890u);
    }
    void crop_kept(const char*, const std::string&) override { ++kept; }
    void crop_changed_outside(const char*) override { ++outside; }
};

class FileEvents : public ShellScreen {
protected:
    std::string dir = make_temp_dir("fileevents");
    TitleHost titles;
    Counter counter;
    size_t kept_files() const {
        size_t n = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir + "/state/vornel", ec))
            n += e.path().extension() == ".kept";
        return n;
    }
    void SetUp() override {
        ShellScreen::SetUp();
        ::setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
        ::setenv("VORNEL_DATA_DIR", VORNEL_BUILD_DATA_DIR, 1);
        titles.limit = 200000;
        host_install(&titles);
        counter.host = &titles;
        keeper_watch();
        windowtitle_watch();
        cropfile_watch(&counter);  // told after the two above
    }
    void TearDown() override {
        keeper_discard();
        cropfile_unwatch(&counter);
        windowtitle_watch(false);
        keeper_watch(false);
        ::setenv("XDG_STATE_HOME", VORNEL_TESTS_STATE, 1);
        ShellScreen::TearDown();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

TEST_F(FileEvents, ASaveIsHeardByTheHistoryAndTheTitleThroughTheObserver) {
    const std::string crop = dir + "/crop.crp";
    write_file(crop, a_crop(3));
    std::strcpy(workfilename, crop.c_str());
    read_crop_definition(workfilename);
    EXPECT_EQ(counter.read, 1);
    keeper_arrive(workfilename);
    EXPECT_EQ(titles.title, "vornel - crop.crp");

    hboxlist[34].bgvalue ^= 1;  // a toggle, as the main loop takes it in
    ASSERT_TRUE(undo_take_changes());
    keeper_after_change();
    ASSERT_EQ(kept_files(), 1u) << "the change is kept";

    savebutton(0, 0, 0, 0, 0);  // and nothing after it
    EXPECT_EQ(counter.saved, 1);
    EXPECT_EQ(counter.title_at_save, "vornel - crop.crp") << "the title heard of the save before the repaint";
    EXPECT_EQ(kept_files(), 0u) << "the history heard: the crop equals its file";
    EXPECT_NE(read_file(crop), a_crop(3));
    EXPECT_EQ(counter.outside, 0);
    EXPECT_EQ(counter.read, 1) << "a save is no read";

    // Another program writes the file: Save asks, and every watcher hears.
    write_file(crop, a_crop(4));
    hboxlist[34].bgvalue ^= 1;
    try {
        savebutton(0, 0, 0, 0, 0);
    } catch (const host_quit&) {
        // The box that asks waits for a click that never comes.
    }
    EXPECT_EQ(counter.outside, 1);
    EXPECT_EQ(counter.saved, 1) << "asked, not written";
    EXPECT_EQ(read_file(crop), a_crop(4));
}

}  // namespace
