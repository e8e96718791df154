// Kept changes on their own: where they go, that they come back whole, how
// several of one crop keep apart, the note of who holds a crop, and when the
// pacer writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

#include "history/keptfiles.h"
#include "history/keptwriter.h"
#include "state/checksum.h"
#include "support/replay.h"

namespace {

namespace fs = std::filesystem;

class Recovery : public ::testing::Test {
protected:
    std::string dir = make_temp_dir("recovery");
    std::string state = dir + "/state";
    void SetUp() override { ::setenv("XDG_STATE_HOME", state.c_str(), 1); }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    size_t files_in_state() const {
        size_t n = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(state + "/vornel", ec)) {
            (void)e;
            ++n;
        }
        return n;
    }
};

TEST_F(Recovery, TheFolderFollowsTheEnvironment) {
    const char* home = std::getenv("HOME");
    const std::string keep_home = home ? home : "";
    const struct {
        const char* xdg;
        const char* home;
        std::string want;
    } cases[] = {
        {"/s", "/h", "/s/vornel"},
        {nullptr, "/h", "/h/.local/state/vornel"},
        {"relative", "/h", "/h/.local/state/vornel"},  // only an absolute path counts
        {"", "/h", "/h/.local/state/vornel"},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)"));
        c.xdg ? ::setenv("XDG_STATE_HOME", c.xdg, 1) : ::unsetenv("XDG_STATE_HOME");
        c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        EXPECT_EQ(recovery_dir(), c.want);
    }
    ::setenv("HOME", keep_home.c_str(), 1);
}

TEST_F(Recovery, ACropIsKnownByItsAbsolutePathHoweverItIsNamed) {
    fs::create_directories(dir + "/a/b");
    const std::string key = recovery_key((dir + "/a/b/c.crp").c_str());
    EXPECT_EQ(key, fs::canonical(dir).string() + "/a/b/c.crp");
    EXPECT_EQ(recovery_key((dir + "/a/../a/b/c.crp").c_str()), key);
    const fs::path cwd = fs::current_path();
    fs::current_path(dir + "/a");
    EXPECT_EQ(recovery_key("b/c.crp"), key);
    fs::current_path(cwd);
}

TEST_F(Recovery, KeptChangesComeBackWholeAndGoWhenRemoved) {
    statebytes s(5926);
    std::mt19937 rng(1);
    for (auto& b : s)
        b = uint8_t(rng());
    // A path with a newline and a name of the same crop in another folder.
    const std::string a = "/x/y/wheat.crp", b = "/x/z/wheat.crp", odd = "/x/new\nline.crp";
    std::string why;
    ASSERT_TRUE(recovery_write(a, s, 1000, &why)) << why;
    ASSERT_TRUE(recovery_write(b, statebytes(5926, 7), 2000, &why)) << why;
    ASSERT_TRUE(recovery_write(odd, statebytes(3, 1), 3000, &why)) << why;
    keptchanges k;
    ASSERT_TRUE(recovery_read(a, k));
    EXPECT_EQ(k.path, a);
    EXPECT_EQ(k.when, 1000);
    EXPECT_EQ(k.state, s);
    ASSERT_TRUE(recovery_read(odd, k));
    EXPECT_EQ(k.state, statebytes(3, 1));
    const std::vector<keptchanges> all = recovery_list();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].path, a);  // oldest first
    EXPECT_EQ(all[2].path, odd);
    struct stat st;
    ASSERT_EQ(::stat((state + "/vornel").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "nobody else reads them";

    recovery_remove(a);
    EXPECT_FALSE(recovery_read(a, k));
    EXPECT_TRUE(recovery_read(b, k));
    EXPECT_FALSE(recovery_read("/x/y/never.crp", k));
}

TEST_F(Recovery, ABrokenKeptFileIsNoKeptChange) {
    std::string why;
    ASSERT_TRUE(recovery_write("/c.crp", statebytes(100, 5), 10, &why));
    const std::string file = recovery_list().at(0).file;
    std::vector<uint8_t> bytes = read_file(file);
    for (size_t cut : {bytes.size() - 1, size_t(30), size_t(5), size_t(0)}) {
        SCOPED_TRACE(cut);
        write_file(file, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut)));
        keptchanges k;
        EXPECT_FALSE(recovery_read("/c.crp", k));
    }
}

