// Reading and writing the crop definition file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "crop/asuser.h"
#include "crop/cropfile.h"
#include "crop/hotboxes.h"
#include "crop/ondisk.h"
#include "crop/savecheck.h"
#include "cropdata/hotboxvalues.h"
#include "state/cropvalue.h"
#include "support/editor.h"
#include "support/replay.h"
#include "support/screen.h"

namespace fs = std::filesystem;

namespace {

// The six blocks of the file: the pictures, the record and the texts.
std::vector<std::pair<uint8_t*, size_t>> fileblocks() {
    // The order matters: memoryimage() joins the blocks as listed and the tests compare the result
    // with whole files. The pictures come first, at indices 0 to 3, which the failed-open test
    // relies on.
    std::vector<std::pair<uint8_t*, size_t>> blocks = picture_buffers();
    blocks.push_back({reinterpret_cast<uint8_t*>(&workcropdata), sizeof workcropdata});
    // The file holds 386 bytes of text, but the buffer goes on for at least two more. Those are
    // left out here and checked apart, so an overrun does not hide inside the comparison.
    blocks.push_back({worktextdata, 386});
    return blocks;
}

// The buffers in file order, as the file holds them.
std::vector<uint8_t> memoryimage() {
    std::vector<uint8_t> out;
    for (auto [data, size] : fileblocks())
        out.insert(out.end(), data, data + size);
    return out;
}

// Gives the buffers a known filler before a read, so bytes the read leaves alone can be told from
// bytes it wrote. The two bytes behind the text get it too.
void fillbuffers(uint8_t byte) {
    for (auto [data, size] : fileblocks())
        std::memset(data, byte, size);
    worktextdata[386] = worktextdata[387] = byte;
}

// Distinct bytes everywhere, so a block read into the wrong place shows.
std::vector<uint8_t> fixturebytes(size_t size) {
    std::vector<uint8_t> v(size);
    // i * 7 alone repeats every 256 bytes; i / 251 shifts the pattern so that equal offsets in
    // neighbouring stretches differ. Byte 0 is 0x5C, while byte 256 is (1792 + 1) cut to 0x01,
    // then 0x5D after the xor. A byte depends on its index only, so a short fixture is a prefix of
    // a longer one.
    for (size_t i = 0; i < size; ++i)
        v[i] = uint8_t((i * 7 + i / 251) ^ 0x5C);
    return v;
}

// Finds temporary files of a save by the ".vornel-" in their names. It looks only in dir itself,
// not in folders below, and directory_iterator throws if dir does not exist, so callers check that
// first.
std::vector<std::string> leftovers(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".vornel-") != std::string::npos)
            names.push_back(e.path().filename().string());
    return names;
}

