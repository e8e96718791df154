// Where writers meet one crop: they take turns on the folder's lock, a
// write in place cut off part way is undone by the next program on the
// file, and an export cut off part way is refused by import.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "cli/crp.h"
#include "support/otherwriters.h"
#include "system/folderlock.h"
#include "system/rollback.h"
#include "system/safewrite.h"

namespace fs = std::filesystem;

namespace {

running start(const std::string& dir, const std::vector<std::string>& args, const std::string& errfile) {
    std::vector<std::string> argv = {VORNEL_CRP_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return start_program(dir, argv, errfile);
}

class writers : public crp {
protected:
    ino_t dirinode() const {
        struct stat st {};
        stat(dir.c_str(), &st);
        return st.st_ino;
    }
    std::string realdir() const { return fs::canonical(dir).string(); }
};

// Every command that changes or makes a crop waits while another writer
// holds the folder's lock, writes nothing meanwhile, and goes on once the
// holder is gone (killed: the system drops its lock).
TEST_F(writers, every_writer_waits_for_the_folders_lock) {
    random_crop("f.crp", 5);
    ok({"template", "f.crp", "tpl.png"});
    ok({"export", "f.crp", "exp"});
    struct writer {
        std::vector<std::string> args;
        std::string target;
    };
    const std::vector<writer> cases = {
        {{"set", "f.crp", "pest=3"}, "f.crp"},
        {{"put", "f.crp", "tpl.png", "--force"}, "f.crp"},
        {{"import", "exp", "g.crp"}, "g.crp"},
        {{"new", "h.crp"}, "h.crp"},
    };
    for (const writer& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const bool existed = file_exists(path(c.target));
        const std::vector<uint8_t> before = existed ? bytes(c.target) : std::vector<uint8_t>{};
        random_crop("f.crp", 6);  // what put and set change
        const std::vector<uint8_t> f = bytes("f.crp");
        lockholder holder(dir);
        ASSERT_TRUE(holder.held());
        running r = start(dir, c.args, path("err"));
        ASSERT_GT(r.pid, 0);
        EXPECT_TRUE(seenwaiting(r.pid, dirinode())) << "it does not wait for the lock";
        EXPECT_EQ(bytes("f.crp"), f);
        EXPECT_EQ(file_exists(path(c.target)), existed) << "written while another held the lock";
        holder.end();
        EXPECT_EQ(r.wait(), 0) << r.err();
        EXPECT_EQ(r.err(), "");
        EXPECT_TRUE(file_exists(path(c.target)));
        if (c.target == "f.crp") {
            EXPECT_NE(bytes("f.crp"), f);
        }
    }
}

// The lock needs no more than a look into the folder: an ordinary user's
// set on their crop in a folder that refuses new files (root's, read-only)
// waits for it too, then writes the file in place, its old bytes' copy in
// the user's own state folder meanwhile.
TEST_F(writers, a_folder_that_refuses_new_files_is_locked_too) {
    const bool root = geteuid() == 0;
    const uid_t user = root ? 65534 : geteuid();
    const std::string ro = path("ro"), state = path("state");
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);  // the user may reach the folder
    fs::create_directory(ro);
    fs::create_directory(state);
    const std::vector<uint8_t> f = random_crop("ro/f.crp", 13);
    ASSERT_EQ(chmod(state.c_str(), 0700), 0);
    if (root) {
        ASSERT_EQ(chown(path("ro/f.crp").c_str(), user, user), 0);
        ASSERT_EQ(chown(state.c_str(), user, user), 0);
    }
    ASSERT_EQ(chmod(ro.c_str(), 0555), 0);
    std::vector<std::string> argv = {"/usr/bin/env", "XDG_STATE_HOME=" + state};
    if (root) {
        std::printf("run as user %u: root may make files in any folder\n", unsigned(user));
        argv.insert(argv.end(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    argv.insert(argv.end(), {VORNEL_CRP_BIN, "set", "ro/f.crp", "pest=3"});
    lockholder holder(ro);
    ASSERT_TRUE(holder.held());
    running r = start_program(dir, argv, path("err"));
    ASSERT_GT(r.pid, 0);
    struct stat st {};
    ASSERT_EQ(stat(ro.c_str(), &st), 0);
    // The program that waits is vornel-crp itself: env and setpriv become it.
    EXPECT_TRUE(seenwaiting(r.pid, st.st_ino)) << "it does not wait for the lock";
    EXPECT_EQ(bytes("ro/f.crp"), f);
    holder.end();
    EXPECT_EQ(r.wait(), 0) << r.err();
    EXPECT_EQ(r.err(), "");
    EXPECT_NE(bytes("ro/f.crp"), f);
    chmod(ro.c_str(), 0755);
    EXPECT_EQ(std::distance(fs::directory_iterator(ro), fs::directory_iterator()), 1) << "nothing new beside it";
    EXPECT_TRUE(fs::is_empty(state + "/vornel")) << "the copy goes once the write is done";
}

// A writer that waits past the bound gives up in words, with status 1,
// and writes nothing.
TEST_F(writers, a_writer_kept_waiting_past_the_bound_refuses) {
    const std::vector<uint8_t> f = random_crop("f.crp", 7);
    lockholder holder(dir);
    ASSERT_TRUE(holder.held());
    running r = start(dir, {"set", "f.crp", "pest=3"}, path("err"));
    EXPECT_EQ(r.wait(), 1);
    EXPECT_EQ(r.err(), "vornel-crp: cannot change f.crp: another program is writing in " + realdir() + " (waited " +
                           std::to_string(FOLDER_LOCK_WAIT_SECONDS) + " seconds for it)\n");
    EXPECT_EQ(bytes("f.crp"), f);
}

// Two set at once on one file, each changing another field: both changes
// are in the file every time, and both succeed (bench/writers.cpp runs a
// thousand pairs).
TEST_F(writers, two_sets_at_once_both_land) {
    const std::vector<uint8_t> base = random_crop("base.crp", 8);
    std::vector<std::vector<uint8_t>> expected;
    for (int v = 1; v <= 7; ++v) {
        write_file(path("want.crp"), base);
        ok({"set", "want.crp", "pest=" + std::to_string(v), "weed=" + std::to_string(v)});
        expected.push_back(bytes("want.crp"));
    }
    for (int round = 0; round < 60; ++round) {
        const int v = round % 7 + 1;
        write_file(path("f.crp"), base);
        running a = start(dir, {"set", "f.crp", "pest=" + std::to_string(v)}, path("err-a"));
        running b = start(dir, {"set", "f.crp", "weed=" + std::to_string(v)}, path("err-b"));
        ASSERT_EQ(a.wait(), 0) << a.err();
        ASSERT_EQ(b.wait(), 0) << b.err();
        ASSERT_EQ(bytes("f.crp"), expected[size_t(v - 1)]) << "round " << round << ": a change was lost";
    }
}

// What a write in place leaves when it is cut off at each of its steps
// (the copy of the old bytes taken by a writer since gone), and what the
// next vornel-crp on the file does with it: a file still half written gets
// its old bytes back, one written whole or not at all keeps them, and one
// changed since is left alone with the copy kept and named.
TEST_F(writers, a_write_in_place_cut_off_is_undone_by_the_next_vornel_crp) {
    std::mt19937 rng(9);
    std::vector<char> old(8000), now(CROP_BYTES);
    for (char& c : old)
        c = char(rng());
    for (char& c : now)
        c = char(rng());
    const auto joined = [](const std::vector<char>& head, size_t n, const std::vector<char>& tail, size_t size) {
        std::vector<uint8_t> v(tail.begin(), tail.begin() + long(size));
        std::copy(head.begin(), head.begin() + long(n), v.begin());
        return v;
    };
    const std::vector<uint8_t> oldbytes(old.begin(), old.end()), newbytes(now.begin(), now.end());
    std::vector<uint8_t> changed = newbytes;
    changed[100] = uint8_t(~(uint8_t(old[100]) | uint8_t(now[100])));  // neither the old byte nor the new
    if (changed[100] == uint8_t(old[100]) || changed[100] == uint8_t(now[100]))
        changed[100] ^= 0x55;
    struct cutoff {
        const char* when;
        std::vector<uint8_t> left;  // the file as the cut-off write left it
        bool writerlives;
        std::vector<uint8_t> after;
        bool said, copykept;
    };
    const std::vector<cutoff> cases = {
        {"part of the new bytes written", joined(now, 3000, old, CROP_BYTES), false, oldbytes, true, false},
        {"cut to size, nothing written", joined(old, 0, old, CROP_BYTES), false, oldbytes, true, false},
        {"putting back cut off", joined(old, 4000, now, CROP_BYTES), false, oldbytes, true, false},
        {"written whole", newbytes, false, newbytes, false, false},
        {"not begun", oldbytes, false, oldbytes, false, false},
        {"changed since", changed, false, changed, true, true},
        {"its writer still at work", joined(now, 3000, old, CROP_BYTES), true, joined(now, 3000, old, CROP_BYTES),
         false, true},
    };
    for (const cutoff& c : cases) {
        SCOPED_TRACE(c.when);
        write_file(path("f.crp"), oldbytes);
        const std::string copy = rollback_beside(path("f.crp"));
        if (c.writerlives) {
            struct stat st {};
            ASSERT_EQ(stat(path("f.crp").c_str(), &st), 0);
            rollback_copy r;
            std::string why;
            ASSERT_TRUE(r.take(path("f.crp"), st, old, now.data(), now.size(), why)) << why;
        } else {
            ASSERT_TRUE(copy_of_a_gone_writer(path("f.crp"), old, now));
        }
        ASSERT_TRUE(file_exists(copy));
        std::ofstream(path("f.crp"), std::ios::binary | std::ios::in | std::ios::out)
            .write(reinterpret_cast<const char*>(c.left.data()), long(c.left.size()));
        fs::resize_file(path("f.crp"), c.left.size());
        const ProgramResult r = vcrp({"show", "f.crp"});
        EXPECT_EQ(bytes("f.crp"), c.after);
        EXPECT_EQ(file_exists(copy), c.copykept);
        if (!c.said) {
            EXPECT_EQ(r.err.find("cut off"), std::string::npos) << r.err;
        } else if (c.copykept) {
            EXPECT_NE(r.err.find("vornel-crp: f.crp has changed since a write into it was cut off; the copy of its "
                                 "bytes from before that write is kept in " +
                                 copy + "\n"),
                      std::string::npos)
                << r.err;
        } else {
            EXPECT_NE(r.err.find("vornel-crp: put back the old content of f.crp, which a write cut off part way had "
                                 "left half written\n"),
                      std::string::npos)
                << r.err;
        }
        fs::remove(copy);
    }
}

// Writes in place (a hard-linked file) of 5890 bytes over a 4 MB file,
// killed at moments spread over the write: after the next vornel-crp on
// the file (by its other name), it is the old file or the new one, never a
// mixture (bench/writers.cpp kills more).
TEST_F(writers, killed_writes_in_place_leave_no_mixed_file_after_the_next_vornel_crp) {
    std::mt19937 rng(10);
    std::vector<uint8_t> old(4 << 20), now(CROP_BYTES);
    for (auto& b : old)
        b = uint8_t(rng());
    for (auto& b : now)
        b = uint8_t(rng());
    const auto reset = [&] {
        write_file(path("f.crp"), old);  // in place: the link stays
    };
    reset();
    ASSERT_EQ(link(path("f.crp").c_str(), path("g.crp").c_str()), 0);
    const auto writer = [&] {
        const pid_t child = fork();
        if (child == 0)
            _exit(safe_write_file(path("f.crp").c_str(), now.data(), now.size()) ? 0 : 1);
        return child;
    };
    // How long one whole write takes here.
    const auto began = std::chrono::steady_clock::now();
    const pid_t whole = writer();
    int status = 0;
    waitpid(whole, &status, 0);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(bytes("f.crp"), now);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began);
    int mixed = 0;
    for (int round = 0; round < 40; ++round) {
        reset();
        const pid_t child = writer();
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % (took.count() + 1)));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        vcrp({"show", "g.crp"});  // the other name finds the copy too
        const std::vector<uint8_t> got = bytes("f.crp");
        if (got != old && got != now)
            ++mixed;
    }
    EXPECT_EQ(mixed, 0);
}

// Export writes a marker first and removes it last; one cut off by a full
// disk leaves the marker and every old file whole, and import refuses the
// folder, naming the export. The user's own files there are never touched.
TEST_F(writers, an_export_cut_off_by_a_full_disk_is_refused_by_import) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a full disk needs root to mount a small file system";
    random_crop("f.crp", 11);
    const std::string out = path("out");
    fs::create_directory(out);
    if (mount("tmpfs", out.c_str(), "tmpfs", 0, "size=160k") != 0)
        GTEST_SKIP() << "cannot mount a small file system: " << std::strerror(errno);
    struct unmount {
        std::string at;
        ~unmount() { umount(at.c_str()); }
    } unmounted{out};
    write_file(path("out/notes.txt"), {'m', 'i', 'n', 'e'});
    write_file(path("out/.vornel-config"), {'m', 'i', 'n', 'e'});
    ok({"export", "f.crp", "out"});
    std::map<std::string, std::vector<uint8_t>> first;
    for (const auto& e : fs::directory_iterator(out))
        first[e.path().filename().string()] = read_file(e.path().string());
    EXPECT_EQ(first.count(".vornel-export-unfinished"), 0u);