// What is no regular file in the folder (a FIFO without a writer, a folder)
// is no kept change and no note of a holder, and reading it blocks nothing:
// the editor looks for both at every start.
TEST_F(Recovery, AFifoOrAFolderInTheFolderIsSkippedWithoutBlocking) {
    const std::string key = "/f.crp";
    std::string why;
    ASSERT_TRUE(recovery_write(key, statebytes(100, 5), 10, &why)) << why;
    recovery_hold(key);
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(state + "/vornel"))
        files.push_back(e.path().string());
    ASSERT_EQ(files.size(), 2u) << "the kept changes and the note";
    // A read that blocks fails the test at once instead of hanging it.
    alarm(20);
    struct disarm {
        ~disarm() { alarm(0); }
    } disarmed;
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFOs" : "folders");
        for (const std::string& f : files) {
            fs::remove_all(f);
            if (fifo)
                ASSERT_EQ(mkfifo(f.c_str(), 0600), 0);
            else
                fs::create_directory(f);
        }
        keptchanges k;
        EXPECT_FALSE(recovery_read(key, k));
        EXPECT_TRUE(recovery_list().empty());
        EXPECT_EQ(recovery_other_holder(key), 0);
        recovery_release(key);
        EXPECT_EQ(files_in_state(), 2u) << "left as they are";
    }
}

// Each editor keeps its changes of a crop under its own name: a second
// editor's write, or this one's next, never replaces another's.
TEST_F(Recovery, ChangesOfTwoEditorsKeepApart) {
    std::string why;
    keptheader first, second;
    first.editor = "1-aaaa";
    second.editor = "2-bbbb";
    ASSERT_TRUE(recovery_write("/w.crp", statebytes(10, 1), 100, &why, first)) << why;
    ASSERT_TRUE(recovery_write("/w.crp", statebytes(10, 2), 101, &why, second)) << why;
    ASSERT_TRUE(recovery_write("/w.crp", statebytes(10, 3), 101, &why, second)) << why;  // its own, replaced
    std::vector<keptchanges> sets = recovery_sets("/w.crp");
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].editor, "2-bbbb") << "the newest first";
    EXPECT_TRUE(sets[0].state.empty()) << "only the headers are read";
    ASSERT_TRUE(recovery_load(sets[0], &why)) << why;
    EXPECT_EQ(sets[0].state, statebytes(10, 3));
    ASSERT_TRUE(recovery_load(sets[1], &why)) << why;
    EXPECT_EQ(sets[1].state, statebytes(10, 1));
    recovery_remove("/w.crp", "2-bbbb");  // removes what that editor wrote, not the other's
    sets = recovery_sets("/w.crp");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].editor, "1-aaaa");
    recovery_forget(sets[0]);
    EXPECT_EQ(files_in_state(), 0u);
}

TEST_F(Recovery, TheHolderIsAnotherLiveVornelOnly) {
    const std::string key = "/held.crp";
    EXPECT_EQ(recovery_other_holder(key), 0);
    recovery_hold(key);
    EXPECT_EQ(recovery_other_holder(key), 0) << "this process is no other";
    // A note left by a process that is gone, or by one that is no vornel.
    for (const auto& e : fs::directory_iterator(state + "/vornel")) {
        const std::string name = e.path().string();
        // Beyond the range of process ids: cast to -1, kill(-1, 0) answers
        // yes for root.
        for (const char* pid : {"999999999\n", "1\n", "junk\n", "99999999999999999999999\n", "-1\n", "0\n",
                                "4294967295\n", "18446744073709551615\n"}) {
            write_file(name, std::vector<uint8_t>(pid, pid + std::strlen(pid)));
            EXPECT_EQ(recovery_other_holder(key), 0) << pid;
        }
    }
    recovery_release(key);  // not ours any more: left alone
    EXPECT_EQ(files_in_state(), 1u);
    recovery_hold(key);
    recovery_release(key);
    EXPECT_EQ(files_in_state(), 0u);
}

