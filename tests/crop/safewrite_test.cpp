// Writing a file so that nothing is lost: owner, group, links and special
// files kept as they are, no temporary file left behind, whole or not at all.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utime.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "crop/asuser.h"
#include "support/replay.h"
#include "system/safewrite.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t OWNER = 2000, OTHER = 2001;
constexpr gid_t SHARED = 3000, OWNERS_OWN = 3001;

std::vector<uint8_t> bytes(size_t size, uint8_t seed) {
    std::vector<uint8_t> v(size);
    for (size_t i = 0; i < size; ++i)
        v[i] = uint8_t(i * 31 + seed + i / 256);
    return v;
}

struct stat statof(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

std::vector<std::string> temps(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(".vornel-", 0) == 0)
            names.push_back(e.path().filename().string());
    return names;
}

void setage(const std::string& path, int seconds) {
    utimbuf t{};
    t.actime = t.modtime = time(nullptr) - seconds;
    ASSERT_EQ(utime(path.c_str(), &t), 0);
}

// The user's state folder, for a while.
class statehome {
public:
    explicit statehome(const std::string& dir) {
        const char* was = std::getenv("XDG_STATE_HOME");
        had_ = was != nullptr;
        if (had_)
            old_ = was;
        setenv("XDG_STATE_HOME", dir.c_str(), 1);
    }
    ~statehome() {
        if (had_)
            setenv("XDG_STATE_HOME", old_.c_str(), 1);
        else
            unsetenv("XDG_STATE_HOME");
    }
    statehome(const statehome&) = delete;
    statehome& operator=(const statehome&) = delete;

private:
    bool had_ = false;
    std::string old_;
};

