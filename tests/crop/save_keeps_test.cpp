// What Save leaves as it was: a read-only crop of the user's own, the bytes
// of a field whose bar was moved and brought back, and a crop that only
// begins like a file of another kind (which Save writes at once).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "crop/asuser.h"
#include "crop/replaydir.h"
#include "cropdata/hotboxvalues.h"
#include "shell/replaycrop.h"
#include "state/croprecord.h"
#include "state/cropvalue.h"
#include "support/replay.h"

namespace {

crop& record_in(std::vector<uint8_t>& file) { return *reinterpret_cast<crop*>(file.data() + CROPRECORD_AT); }

// The first status toggle (replant) as a click flips it, in the file's bytes.
std::vector<uint8_t> toggled(std::vector<uint8_t> file) {
    record_in(file).replant_status ^= 0x01;
    return file;
}
const char* TOGGLE = "click 16 216\n";
// What closes a box, if one opened, and touches nothing.
const char* CLOSE_BOX = "click 620 470\n";

class SaveKeeps : public ReplayDir {
protected:
    void run(const std::string& script, const std::string& folder, const std::string& file) {
        write_file(folder + "/s.replay", std::vector<uint8_t>(script.begin(), script.end()));
        // Kept changes go to a folder this user may write.
        RunOptions options;
        options.set = {{"XDG_STATE_HOME", folder + "/state"}};
        options.merge_stderr = true;
        const ProgramResult r = run_program(folder, {VORNEL_REPLAY_BIN, "s.replay", file}, options);
        ASSERT_EQ(r.status, 0) << r.out;
    }
};

// A crop the user owns but has made read-only (0444), in the user's own
// writable folder: neither the editor's Save nor vornel-crp set replaces it.
// As an ordinary user: root may write anything. The same steps on a 0644
// copy write it, so the steps do reach Save.
TEST_F(SaveKeeps, AReadOnlyCropOfTheUsersOwnIsNotReplaced) {
    const bool root = geteuid() == 0;
    const uid_t uid = root ? 2000 : getuid();
    const gid_t gid = root ? 2000 : getgid();
    const std::string own = path("own");
    ASSERT_EQ(mkdir(own.c_str(), 0755), 0);
    ASSERT_EQ(chown(own.c_str(), uid, gid), 0);
    const std::vector<uint8_t> original = a_crop(7);
    struct mode_case {
        mode_t mode;
        bool replaced;
    };
    for (const mode_case c : {mode_case{0644, true}, mode_case{0444, false}}) {
        SCOPED_TRACE(c.mode);
        const std::string crop = own + "/c.crp";
        write_file(crop, original);
        ASSERT_EQ(chown(crop.c_str(), uid, gid), 0);
        ASSERT_EQ(chmod(crop.c_str(), c.mode), 0);
        const ino_t inode = [&] {
            struct stat st {};
            stat(crop.c_str(), &st);
            return st.st_ino;
        }();
        ProgramResult set;
        {
            asordinaryuser user(uid, gid, {});
            ASSERT_TRUE(user.ok());
            run(std::string(START) + TOGGLE + SAVE + CLOSE_BOX + QUIT, own, "c.crp");
            EXPECT_EQ(read_file(crop), c.replaced ? toggled(original) : original) << "the editor's Save";
            set = run_program(own, {VORNEL_CRP_BIN, "set", "c.crp", "pest=7"});
        }
        EXPECT_EQ(set.status == 0, c.replaced) << set.err;
        std::vector<uint8_t> after_set = c.replaced ? toggled(original) : original;
        if (c.replaced)
            record_in(after_set).pest_resistance = 7;
        EXPECT_EQ(read_file(crop), after_set) << "vornel-crp set";
        struct stat st {};
        ASSERT_EQ(stat(crop.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        if (!c.replaced) {
            EXPECT_EQ(st.st_ino, inode);
        }
    }
}

// Fields whose value as read is not what their bar would write: a stage
// loop of -1 (the bar shows it wrapped) and a price of 12.5 (the bar would
// store a whole one). A bar moved away and back to where it started, in one
// drag or in two, is no edit: Save leaves every byte as read.
TEST_F(SaveKeeps, ABarMovedAndBroughtBackLeavesTheFieldAsRead) {
    std::vector<uint8_t> original = a_crop(8);
    crop& c = record_in(original);
    c.stage_loop = -1;
    c.market_value = 125;
    constexpr int16_t STAGE_LOOP = 22, VALUE_PER_ACRE = 18;
    struct bar_case {
        const char* what;
        int16_t box;
        int x, y;  // the bar's left end and a row of it
    };
    const bar_case bars[] = {{"stage loop", STAGE_LOOP, 208, 316}, {"value/acre", VALUE_PER_ACRE, 112, 316}};
    for (const bar_case& b : bars) {
        SCOPED_TRACE(b.what);
        // Where the pointer must be for the value as read: a pixel it can
        // reach (it moves across in steps of two).
        for (c.harvest_yield_peracre = 40; derived_bgvalue(c, b.box) % 2048 != 0; ++c.harvest_yield_peracre) {
        }
        const uint16_t start = derived_bgvalue(c, b.box);
        ASSERT_LT(start / 1024, 64);
        const std::string at = std::to_string(b.x + start / 1024) + " " + std::to_string(b.y);
        const std::string away = std::to_string(b.x + (start / 1024 + 20) % 64) + " " + std::to_string(b.y);
        const std::string one_drag = "move " + at + "\npress left\nmove " + away + "\nmove " + at + "\nrelease left\n";
        const std::string two_drags = "drag " + at + " " + away + "\ndrag " + away + " " + at + "\n";
        for (const std::string& moves : {one_drag, two_drags}) {
            write_file(path("c.crp"), original);
            run(std::string(START) + moves + SAVE + QUIT, dir, "c.crp");
            EXPECT_EQ(read_file(path("c.crp")), original) << moves;
        }
        // Left away, the bar does store what it shows.
        write_file(path("c.crp"), original);
        run(std::string(START) + "drag " + at + " " + away + "\n" + SAVE + QUIT, dir, "c.crp");
        EXPECT_NE(read_file(path("c.crp")), original);
    }
}

// A crop file that only begins like a file of another kind (a JSON text's
// brace, part of the PNG signature, a PCX maker byte) is written by the
// first Save; only the whole signature of another kind makes Save ask.
TEST_F(SaveKeeps, OnlyAWholeSignatureOfAnotherKindMakesSaveAsk) {
    struct start_case {
        const char* what;
        std::vector<uint8_t> head;
        bool asks;
    };
    const start_case cases[] = {
        {"a brace", {'{'}, false},
        {"a brace and a list", {'{', '[', ' ', '"'}, false},
        {"seven bytes of the PNG signature", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A}, false},
        {"a PCX maker, version and encoding", {0x0A, 5, 1, 8}, false},
        {"the whole PNG signature", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, true},
    };
    for (const start_case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<uint8_t> original = a_crop(9);
        std::copy(k.head.begin(), k.head.end(), original.begin());
        original[k.head.size()] = 0x01;  // a control byte: no text
        original[64] = 0x55;             // and no PCX header's reserved byte
        write_file(path("c.crp"), original);
        run(std::string(START) + TOGGLE + SAVE + CLOSE_BOX + QUIT, dir, "c.crp");
        EXPECT_EQ(read_file(path("c.crp")), k.asks ? original : toggled(original));
    }
}

}  // namespace