    const ProgramResult big = vcrp({"export", "--scale", "24", "f.crp", "out"});
    EXPECT_EQ(big.status, 1);
    EXPECT_NE(big.err.find("No space left on device"), std::string::npos) << big.err;
    std::map<std::string, std::vector<uint8_t>> after;
    for (const auto& e : fs::directory_iterator(out))
        after[e.path().filename().string()] = read_file(e.path().string());
    ASSERT_EQ(after.count(".vornel-export-unfinished"), 1u) << "the marker stays";
    const std::vector<uint8_t> marker = after[".vornel-export-unfinished"];
    after.erase(".vornel-export-unfinished");
    EXPECT_EQ(after, first) << "every old file stays whole, and nothing of the cut-off export is left";

    const ProgramResult refused = vcrp({"import", "out", "g.crp"});
    EXPECT_EQ(refused.status, 1);
    const std::string which(marker.begin(), marker.end() - 1);
    EXPECT_EQ(which.rfind("the export of f.crp begun ", 0), 0u) << which;
    EXPECT_EQ(refused.err, "vornel-crp: out is not whole: " + which +
                               " was cut off before it ended, so its pictures and crop.json may be of two crops; "
                               "export again, or remove out/.vornel-export-unfinished to import what is there\n");
    EXPECT_FALSE(file_exists(path("g.crp")));