// Kept files of the first format (a magic line, when, the lengths, the
// path, the state; no check) still come back whole.
TEST_F(Recovery, AFileOfTheFirstFormatIsRead) {
    const std::string key = "/old/wheat.crp";
    const statebytes st(5926, 9);
    std::string bytes = "vornel kept changes 1\n1700000000 " + std::to_string(key.size()) + " 5926\n" + key;
    bytes.append(st.begin(), st.end());
    ASSERT_TRUE(recovery_write(key, statebytes(1, 1), 1, nullptr));  // makes the folder
    recovery_remove(key);
    // The name the first format gave: the crop's name and the sum of its path.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(checksum_of(key.data(), key.size())));
    write_file(state + "/vornel/wheat.crp-" + hex + ".kept", std::vector<uint8_t>(bytes.begin(), bytes.end()));
    keptchanges k;
    ASSERT_TRUE(recovery_read(key, k));
    EXPECT_EQ(k.version, 1);
    EXPECT_EQ(k.when, 1700000000);
    EXPECT_EQ(k.state, st);
    EXPECT_TRUE(k.editor.empty());
}

// A file cut short or with one byte changed anywhere is refused, naming the
// file and why; its header alone may look whole.
TEST_F(Recovery, ADamagedFileIsRefusedByNameAndWhy) {
    const std::string key = "/d/c.crp";
    std::string why;
    keptheader head;
    head.base.exists = true;
    head.base.size = 5890;
    head.base.sum = 0x1234;
    head.what = "bars, toggles";
    ASSERT_TRUE(recovery_write(key, statebytes(5926, 5), 10, &why, head)) << why;
    std::vector<keptchanges> sets = recovery_sets(key);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].what, "bars, toggles");
    EXPECT_TRUE(sets[0].base == head.base);
    const std::string file = sets[0].file;
    const std::vector<uint8_t> bytes = read_file(file);
    const size_t pathat = std::string(bytes.begin(), bytes.end()).find(key);
    const struct {
        const char* what;
        size_t cut;     // bytes kept, or the whole
        size_t change;  // the byte flipped, or none
        const char* says;
    } cases[] = {
        {"cut in the state", bytes.size() - 100, SIZE_MAX, "cut short"},
        {"cut in the check", bytes.size() - 3, SIZE_MAX, "cut short"},
        {"cut in the header", 30, SIZE_MAX, "header"},
        {"a byte of the state", bytes.size(), bytes.size() - 500, "damaged"},
        {"a byte of the check", bytes.size(), bytes.size() - 5, "damaged"},
        {"a byte of the path", bytes.size(), pathat + 3, "damaged"},
        {"a digit of the time", bytes.size(), 22, "damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> b(bytes.begin(), bytes.begin() + long(c.cut));
        if (c.change != SIZE_MAX)
            b[c.change] ^= 0x01;
        write_file(file, b);
        std::vector<std::string> refused;
        sets = recovery_sets(key, &refused);
        std::string said;
        if (sets.size() == 1)
            EXPECT_FALSE(recovery_load(sets[0], &said));
        else
            said = refused.empty() ? "" : refused[0];
        EXPECT_EQ(said.rfind(file + ": ", 0), 0u) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        keptchanges k;
        EXPECT_FALSE(recovery_read(key, k));
    }
    write_file(file, bytes);
    keptchanges k;
    ASSERT_TRUE(recovery_read(key, k)) << "whole again";
    EXPECT_EQ(k.state, statebytes(5926, 5));
}