// Follows a symbolic link to its target, and drops the file type bits so that the result compares
// directly with a chmod value.
mode_t modeof(const std::string& path) {
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Gives each test its own folder, removed afterwards, and starts it with cleared box values and a
// zeroed record. A test that needs known bytes in the pictures or texts puts them there itself,
// with fillbuffers() or by reading a fixture.
class CropFile : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        screen_mode12h();
        dir = make_temp_dir("cropfile");
        chmod(dir.c_str(), 0777);  // the permission cases run as an ordinary user
        clear_box_values();
        std::memset(&workcropdata, 0, sizeof workcropdata);
    }
    // Tests leave files and folders without read or write permission, and a folder that lacks them
    // cannot be listed or emptied by an ordinary user. So the owner's rights come back first, on
    // the top folder before the walk into it. The error_code forms keep a failure here from
    // throwing.
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        for (const auto& e : fs::recursive_directory_iterator(dir, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    // Plain joining, with no clean-up of the name: path(".") gives the test folder itself, which
    // some cases use as a target that is a directory.
    std::string path(const std::string& name) const { return dir + "/" + name; }
};

TEST_F(CropFile, ReadFillsTheSixBlocksInFileOrderAndDerivesTheBars) {
    // 0x77 is the mark for untouched memory: after the read it must survive in the two bytes
    // behind the text and nowhere that the fixture says otherwise.
    fillbuffers(0x77);
    std::vector<uint8_t> bytes = fixturebytes(CROPFILE_SIZE);
    write_file(path("fixture.crp"), bytes);
    EXPECT_NE(read_crop_definition(path("fixture.crp").c_str()), 0);
    EXPECT_EQ(memoryimage(), bytes);
    // The two bytes behind the file's text stay the program's own.
    EXPECT_EQ(worktextdata[386], 0x77);
    EXPECT_EQ(worktextdata[387], 0x77);
    // The bars and toggles are no part of the file. The read must compute them from the record it
    // just loaded, so they are compared with values derived from that same record.
    for (int16_t box : BAR_BOXES)
        EXPECT_EQ(hboxlist[box].bgvalue, derived_bgvalue(workcropdata, box)) << box;
    for (int16_t box : TOGGLE_BOXES)
        EXPECT_EQ(hboxlist[box].bgvalue, derived_bgvalue(workcropdata, box)) << box;
}

// The fixture puts arbitrary bytes in the record, including numbers a bar can only show wrapped or
// cut. Saving carries the bar values back into the record, and this holds it to leaving fields
// alone whose bars were not moved.
TEST_F(CropFile, AnUneditedCropIsWrittenBackByteForByte) {
    std::vector<uint8_t> bytes = fixturebytes(CROPFILE_SIZE);
    write_file(path("in.crp"), bytes);
    ASSERT_NE(read_crop_definition(path("in.crp").c_str()), 0);
    ASSERT_EQ(write_crop_definition(path("out.crp").c_str()), 1);
    EXPECT_EQ(read_file(path("out.crp")), bytes);
    EXPECT_EQ(crop_write_error(), "");
    EXPECT_TRUE(leftovers(dir).empty());
}

TEST_F(CropFile, AReadOnlyCropIsShownNotBlanked) {
    std::vector<uint8_t> bytes = fixturebytes(CROPFILE_SIZE);
    write_file(path("ro.crp"), bytes);
    // For an ordinary user, an open that also asked for write access would fail at mode 0444, and
    // a failed open blanks the pictures and texts. The read must ask for reading only.
    chmod(path("ro.crp").c_str(), 0444);
    EXPECT_NE(read_crop_definition(path("ro.crp").c_str()), 0);
    EXPECT_EQ(memoryimage(), bytes);
}

// A failed open starts a new crop: Clear's blanks, everything else kept.
TEST_F(CropFile, AFailedOpenBlanksTextsNameAndPicturesOnly) {
    // "." is the test folder itself: it exists, yet holds no crop to read, and must end the same
    // way as a missing file.
    for (const char* name : {"missing.crp", "."}) {
        SCOPED_TRACE(name);
        // 0x42 is neither a space nor zero, so a byte that should have been blanked but was not
        // shows up, as does a kept byte that was changed.
        fillbuffers(0x42);
        // A different value per box, from 14001 to 38001, which still fits in 16 bits. Any box
        // that the failed open derived anew or mixed up with another would lose its number.
        for (int16_t box = 14; box <= 38; ++box)
            hboxlist[box].bgvalue = uint16_t(box * 1000 + 1);
        std::vector<uint8_t> recordbefore(reinterpret_cast<uint8_t*>(&workcropdata),
                                          reinterpret_cast<uint8_t*>(&workcropdata) + 128);
        EXPECT_EQ(read_crop_definition(path(name).c_str()), 0);
        // The blank runs over the whole text buffer, including the two bytes at 386 and 387 that a
        // successful read leaves alone.
        for (size_t i = 0; i < sizeof worktextdata; ++i)
            ASSERT_EQ(worktextdata[i], ' ') << i;
        for (size_t i = 0; i < 16; ++i)
            ASSERT_EQ(workcropdata.cropname[i], ' ') << i;
        // Indices 0 to 3 are the pictures. The record at 4 and the texts at 5 follow other rules
        // and are checked on their own.
        for (size_t i = 0; i < 4; ++i)
            for (size_t j = 0; j < fileblocks()[i].second; ++j)
                ASSERT_EQ(fileblocks()[i].first[j], 0) << i;
        const uint8_t* record = reinterpret_cast<const uint8_t*>(&workcropdata);
        // The name takes the first 16 bytes of the record, so the part that must be kept starts at
        // 16.
        for (size_t i = 16; i < 128; ++i)
            ASSERT_EQ(record[i], recordbefore[i]) << i;
        for (int16_t box = 14; box <= 38; ++box)
            EXPECT_EQ(hboxlist[box].bgvalue, uint16_t(box * 1000 + 1)) << box;
    }
}

// A short file fills the blocks as far as it goes; the rest keeps what it held.
TEST_F(CropFile, AShortFileFillsAsFarAsItGoes) {
    // The lengths stop inside a block, right where the record or the texts begin, and one byte
    // short of the full 5890. Length 0 counts as a successful read too: an empty file opens, so
    // nothing is blanked.
    for (size_t length : {size_t(0), size_t(1), size_t(1023), size_t(1024), size_t(4700), CROPRECORD_AT, size_t(5400),
                          CROPTEXTS_AT, size_t(5889)}) {
        SCOPED_TRACE(length);
        fillbuffers(0xAA);
        std::vector<uint8_t> bytes = fixturebytes(length);
        write_file(path("short.crp"), bytes);
        EXPECT_NE(read_crop_definition(path("short.crp").c_str()), 0);
        std::vector<uint8_t> want = bytes;
        // The expected image is the file's bytes followed by the filler: for length 1, one fixture
        // byte and then 5889 times 0xAA.
        want.resize(CROPFILE_SIZE, 0xAA);
        EXPECT_EQ(memoryimage(), want);
        // When the file ends inside the record, the bars must follow the mixture of new bytes and
        // filler that is now in memory.
        for (int16_t box : BAR_BOXES)
            EXPECT_EQ(hboxlist[box].bgvalue, derived_bgvalue(workcropdata, box)) << box;
    }
}

TEST_F(CropFile, ALongFileIsReadAsFarAsTheCropGoes) {
    // The filler shows whether the 700 surplus bytes ran on into the memory behind the texts.
    fillbuffers(0x33);
    std::vector<uint8_t> bytes = fixturebytes(CROPFILE_SIZE + 700);
    write_file(path("long.crp"), bytes);
    EXPECT_NE(read_crop_definition(path("long.crp").c_str()), 0);
    EXPECT_EQ(memoryimage(), std::vector<uint8_t>(bytes.begin(), bytes.begin() + CROPFILE_SIZE));
    EXPECT_EQ(worktextdata[386], 0x33);
    EXPECT_EQ(worktextdata[387], 0x33);
}

// The window title's "*": the crop differs from its file exactly when what
// Save would write is not what the file was read or saved with.
TEST_F(CropFile, TheCropDiffersFromItsFileWhenSaveWouldChangeIt) {
    const std::vector<uint8_t> bytes = fixturebytes(CROPFILE_SIZE);
    write_file(path("crop.crp"), bytes);
    ASSERT_NE(read_crop_definition(path("crop.crp").c_str()), 0);
    EXPECT_FALSE(crop_differs_from_disk());

    // make and undo are a pair: undo must bring back the exact bytes, because the check is on
    // content and not on whether something was ever touched.
    struct edit {
        const char* what;
        std::function<void()> make, undo;
    };
    // Taken before any edit and captured by value, since the undo steps run when hboxlist already
    // holds the edited numbers.
    const uint16_t bar = hboxlist[14].bgvalue, toggle = hboxlist[34].bgvalue;
    const edit edits[] = {
        {"a picture byte", [] { bigpicture[100] ^= 0x10; }, [] { bigpicture[100] ^= 0x10; }},
        {"a text byte", [] { worktextdata[3] ^= 1; }, [] { worktextdata[3] ^= 1; }},
        {"a bar moved", [] { hboxlist[14].bgvalue = uint16_t(hboxlist[14].bgvalue + 256); },
         [bar] { hboxlist[14].bgvalue = bar; }},
        {"a toggle flipped", [] { hboxlist[34].bgvalue ^= 1; }, [toggle] { hboxlist[34].bgvalue = toggle; }},
    };
    for (const edit& e : edits) {
        SCOPED_TRACE(e.what);
        e.make();
        EXPECT_TRUE(crop_differs_from_disk());
        e.undo();
        EXPECT_FALSE(crop_differs_from_disk()) << "the same bytes again";
    }
    // To judge a moved bar, its value has to be worked into a record. This copy proves that the
    // work is not done on workcropdata itself, which would alter the crop merely by asking.
    const std::vector<uint8_t> record(reinterpret_cast<uint8_t*>(&workcropdata),
                                      reinterpret_cast<uint8_t*>(&workcropdata) + sizeof workcropdata);
    hboxlist[14].bgvalue = uint16_t(bar + 256);
    EXPECT_TRUE(crop_differs_from_disk());
    EXPECT_EQ(std::memcmp(record.data(), &workcropdata, sizeof workcropdata), 0) << "judging changes nothing";

    // A save that fails leaves the file as it was; one that works matches.
    EXPECT_EQ(write_crop_definition(path("no/such/folder.crp").c_str()), 0);
    EXPECT_TRUE(crop_differs_from_disk());
    ASSERT_EQ(write_crop_definition(path("crop.crp").c_str()), 1);
    EXPECT_FALSE(crop_differs_from_disk());
    // The bar moved above was never undone, so the successful save has to have put it into the
    // file.
    EXPECT_NE(read_file(path("crop.crp")), bytes);
}

// No file, or one that is not one crop file long: Save would change it.
TEST_F(CropFile, ACropNotReadFromAWholeFileDiffersFromIt) {
    write_file(path("short.crp"), fixturebytes(CROPFILE_SIZE - 1));
    write_file(path("long.crp"), fixturebytes(CROPFILE_SIZE + 1));
    write_file(path("whole.crp"), fixturebytes(CROPFILE_SIZE));
    std::vector<uint8_t> png = fixturebytes(CROPFILE_SIZE);  // a crop's size, an image's signature
    // The length is right here and only the first 8 bytes tell that this is an image, so a check
    // by size alone would miss it.
    std::memcpy(png.data(), "\x89PNG\r\n\x1a\n", 8);
    write_file(path("png.crp"), png);
    for (const char* name : {"missing.crp", "short.crp", "long.crp", ".", "png.crp"}) {
        SCOPED_TRACE(name);
        // Starting each round from a crop that matches its file ensures that the difference found
        // below comes from the second read and not from the round before.
        ASSERT_NE(read_crop_definition(path("whole.crp").c_str()), 0);
        ASSERT_FALSE(crop_differs_from_disk());
        // The return value is left aside because it varies: 0 for the missing file and the folder,
        // nonzero for the short and long files, which are read as far as they go.
        read_crop_definition(path(name).c_str());
        EXPECT_TRUE(crop_differs_from_disk());
    }
}

// Every failed save: returns 0, says why, leaves what was there and no
// temporary file behind.
TEST_F(CropFile, AFailedSaveLeavesTheOldFileAndSaysWhy) {
    // prepare sets up the failure just before the save and undo lifts it right after, ahead of the
    // checks. reason is only the tail of the message; the loop puts "Could not save", the target
    // and a colon before it.
    struct failcase {
        const char* what;
        std::string target;
        bool needsordinaryuser;  // root may write anything
        std::function<void()> prepare;
        std::function<void()> undo;
        std::string reason;
    };
    const std::vector<uint8_t> old = fixturebytes(CROPFILE_SIZE);
    rlimit savedlimit{};
    getrlimit(RLIMIT_FSIZE, &savedlimit);
    const failcase cases[] = {
        {"read-only file", path("ro.crp"), true,
         [&] {
             write_file(path("ro.crp"), old);
             chmod(path("ro.crp").c_str(), 0444);
         },
         [] {}, "Permission denied"},
        // A file there already is written in place (see the safe write's tests).
        {"new file in an unwritable directory", path("locked/new.crp"), true,
         [&] {
             fs::create_directory(path("locked"));
             chmod(path("locked").c_str(), 0555);
         },
         [&] { chmod(path("locked").c_str(), 0755); },
         "cannot write in folder " + path("locked") + ": Permission denied"},
        {"missing directory", path("nowhere/in.crp"), false, [] {}, [] {},
         "cannot write in folder " + path("nowhere") + ": No such file or directory"},
        {"a directory", path("adir"), false, [&] { fs::create_directory(path("adir")); }, [] {}, "Is a directory"},
        {"disk full part way", path("big.crp"), false,
         [&] {
             // The old file is written before the limit is lowered, as its 5890 bytes would not
             // fit under 3000 either.
             write_file(path("big.crp"), old);
             // Passing the size limit raises SIGXFSZ, which by default ends the process. Ignored,
             // it lets the write fail with EFBIG instead, the "File too large" expected below.
             signal(SIGXFSZ, SIG_IGN);
             rlimit small = savedlimit;
             // Only the soft limit goes down. The hard limit stays, so that undo can raise the
             // soft one again without special rights.
             small.rlim_cur = 3000;
             setrlimit(RLIMIT_FSIZE, &small);
         },
         [&] {
             setrlimit(RLIMIT_FSIZE, &savedlimit);
             signal(SIGXFSZ, SIG_DFL);
         },
         "File too large"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        tc.prepare();
        // Asked after prepare, which creates the file. The folder and the targets that do not
        // exist have no old content to compare later.
        bool existed = fs::is_regular_file(tc.target);
        std::memset(bigpicture, 0x99, sizeof bigpicture);  // different from what is there
        int16_t result;
        if (tc.needsordinaryuser) {
            // Rights are dropped for the save alone: the destructor at the end of this block
            // restores them before undo and the checks run. When the tests do not run as root, the
            // object changes nothing and ok() is true.
            asordinaryuser user;
            ASSERT_TRUE(user.ok());
            result = write_crop_definition(tc.target.c_str());
        } else {
            result = write_crop_definition(tc.target.c_str());
        }
        tc.undo();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(std::string(crop_write_error()), "Could not save " + tc.target + ": " + tc.reason);
        if (existed) {
            EXPECT_EQ(read_file(tc.target), old);
        }
        std::string parent = fs::path(tc.target).parent_path().string();
        // For the missing-folder case there is no parent to list, and leftovers() would throw.
        if (fs::is_directory(parent)) {
            EXPECT_TRUE(leftovers(parent).empty());
        }
    }
}

TEST_F(CropFile, SavingKeepsTheFilesPermissionBits) {
    // None of these is 0644, which a new file gets under the common umask 022, so a save that made
    // a fresh file without copying the mode would be noticed. Each keeps the owner's write bit,
    // without which an ordinary user could not save.
    for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0664), mode_t(0705)}) {
        SCOPED_TRACE(mode);
        write_file(path("kept.crp"), fixturebytes(CROPFILE_SIZE));
        chmod(path("kept.crp").c_str(), mode);
        ASSERT_EQ(write_crop_definition(path("kept.crp").c_str()), 1);
        EXPECT_EQ(modeof(path("kept.crp")), mode);
        EXPECT_EQ(read_file(path("kept.crp")), memoryimage());
    }
}