    // Exported again whole, it imports.
    ok({"export", "f.crp", "out"});
    EXPECT_FALSE(file_exists(path("out/.vornel-export-unfinished")));
    ok({"import", "out", "g.crp"});
    EXPECT_EQ(bytes("g.crp"), bytes("f.crp"));
}

// An exported folder edited by hand (a picture replaced by another, the
// name changed in crop.json) imports, and exporting into a folder leaves
// the user's own files there as they were.
TEST_F(writers, an_exported_folder_edited_by_hand_still_imports) {
    random_crop("f.crp", 12);
    fs::create_directory(path("out"));
    const std::vector<uint8_t> mine = {'k', 'e', 'e', 'p'};
    for (const char* name : {"notes.txt", ".vornel-config", ".vornel-backup"})
        write_file(path("out/") + name, mine);
    ok({"export", "f.crp", "out"});
    for (const char* name : {"notes.txt", ".vornel-config", ".vornel-backup"})
        EXPECT_EQ(read_file(path("out/") + name), mine) << name;
    EXPECT_FALSE(file_exists(path("out/.vornel-export-unfinished")));
    for (const auto& e : fs::directory_iterator(path("out")))
        EXPECT_NE(e.path().filename().string().rfind(".vornel-tmp-", 0), 0u) << e.path();

    fs::copy_file(path("out/field0.png"), path("out/field1.png"), fs::copy_options::overwrite_existing);
    const std::vector<uint8_t> j = bytes("out/crop.json");
    std::string text(j.begin(), j.end());
    const size_t name = text.find("\"name\": \"");
    ASSERT_NE(name, std::string::npos);
    const size_t end = text.find('"', name + 9);
    text.replace(name + 9, end - name - 9, "Hand Edited");
    write_file(path("out/crop.json"), std::vector<uint8_t>(text.begin(), text.end()));
    ok({"import", "out", "g.crp"});
    const std::string shown = ok({"show", "g.crp"});
    EXPECT_NE(shown.find("name \"Hand Edited"), std::string::npos) << shown;
    ok({"export", "g.crp", "again"});
    EXPECT_EQ(read_file(path("again/field1.png")), read_file(path("again/field0.png")));
}

}  // namespace