class SafeWrite : public ::testing::Test {
protected:
    std::string dir;
    const std::vector<uint8_t> old = bytes(5890, 1), now = bytes(5890, 99);
    void SetUp() override {
        dir = make_temp_dir("safewrite");
        chmod(dir.c_str(), 0777);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    bool save(const std::string& name, std::string* why = nullptr, safewrite_link link = safewrite_link::follow) {
        return safe_write_file(path(name).c_str(), now.data(), now.size(), why, link);
    }
    void needroot() {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to give files to other users";
    }
};

// The saved file keeps its mode, owner and group, whoever saves it, and
// whether it is replaced or written in place.
TEST_F(SafeWrite, OwnerGroupAndModeAreKept) {
    needroot();
    struct savecase {
        const char* what;
        uid_t owner;
        gid_t group;
        mode_t mode;
        uid_t saver;
        gid_t savergroup;
        std::vector<gid_t> savergroups;
        bool root;  // saved as root, not as the user
    };
    const savecase cases[] = {
        {"root saves a user's private file", OWNER, OWNERS_OWN, 0600, 0, 0, {}, true},
        {"root saves a shared file", OWNER, SHARED, 0660, 0, 0, {}, true},
        {"a group member saves a shared file", OWNER, SHARED, 0660, OTHER, OTHER, {SHARED}, false},
        {"the owner saves a file of a group of theirs", OWNER, SHARED, 0640, OWNER, OWNERS_OWN, {SHARED}, false},
        {"the owner saves a file of a group not theirs", OWNER, SHARED, 0604, OWNER, OWNERS_OWN, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(path("f.crp"), old);
        ASSERT_EQ(chown(path("f.crp").c_str(), c.owner, c.group), 0);
        ASSERT_EQ(chmod(path("f.crp").c_str(), c.mode), 0);
        bool ok;
        std::string why;
        if (c.root) {
            ok = save("f.crp", &why);
        } else {
            asordinaryuser user(c.saver, c.savergroup, c.savergroups);
            ASSERT_TRUE(user.ok());
            ok = save("f.crp", &why);
        }
        ASSERT_TRUE(ok) << why;
        const struct stat st = statof(path("f.crp"));
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(read_file(path("f.crp")), now);
        EXPECT_TRUE(temps(dir).empty());
    }
}

// Where a new file would change what the old name means (a sticky folder
// that refuses the rename, a hard link), the file is written where it is.
TEST_F(SafeWrite, AStickyFolderAndHardLinksAreWrittenInPlace) {
    needroot();
    // Sticky folder: another user's file that we may write but not replace.
    fs::create_directory(path("sticky"));
    ASSERT_EQ(chmod(path("sticky").c_str(), 01777), 0);
    write_file(path("sticky/f.crp"), old);
    ASSERT_EQ(chown(path("sticky/f.crp").c_str(), OWNER, SHARED), 0);
    ASSERT_EQ(chmod(path("sticky/f.crp").c_str(), 0666), 0);
    const ino_t inode = statof(path("sticky/f.crp")).st_ino;
    {
        asordinaryuser user(OTHER, OTHER, {});
        ASSERT_TRUE(user.ok());
        std::string why;
        EXPECT_TRUE(save("sticky/f.crp", &why)) << why;
    }
    EXPECT_EQ(read_file(path("sticky/f.crp")), now);
    EXPECT_EQ(statof(path("sticky/f.crp")).st_ino, inode);
    EXPECT_EQ(statof(path("sticky/f.crp")).st_uid, OWNER);
    EXPECT_TRUE(temps(path("sticky")).empty());

    // Hard links: every name sees the new content.
    write_file(path("a.crp"), bytes(100, 7));  // a shorter old file: the rest is cut off
    ASSERT_EQ(link(path("a.crp").c_str(), path("b.crp").c_str()), 0);
    EXPECT_TRUE(save("a.crp"));
    EXPECT_EQ(read_file(path("a.crp")), now);
    EXPECT_EQ(read_file(path("b.crp")), now);
    EXPECT_EQ(statof(path("a.crp")).st_nlink, nlink_t(2));
}

// A folder that refuses new files (the user's own file in a folder of
// root's, or one made read-only): the file may be written, so it is, in
// place, where a new file could not be made.
TEST_F(SafeWrite, AFileInAFolderThatRefusesNewFilesIsWrittenInPlace) {
    fs::create_directory(path("locked"));
    write_file(path("locked/f.crp"), old);
    ASSERT_EQ(chmod(path("locked/f.crp").c_str(), 0644), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(path("locked/f.crp").c_str(), OWNER, OWNERS_OWN), 0);
    }
    ASSERT_EQ(chmod(path("locked").c_str(), 0555), 0);
    const ino_t inode = statof(path("locked/f.crp")).st_ino;
    // The copy of the old bytes goes to the user's state folder.
    const std::string state = path("state");
    fs::create_directory(state);
    ASSERT_EQ(chmod(state.c_str(), 0700), 0);
    if (root) {
        ASSERT_EQ(chown(state.c_str(), OWNER, OWNERS_OWN), 0);
    }
    const statehome home(state);
    bool ok, fresh;
    std::string why, freshwhy;
    {
        asordinaryuser user(root ? OWNER : getuid(), root ? OWNERS_OWN : getgid(), {});
        ASSERT_TRUE(user.ok());
        ok = save("locked/f.crp", &why);
        fresh = save("locked/new.crp", &freshwhy);
    }
    chmod(path("locked").c_str(), 0755);
    EXPECT_TRUE(fs::is_empty(state + "/vornel")) << "the copy goes once the write is done";
    EXPECT_TRUE(ok) << why;
    EXPECT_EQ(read_file(path("locked/f.crp")), now);
    EXPECT_EQ(statof(path("locked/f.crp")).st_ino, inode);
    EXPECT_EQ(statof(path("locked/f.crp")).st_mode & 07777, mode_t(0644));
    EXPECT_FALSE(fresh) << "a new file cannot be made there";
    EXPECT_EQ(freshwhy, "cannot write in folder " + path("locked") + ": Permission denied");
    EXPECT_TRUE(temps(path("locked")).empty());
}

// An access ACL (u:OTHER:rw-, with its mask as the group bits) and a user.*
// attribute go with the file: the named user keeps access and the owning
// group does not gain the mask's rights.
TEST_F(SafeWrite, TheACLAndExtendedAttributesAreKept) {
    write_file(path("f.crp"), old);
    ASSERT_EQ(chmod(path("f.crp").c_str(), 0640), 0);
    // The kernel's form of an ACL: a version, then (tag, permissions, id).
    struct entry {
        uint16_t tag, perm;
        uint32_t id;
    };
    const entry entries[] = {
        {0x01, 6, 0xFFFFFFFF}, {0x02, 6, OTHER}, {0x04, 4, 0xFFFFFFFF}, {0x10, 6, 0xFFFFFFFF}, {0x20, 0, 0xFFFFFFFF}};
    std::vector<uint8_t> acl = {2, 0, 0, 0};
    for (const entry& e : entries) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&e);
        acl.insert(acl.end(), p, p + sizeof e);
    }
    const std::string note = "sown 2026";
    if (setxattr(path("f.crp").c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
        setxattr(path("f.crp").c_str(), "user.vornel.note", note.data(), note.size(), 0) != 0)
        GTEST_SKIP() << "this file system keeps no ACL or user attribute: " << std::strerror(errno);
    const mode_t mode = statof(path("f.crp")).st_mode & 07777;
    ASSERT_EQ(mode, mode_t(0660)) << "the group bits show the ACL's mask";

    ASSERT_TRUE(save("f.crp"));
    EXPECT_EQ(read_file(path("f.crp")), now);
    EXPECT_EQ(statof(path("f.crp")).st_mode & 07777, mode);
    std::vector<uint8_t> got(256);
    const ssize_t n = getxattr(path("f.crp").c_str(), "system.posix_acl_access", got.data(), got.size());
    ASSERT_GT(n, 0) << std::strerror(errno);
    got.resize(size_t(n));
    EXPECT_EQ(got, acl);
    char value[64] = {};
    EXPECT_EQ(getxattr(path("f.crp").c_str(), "user.vornel.note", value, sizeof value), ssize_t(note.size()));
    EXPECT_EQ(std::string(value), note);
    EXPECT_TRUE(temps(dir).empty());
}