TEST_F(CropFile, ANewFileGetsTheUsualModeUnderTheUmask) {
    // 0666 with the bits of 027 taken away is 0640.
    mode_t old = umask(027);
    int16_t result = write_crop_definition(path("new.crp").c_str());
    // Restored before the ASSERT, which leaves the test at once on failure and would otherwise
    // pass the odd umask on to later tests.
    umask(old);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(modeof(path("new.crp")), mode_t(0640));
    EXPECT_EQ(read_file(path("new.crp")), memoryimage());
}

TEST_F(CropFile, SavingThroughALinkWritesTheFileItNames) {
    write_file(path("real.crp"), fixturebytes(CROPFILE_SIZE));
    // The link's target is relative, so it must be resolved from the link's own folder and not
    // from the working directory.
    fs::create_symlink("real.crp", path("link.crp"));
    std::memset(fieldpicture, 0x21, sizeof fieldpicture);
    ASSERT_EQ(write_crop_definition(path("link.crp").c_str()), 1);
    // A save that renamed a new file over the given name would turn the link into a regular file
    // and leave real.crp with its old bytes.
    EXPECT_TRUE(fs::is_symlink(path("link.crp")));
    EXPECT_EQ(read_file(path("real.crp")), memoryimage());
}

// What a read found, in the words the user sees; a crop that is there but
// could not be read is never replaced by the blank shown in its place.
TEST_F(CropFile, AReadSaysWhatItFoundAndAnUnreadableCropIsNotOverwritten) {
    struct readcase {
        const char* name;
        std::function<void(const std::string&)> make;  // null: nothing of that name
        cropread result;
        std::string note;  // with NAME for the name
        bool saverefused;  // "exists but could not be read"
    };
    const std::vector<uint8_t> whole = fixturebytes(CROPFILE_SIZE);
    // The short.crp row is in fact longer than a crop, 12345 bytes against 5890: any wrong size
    // gets this note. The fifo row also guards against a hang, since a plain open of a fifo for
    // reading waits until some process opens it for writing.
    const readcase cases[] = {
        {"whole.crp", [&](const std::string& p) { write_file(p, whole); }, cropread::whole, "", false},
        {"missing.crp", nullptr, cropread::missing, "NAME does not exist: a new blank crop; Save creates it", false},
        {"nowhere/missing.crp", nullptr, cropread::missing,
         "NAME does not exist, nor does its folder: a new blank crop that Save cannot write there", false},
        {"short.crp", [&](const std::string& p) { write_file(p, fixturebytes(12345)); }, cropread::notcrop,
         "NAME is 12345 bytes, not a crop file of 5890 bytes: shown as far as it goes", false},
        {"folder.crp", [](const std::string& p) { fs::create_directory(p); }, cropread::notcrop,
         "NAME is a folder, not a crop file: a new blank crop", false},
        {"writeonly.crp",
         [&](const std::string& p) {
             write_file(p, whole);
             chmod(p.c_str(), 0200);
         },
         cropread::failed, "Could not read NAME: Permission denied", true},
        {"fifo.crp", [](const std::string& p) { mkfifo(p.c_str(), 0666); }, cropread::failed,
         "Could not read NAME: not a regular file", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = path(c.name);
        if (c.make)
            c.make(name);
        std::string note = c.note;
        // A note names the file at most once, so one replacement is enough; the empty note of a
        // whole crop has nothing to replace.
        if (size_t at = note.find("NAME"); at != std::string::npos)
            note.replace(at, 4, name);
        const std::vector<uint8_t> before = fs::is_regular_file(name) ? read_file(name) : std::vector<uint8_t>{};
        // Judged below only for refused saves and missing files. The other saves run as the
        // ordinary user too, and may fail merely because the file belongs to someone else.
        int16_t saved;
        {
            // Read and save share one block because the refusal hangs on what the last read found.
            // The block's end restores the rights that the chmod and the comparison below need.
            asordinaryuser user;  // root could read the write-only file
            ASSERT_TRUE(user.ok());
            read_crop_definition(name.c_str());
            EXPECT_EQ(crop_read_result(), c.result);
            EXPECT_EQ(crop_read_note(), note);
            saved = write_crop_definition(name.c_str());
        }
        if (c.saverefused) {
            EXPECT_EQ(saved, 0);
            EXPECT_EQ(std::string(crop_write_error()), name + " exists but could not be read; not saved");
        }
        // The fifo is refused as well, but it has no content that could be compared, and reading
        // it would block.
        if (fs::is_regular_file(name) && c.saverefused) {
            chmod(name.c_str(), 0600);
            EXPECT_EQ(read_file(name), before);
        }
        if (c.result == cropread::missing) {
            // What the note promised is what Save does.
            const bool promised = c.note.find("Save creates it") != std::string::npos;
            EXPECT_EQ(saved, promised ? 1 : 0) << crop_write_error();
        }
    }
    // Reading another crop lifts the refusal: it was about what was shown.
    read_crop_definition(path("whole.crp").c_str());
    // The loop has set this file to 0600 by now, so only a refusal still remembered from the
    // earlier read could stop the save.
    EXPECT_EQ(write_crop_definition(path("writeonly.crp").c_str()), 1) << crop_write_error();
}

// What Save asks before it writes: once about a file that was no crop file
// when read (named by what it is), once about a change made on disk by
// another program since the read or the last save. The Save after a
// question writes; a Save that finds nothing to ask writes at once.
TEST_F(CropFile, SaveAsksOnceAboutAFileThatIsNoCropOrWasChanged) {
    const std::string crp = std::string(VORNEL_CRP_BIN);
    std::vector<uint8_t> png(3308, 0);
    std::memcpy(png.data(), "\x89PNG\r\n\x1a\n", 8);
    std::vector<uint8_t> pcx(2000, 0);
    // The start of a PCX header: the signature byte 0x0A, version 5, run-length encoding, 1 bit
    // per pixel, and 4 colour planes at offset 65. The rest stays zero.
    pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 1, pcx[65] = 4;
    const std::string json = "{\n  \"format\": \"notes\"\n}\n";
    const auto later = [](const std::string& name) {  // a write that keeps size and inode
        std::vector<uint8_t> b = read_file(name);
        // Flipping all bits of one byte is sure to change it, and a second call brings the old
        // byte back.
        b[100] ^= 0xFF;
        write_file(name, b);
        struct stat st;
        stat(name.c_str(), &st);
        // Moves the modification time two seconds past that of the write, so the change shows even
        // where the file system keeps coarse times. The access time is passed through unchanged.
        const timespec t[2] = {st.st_atim, {st.st_mtim.tv_sec + 2, st.st_mtim.tv_nsec}};
        utimensat(AT_FDCWD, name.c_str(), t, 0);
    };
    struct askcase {
        const char* what;
        std::function<void(const std::string&)> before;   // the file as read
        std::function<void(const std::string&)> between;  // what happens before Save
        std::string asks;                                 // NAME for the file's name; empty: no question
    };
    const askcase cases[] = {
        // clang-format off
        {"a crop file, unchanged", [&](const std::string& n) { write_file(n, fixturebytes(CROPFILE_SIZE)); }, {}, ""},
        {"no file, still none", [](const std::string&) {}, {}, ""},
        {"a PNG image", [&](const std::string& n) { write_file(n, png); }, {},
         "NAME is a PNG image of 3308 bytes, not a crop file.\nSave again to write this crop over it."},
        {"a PCX image", [&](const std::string& n) { write_file(n, pcx); }, {},
         "NAME is a PCX image of 2000 bytes, not a crop file.\nSave again to write this crop over it."},
        {"a JSON file", [&](const std::string& n) { write_file(n, {json.begin(), json.end()}); }, {},
         "NAME is a JSON file of " + std::to_string(json.size()) +
             " bytes, not a crop file.\nSave again to write this crop over it."},
        {"a file of another size", [&](const std::string& n) { write_file(n, fixturebytes(100000)); }, {},
         "NAME is 100000 bytes, not a crop file.\nSave again to write this crop over it."},
        {"vornel-crp set between read and Save",
         [&](const std::string& n) { write_file(n, fixturebytes(CROPFILE_SIZE)); },
         [&](const std::string& n) {
             // A real second process makes this change. ASSERT_EQ inside the lambda leaves only
             // the lambda on failure, not the whole test.
             ASSERT_EQ(run_program(dir, {crp, "set", n, "pest_resistance=7"}).status, 0);
         },
         "NAME has been changed by another program since it was read.\nSave again to write this crop over it."},
        {"written in place meanwhile", [&](const std::string& n) { write_file(n, fixturebytes(CROPFILE_SIZE)); },
         later, "NAME has been changed by another program since it was read.\nSave again to write this crop over it."},
        {"removed meanwhile", [&](const std::string& n) { write_file(n, fixturebytes(CROPFILE_SIZE)); },
         [](const std::string& n) { fs::remove(n); },
         "NAME has been removed since it was read.\nSave again to write it anew."},
        {"a link planted where there was none", [](const std::string&) {},
         [&](const std::string& n) { fs::create_symlink(path("elsewhere.crp"), n); },
         "NAME has been made by another program since it was read.\nSave again to write this crop over it."},
        {"a PNG changed meanwhile", [&](const std::string& n) { write_file(n, png); }, later,
         "NAME is a PNG image of 3308 bytes, not a crop file.\nNAME has been changed by another program since it "
         "was read.\nSave again to write this crop over it."},
        // clang-format on
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh name per case, so nothing remembered or written for an earlier case can answer
        // for this one.
        const std::string name = path("ask" + std::to_string(k++) + ".crp");
        c.before(name);
        read_crop_definition(name.c_str());
        if (c.between)
            c.between(name);
        std::string asks = c.asks;
        // Goes on until no NAME is left, as the changed PNG asks two things and names the file
        // twice. The path put in must not contain NAME itself, or the loop would never end.
        for (size_t at; (at = asks.find("NAME")) != std::string::npos;)
            asks.replace(at, 4, name);
        // fs::exists() follows links, so the planted link, whose target is not there yet, counts
        // as no file and holds nothing.
        const std::vector<uint8_t> held = fs::exists(name) ? read_file(name) : std::vector<uint8_t>{};
        EXPECT_EQ(savecheck_question(name.c_str()), asks);
        if (!asks.empty()) {
            EXPECT_EQ(fs::exists(name) ? read_file(name) : std::vector<uint8_t>{}, held) << "asking writes nothing";
            // The question is not a pure query: putting it also records that it was put, so the
            // order of these calls is part of the test.
            EXPECT_EQ(savecheck_question(name.c_str()), "") << "asked once: the second Save writes";
        }
        ASSERT_EQ(write_crop_definition(name.c_str()), 1) << crop_write_error();
        // A successful save becomes the new point of comparison, even for a file that was an image
        // or had been changed before.
        EXPECT_EQ(savecheck_question(name.c_str()), "") << "the file is now as saved";
        // A change after the save is one since the last save.
        later(name);
        EXPECT_EQ(savecheck_question(name.c_str()),
                  name +
                      " has been changed by another program since it was last saved.\nSave again to write this "
                      "crop over it.");
        // Asked once about that state; a further change asks again.
        EXPECT_EQ(savecheck_question(name.c_str()), "");
        // This second call flips byte 100 back, so the file again holds the bytes that were saved.
        // The question must still come: it is about the file having been written since, not only
        // about its content.
        later(name);
        EXPECT_NE(savecheck_question(name.c_str()), "");
    }
}

TEST_F(CropFile, SavingAgainAfterAFailureSucceedsAndClearsTheReason) {
    // Fails for want of the folder, which leaves a reason behind. The later success, under another
    // name, must empty it so that an old message is not shown for a save that worked.
    EXPECT_EQ(write_crop_definition(path("nowhere/x.crp").c_str()), 0);
    EXPECT_NE(crop_write_error(), "");
    EXPECT_EQ(write_crop_definition(path("x.crp").c_str()), 1);
    EXPECT_EQ(crop_write_error(), "");
}

}  // namespace