// Kept files are as private as the crop's owner bits allow, never more open.
TEST_F(Recovery, KeptFilesAreTheOwnersOnly) {
    ::umask(022);
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0666), mode_t(0)}) {
        SCOPED_TRACE(mode);
        const std::string crop = dir + "/m" + std::to_string(mode) + ".crp";
        if (mode != 0) {
            write_file(crop, std::vector<uint8_t>(5890, 1));
            ::chmod(crop.c_str(), mode);
        }
        std::string why;
        ASSERT_TRUE(recovery_write(recovery_key(crop.c_str()), statebytes(10, 1), 1, &why)) << why;
        const std::vector<keptchanges> sets = recovery_sets(recovery_key(crop.c_str()));
        ASSERT_EQ(sets.size(), 1u);
        struct stat st;
        ASSERT_EQ(::stat(sets[0].file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << (mode ? "" : "no crop file yet");
        EXPECT_EQ(::umask(022), mode_t(022)) << "the process's umask as it was: other threads' files get it";
    }
}

// The writer does its jobs in the order posted, off the caller's thread; a
// removal posted after a write leaves nothing, a write after a removal its
// state, and of writes posted while one runs the newest is what stays.
TEST_F(Recovery, TheWriterDoesItsJobsInTheirOrder) {
    const std::string key = recovery_key((dir + "/w.crp").c_str());
    auto write = [&](uint8_t b) {
        keptjob job;
        job.key = key;
        job.state = statebytes(64, b);
        return keptwriter_post(std::move(job));
    };
    auto remove = [&] {
        keptjob job;
        job.what = keptjob::REMOVE;
        job.key = key;
        return keptwriter_post(std::move(job));
    };
    const uint64_t first = write(1);
    remove();
    keptwriter_finish();
    EXPECT_TRUE(recovery_sets(key).empty()) << "removed after it was written";
    for (uint8_t b = 2; b < 40; ++b)
        write(b);
    keptwriter_finish();
    EXPECT_FALSE(keptwriter_busy());
    keptchanges k;
    ASSERT_TRUE(recovery_read(key, k));
    EXPECT_EQ(k.state, statebytes(64, 39)) << "the newest";
    const std::vector<keptdone> done = keptwriter_take();
    ASSERT_FALSE(done.empty());
    EXPECT_GE(done.front().seq, first) << "a job not yet begun may give way to a later one";
    for (size_t i = 1; i < done.size(); ++i)
        EXPECT_LT(done[i - 1].seq, done[i].seq) << "in the order posted";
    EXPECT_TRUE(done.back().ok);
    EXPECT_EQ(done.back().state, statebytes(64, 39));
    EXPECT_TRUE(keptwriter_take().empty()) << "each taken once";
}

// A folder that is a link, another user's, or writable by others is not
// used: nothing is kept there, nothing read from it, and the reason names it.
TEST_F(Recovery, AFolderNotTheUsersOwnIsRefused) {
    const std::string folder = state + "/vornel";
    const struct {
        const char* what;
        std::function<bool()> make;
        const char* says;
    } cases[] = {
        {"writable by all", [&] { return fs::create_directories(folder) && ::chmod(folder.c_str(), 0777) == 0; },
         "is writable by others (mode 0777)"},
        {"writable by its group", [&] { return fs::create_directories(folder) && ::chmod(folder.c_str(), 0770) == 0; },
         "is writable by others (mode 0770)"},
        {"a link",
         [&] {
             fs::create_directories(dir + "/elsewhere");
             fs::create_directories(state);
             return ::symlink((dir + "/elsewhere").c_str(), folder.c_str()) == 0;
         },
         "is a link"},
        {"another user's",
         [&] {
             return ::geteuid() == 0 && fs::create_directories(folder) && ::chmod(folder.c_str(), 0700) == 0 &&
                    ::chown(folder.c_str(), 65534, 65534) == 0;
         },
         "belongs to another user (uid 65534)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove_all(state, ec);
        fs::remove_all(dir + "/elsewhere", ec);
        if (std::string(c.what) == "another user's" && ::geteuid() != 0) {
            std::printf("skipped: another user's folder needs root to make\n");
            continue;
        }
        ASSERT_TRUE(c.make());
        std::string why;
        EXPECT_FALSE(recovery_write("/r.crp", statebytes(10, 1), 1, &why));
        EXPECT_EQ(why.rfind(folder + " " + c.says, 0), 0u) << why;
        EXPECT_TRUE(recovery_list().empty());
        recovery_hold("/r.crp");
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(folder, ec)) {
            (void)e;
            ++n;
        }
        EXPECT_EQ(n, 0u) << "nothing kept there";
    }
}

// A kept file that is a link to something that blocks on read (a FIFO, the
// kernel's log) is refused at once: the start and the listing never hang.
TEST_F(Recovery, ALinkToABlockingFileIsRefusedWithoutBlocking) {
    const std::string key = "/b.crp";
    std::string why;
    ASSERT_TRUE(recovery_write(key, statebytes(100, 5), 10, &why)) << why;
    const std::string file = recovery_sets(key).at(0).file;
    fs::remove(file);
    std::vector<std::string> targets = {dir + "/fifo"};
    ASSERT_EQ(mkfifo(targets[0].c_str(), 0600), 0);
    for (const char* log : {"/proc/kmsg", "/dev/kmsg"}) {
        if (::geteuid() == 0 && fs::exists(log))
            targets.push_back(log);
        else
            std::printf("skipped: %s (needs root and the file)\n", log);
    }
    alarm(20);
    struct disarm {
        ~disarm() { alarm(0); }
    } disarmed;
    for (const std::string& t : targets) {
        SCOPED_TRACE(t);
        fs::remove(file);
        ASSERT_EQ(::symlink(t.c_str(), file.c_str()), 0);
        std::vector<std::string> refused;
        EXPECT_TRUE(recovery_sets(key, &refused).empty());
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_NE(refused[0].find("a link"), std::string::npos) << refused[0];
        EXPECT_TRUE(recovery_list().empty());
        keptchanges k;
        EXPECT_FALSE(recovery_read(key, k));
    }
}

// The editor's main loop passes at least every 250 ms while it waits and at
// once after each change; a kill at any moment finds on file the state of
// every change made 2 s before it or earlier.
TEST(RecoveryPacer, AKillAtAnyMomentLosesAtMostTheLastTwoSeconds) {
    std::mt19937 rng(20);
    for (int run = 0; run < 200; ++run) {
        recoverypacer pacer;
        int64_t now = 0;
        int made = 0;               // changes made so far
        int onfile = 0;             // the change whose state is on file
        std::vector<int64_t> when;  // when each change was made
        when.push_back(0);
        const int64_t kill = 1000 + int64_t(rng() % 60000);
        while (now < kill) {
            now += 1 + int64_t(rng() % 250);
            if (now >= kill)
                break;
            if (rng() % 3 == 0) {  // a change in this pass
                when.push_back(now);
                ++made;
                pacer.changed();
            }
            if (pacer.due(now)) {
                onfile = made;
                pacer.written(now);
            }
        }
        // Every change older than 2 s at the kill is on file.
        int due = 0;
        for (int i = 1; i <= made; ++i)
            if (when[size_t(i)] <= kill - 2000)
                due = i;
        ASSERT_GE(onfile, due) << "run " << run << ": kill at " << kill;
    }
}

TEST(RecoveryPacer, NothingIsWrittenWhileNothingChanges) {
    recoverypacer pacer;
    EXPECT_FALSE(pacer.due(0));
    pacer.changed();
    EXPECT_TRUE(pacer.due(0)) << "the first change goes out at once";
    pacer.written(0);
    EXPECT_FALSE(pacer.pending());
    for (int64_t t = 0; t < 100000; t += 250)
        EXPECT_FALSE(pacer.due(t));
    pacer.changed();
    EXPECT_FALSE(pacer.due(500)) << "a second after the last write";
    EXPECT_TRUE(pacer.due(1000));
    pacer.settled();
    EXPECT_FALSE(pacer.due(5000)) << "back to the file: nothing to write";
}

}  // namespace