// fs.protected_symlinks switched on (and back) for a test, or why not.
class ProtectedSymlinks {
public:
    ProtectedSymlinks() {
        std::ifstream in(FILE);
        if (!(in >> was_)) {
            why_ = "cannot read " + std::string(FILE);
            return;
        }
        ok_ = was_ == 1 || set(1);
        if (!ok_)
            why_ = "cannot switch on " + std::string(FILE);
    }
    ~ProtectedSymlinks() {
        if (ok_ && was_ != 1)
            set(was_);
    }
    bool ok() const { return ok_; }
    const std::string& why() const { return why_; }

private:
    static constexpr const char* FILE = "/proc/sys/fs/protected_symlinks";
    static bool set(int v) {
        std::ofstream out(FILE);
        out << v << "\n";
        out.close();
        return bool(out);
    }
    int was_ = 0;
    bool ok_ = false;
    std::string why_;
};

// In a sticky folder anyone may write, a link is followed only as the
// kernel would: when it is the saver's or the folder owner's. A link that
// another user planted there cannot lead root's save to a root-only file.
TEST_F(SafeWrite, LinksInAStickyFolderAreFollowedAsTheKernelFollowsThem) {
    needroot();
    ProtectedSymlinks protection;
    if (!protection.ok())
        GTEST_SKIP() << protection.why();
    fs::create_directory(path("tmp"));
    ASSERT_EQ(chmod(path("tmp").c_str(), 01777), 0);
    struct linkcase {
        const char* what;
        uid_t linkowner;
        uid_t saver;
        bool followed;
    };
    const linkcase cases[] = {
        {"root through another user's link", OTHER, 0, false},
        {"root through the folder owner's link", 0, 0, true},
        {"a user through their own link", OTHER, OTHER, true},
        {"a user through a third user's link", OWNER, OTHER, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(path("target.crp"), old);
        ASSERT_EQ(chown(path("target.crp").c_str(), c.saver, c.saver), 0);
        ASSERT_EQ(chmod(path("target.crp").c_str(), 0600), 0);
        fs::remove(path("tmp/link.crp"));
        fs::create_symlink(path("target.crp"), path("tmp/link.crp"));
        ASSERT_EQ(lchown(path("tmp/link.crp").c_str(), c.linkowner, c.linkowner), 0);
        bool ok;
        std::string why;
        {
            asordinaryuser user(c.saver, c.saver, {});
            ASSERT_TRUE(c.saver == 0 || user.ok());
            ok = save("tmp/link.crp", &why);
        }
        EXPECT_EQ(ok, c.followed) << why;
        EXPECT_EQ(read_file(path("target.crp")), c.followed ? now : old);
        EXPECT_TRUE(fs::is_symlink(path("tmp/link.crp")));
        if (!c.followed) {
            EXPECT_EQ(why, path("tmp/link.crp") + " is another user's link in " + path("tmp") +
                               ", a sticky folder anyone may write: such a link is not followed");
        }
    }
}

// A write in place that fails puts the old bytes back and says so; one
// that has no room for the copy of the old bytes is not begun.
TEST_F(SafeWrite, AFailedWriteInPlacePutsTheOldBytesBack) {
    const std::vector<uint8_t> small = bytes(1000, 5);
    if (geteuid() != 0) {
        std::printf("a full disk needs root to mount one: only the write refused at once is tried\n");
    } else {
        // A file system with room for the crop's first page only: the copy
        // goes to the state folder, and the write fails part way.
        fs::create_directory(path("full"));
        if (mount("tmpfs", path("full").c_str(), "tmpfs", 0, "size=4k") != 0) {
            std::printf("cannot mount a small file system (%s): the full disk is not tried\n", std::strerror(errno));
        } else {
            const std::string state = path("state");
            fs::create_directory(state);
            chmod(state.c_str(), 0700);
            const statehome home(state);
            write_file(path("full/a.crp"), small);
            ASSERT_EQ(link(path("full/a.crp").c_str(), path("full/b.crp").c_str()), 0);
            std::string why;
            const bool ok = save("full/a.crp", &why);
            const std::vector<uint8_t> after = read_file(path("full/b.crp"));
            const bool emptystate = fs::is_empty(state + "/vornel");
            umount(path("full").c_str());
            EXPECT_FALSE(ok);
            EXPECT_EQ(why, "No space left on device; the old content was written back");
            EXPECT_EQ(after, small);
            EXPECT_TRUE(emptystate) << "the copy goes once the old bytes are back";
        }
    }
    write_file(path("a.crp"), small);
    ASSERT_EQ(link(path("a.crp").c_str(), path("b.crp").c_str()), 0);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    limit.rlim_cur = 3000;
    signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string why;
    const bool ok = save("a.crp", &why);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(ok);
    EXPECT_EQ(why.rfind("cannot write in place: no place for the copy of its old bytes", 0), 0u) << why;
    EXPECT_EQ(read_file(path("b.crp")), small);
    EXPECT_TRUE(temps(dir).empty());
}

// Only regular files are replaced: a FIFO, a socket or a device stays what
// it is, and the write is refused at once (a FIFO is never opened).
TEST_F(SafeWrite, SpecialFilesAreRefused) {
    ASSERT_EQ(mkfifo(path("fifo.crp").c_str(), 0666), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockpath = path("sock.crp");
    ASSERT_LT(sockpath.size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, sockpath.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    fs::create_symlink("/dev/null", path("null.crp"));
    for (const char* name : {"fifo.crp", "sock.crp", "null.crp"}) {
        SCOPED_TRACE(name);
        std::string why;
        EXPECT_FALSE(save(name, &why));
        EXPECT_EQ(why, "not a regular file");
    }
    close(sock);
    EXPECT_TRUE(fs::is_fifo(path("fifo.crp")));
    EXPECT_TRUE(fs::is_socket(path("sock.crp")));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(temps(dir).empty());
}

// Links: followed for a crop (a dangling one too: its target is created),
// replaced for a dump of fixed name.
TEST_F(SafeWrite, LinksAreFollowedOrReplacedAsAsked) {
    fs::create_directory(path("sub"));
    fs::create_symlink("sub/new.crp", path("dangling.crp"));
    fs::create_symlink(path("dangling.crp"), path("chain.crp"));
    EXPECT_TRUE(save("chain.crp"));
    EXPECT_TRUE(fs::is_symlink(path("chain.crp")));
    EXPECT_TRUE(fs::is_symlink(path("dangling.crp")));
    EXPECT_EQ(read_file(path("sub/new.crp")), now);

    write_file(path("victim.txt"), old);
    fs::create_symlink("victim.txt", path("eapicout.raw"));
    EXPECT_TRUE(save("eapicout.raw", nullptr, safewrite_link::replace));
    EXPECT_FALSE(fs::is_symlink(path("eapicout.raw")));
    EXPECT_EQ(read_file(path("eapicout.raw")), now);
    EXPECT_EQ(read_file(path("victim.txt")), old);
    // A hard link of that name is no way in either.
    fs::remove(path("eapicout.raw"));
    ASSERT_EQ(link(path("victim.txt").c_str(), path("eapicout.raw").c_str()), 0);
    EXPECT_TRUE(save("eapicout.raw", nullptr, safewrite_link::replace));
    EXPECT_EQ(read_file(path("eapicout.raw")), now);
    EXPECT_EQ(read_file(path("victim.txt")), old);

    fs::create_symlink("loop2.crp", path("loop1.crp"));
    fs::create_symlink("loop1.crp", path("loop2.crp"));
    std::string why;
    EXPECT_FALSE(save("loop1.crp", &why));
    EXPECT_EQ(why, std::strerror(ELOOP));
}

// A process id that has just ended.
pid_t endedprocess() {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// Temporary files that a killed save left are removed by a later save, or
// by safe_write_tidy at start-up, as soon as the process named in them is
// gone, or once they are stale; fresh ones of a live process (a save in
// progress) stay, and so does every name without our mark and a writer's
// id, however old: the user's own ".vornel-config" is no leftover of ours.
TEST_F(SafeWrite, StaleTemporaryFilesAreRemovedAtTheNextSave) {
    const std::string dead = ".vornel-tmp-" + std::to_string(endedprocess()) + "-abc123";
    const std::string live = ".vornel-tmp-1-abc123";  // init never ends
    const std::string ours = ".vornel-tmp-" + std::to_string(getpid()) + "-abc123";
    struct leftover {
        std::string name;
        bool stale;  // older than a save takes
        bool removed;
    };
    const std::vector<leftover> cases = {
        {dead, false, true},
        {live, false, false},
        {live.substr(0, live.size() - 1) + "4", true, true},  // init's id, but stale
        {ours, false, false},
        {".vornel-config", true, false},
        {".vornel-backup", true, false},
        {".vornel-old001", true, false},
        {".vornel-" + std::to_string(endedprocess()) + "-abc123", true, false},  // no mark
        {".vornel-tmp-99999999999999999999-abc123", true, false},                // no process id
        {".vornel-tmp-abc-abc123", true, false},
        {".vornel-tmp-1-abc12", true, false},
        {"keep.vornel-tmp-1-abcdef", true, false},
    };
    for (const std::function<void(const char*)>& tidy : std::vector<std::function<void(const char*)>>{
             [&](const char*) { EXPECT_TRUE(save("f.crp")); },
             [&](const char* name) { safe_write_tidy(path(name).c_str()); }}) {
        for (const leftover& c : cases) {
            write_file(path(c.name), old);
            if (c.stale)
                setage(path(c.name), STALE_TEMP_SECONDS + 60);
        }
        tidy("f.crp");
        for (const leftover& c : cases)
            EXPECT_EQ(file_exists(path(c.name)), !c.removed) << c.name;
    }
}

// Each folder is looked through once a process: litter that turns up
// after that stays until a later process. A folder of thousands of files is
// looked through at the second save into it, not the first.
TEST_F(SafeWrite, AProcessLooksForStaleFilesOncePerFolderAndInALargeOneAtItsSecondSave) {
    EXPECT_TRUE(save("f.crp"));
    write_file(path(".vornel-tmp-1-old001"), old);
    setage(path(".vornel-tmp-1-old001"), STALE_TEMP_SECONDS + 60);
    EXPECT_TRUE(save("f.crp"));
    EXPECT_TRUE(file_exists(path(".vornel-tmp-1-old001"))) << "this folder was looked through already";

    const std::string large = path("large");
    fs::create_directory(large);
    for (int i = 0; statof(large).st_size <= LARGE_LISTING_BYTES; ++i)
        for (int k = 0; k < 100; ++k)
            write_file(large + "/a-crop-file-with-a-long-name-" + std::to_string(i * 100 + k) + ".crp", old);
    write_file(large + "/.vornel-tmp-1-old002", old);
    setage(large + "/.vornel-tmp-1-old002", STALE_TEMP_SECONDS + 60);
    EXPECT_TRUE(save("large/f.crp"));
    EXPECT_TRUE(file_exists(large + "/.vornel-tmp-1-old002")) << "a single save is not slowed by the thousands";
    EXPECT_TRUE(save("large/g.crp"));
    EXPECT_FALSE(file_exists(large + "/.vornel-tmp-1-old002"));
}

// Saves killed at any moment: the file is always one whole version, and
// whatever a kill left behind is gone after the next save.
TEST_F(SafeWrite, KilledSavesLeaveAWholeFileAndNoLitter) {
    const std::vector<uint8_t> a = bytes(5890, 10), b = bytes(5890, 20);
    write_file(path("f.crp"), a);
    for (int round = 0; round < 20; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i) {
                const auto& v = i % 2 ? a : b;
                safe_write_file(path("f.crp").c_str(), v.data(), v.size());
            }
        }
        // Let it save a few times (the content changes), then kill it.
        for (int seen = 0; seen < 3;) {
            const std::vector<uint8_t> got = read_file(path("f.crp"));
            ASSERT_TRUE(got == a || got == b) << "round " << round << ": " << got.size() << " bytes";
            static std::vector<uint8_t> last;
            if (got != last)
                ++seen;
            last = got;
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const std::vector<uint8_t> got = read_file(path("f.crp"));
        ASSERT_TRUE(got == a || got == b) << "round " << round;
    }
    // The killed savers are gone: what they left goes at once, however new.
    EXPECT_TRUE(save("f.crp"));
    EXPECT_TRUE(temps(dir).empty());
    EXPECT_EQ(read_file(path("f.crp")), now);
}

}  // namespace

// A file made as it is written: its pieces joined, replaced or written in
// place; a source that fails halfway leaves the old file and no litter.
TEST_F(SafeWrite, AFileMadeAsItIsWrittenIsWholeOrNotAtAll) {
    const auto in_pieces = [&](size_t fail_after) {
        return [this, fail_after](const safe_write_put& put, std::string& why) {
            for (size_t at = 0; at < now.size(); at += 1000) {
                if (at >= fail_after) {
                    why = "the source ran dry";
                    return false;
                }
                if (!put(&now[at], std::min<size_t>(1000, now.size() - at)))
                    return false;
            }
            return true;
        };
    };
    write_file(path("a.crp"), old);
    std::string why;
    EXPECT_FALSE(safe_write_stream(path("a.crp").c_str(), in_pieces(3000), &why));
    EXPECT_EQ(why, "the source ran dry");
    EXPECT_EQ(read_file(path("a.crp")), old);
    EXPECT_TRUE(temps(dir).empty());

    EXPECT_TRUE(safe_write_stream(path("a.crp").c_str(), in_pieces(SIZE_MAX), &why)) << why;
    EXPECT_EQ(read_file(path("a.crp")), now);

    // In place (a hard link), a failing source puts the old bytes back.
    write_file(path("b.crp"), old);
    ASSERT_EQ(link(path("b.crp").c_str(), path("c.crp").c_str()), 0);
    EXPECT_FALSE(safe_write_stream(path("b.crp").c_str(), in_pieces(3000), &why));
    EXPECT_EQ(read_file(path("c.crp")), old);
    EXPECT_TRUE(safe_write_stream(path("b.crp").c_str(), in_pieces(SIZE_MAX), &why)) << why;
    EXPECT_EQ(read_file(path("c.crp")), now);
}

// A file system without unnamed files (O_TMPFILE), as this one is made to
// look here: the new content goes to a named temporary file, and a write
// that fails leaves none behind.
namespace {
std::atomic<int> unnamed_refused{-1};  // -1: passed through; else how many were refused

int open_as_asked(const char* name, int flags, va_list args) {
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
    if (unnamed_refused >= 0 && (flags & O_TMPFILE) == O_TMPFILE) {
        ++unnamed_refused;
        errno = EOPNOTSUPP;
        return -1;
    }
    using open_fn = int (*)(const char*, int, ...);
    static const open_fn real = reinterpret_cast<open_fn>(dlsym(RTLD_NEXT, "open"));
    return real(name, flags, mode);
}
}  // namespace

extern "C" int open(const char* name, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = open_as_asked(name, flags, args);
    va_end(args);
    return fd;
}
extern "C" int open64(const char* name, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = open_as_asked(name, flags, args);
    va_end(args);
    return fd;
}

TEST_F(SafeWrite, WithoutUnnamedFilesAFailedWriteLeavesNoTemporaryFile) {
    write_file(path("f.crp"), old);
    unnamed_refused = 0;
    std::string why;
    const bool failed = safe_write_stream(
        path("f.crp").c_str(),
        [&](const safe_write_put& put, std::string& said) {
            put(now.data(), 3000);
            said = "the disk is full";
            return false;
        },
        &why);
    const bool saved = save("g.crp");
    const int refused = unnamed_refused.exchange(-1);
    EXPECT_GE(refused, 2) << "the unnamed file was asked for, and refused, for both";
    EXPECT_FALSE(failed);
    EXPECT_EQ(why, "the disk is full");
    EXPECT_EQ(read_file(path("f.crp")), old);
    EXPECT_TRUE(saved);
    EXPECT_EQ(read_file(path("g.crp")), now);
    EXPECT_TRUE(temps(dir).empty());
}
