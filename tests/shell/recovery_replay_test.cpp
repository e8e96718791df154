// Kept changes end to end: every ending but a discard keeps what was not
// saved, the next start offers it (restore, discard, keep for later), and
// `--recover` lists and opens it; a second vornel on the same crop is told.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "crop/asuser.h"
#include "crop/replaydir.h"
#include "shell/replaycrop.h"
#include "state/cropvalue.h"
#include "support/replay.h"

namespace {

namespace fs = std::filesystem;

const char* CHANGE = "click 16 216\ndrag 48 354 70 354\n";  // a toggle and a bar

// Moves that change nothing, to keep an editor busy until it is stopped.
std::string filler(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += i % 2 ? "move 620 0\n" : "move 620 2\n";
    return s;
}

// Clicks on the header that change nothing, each a tenth of a millisecond
// or so of work (its release reads all pictures back and draws them): a
// script that keeps an editor busy for seconds stays small.
std::string busy(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += i % 2 ? "click 620 0\n" : "click 620 2\n";
    return s;
}

// The end of a script for an editor the test kills: it waits, idle, as a
// user's editor does, whatever the load of the machine. Two minutes at
// most, so that a test which fails before its kill leaves no editor for
// long.
const char* const UNTIL_KILLED = "sleep 120000\n";

class RecoveryReplay : public ReplayDir {
protected:
    std::string state;
    const std::vector<uint8_t> original = a_crop(11);

    void SetUp() override {
        ReplayDir::SetUp();
        state = dir + "/.state";
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);  // the editors started inherit it
        write_file(path("crop.crp"), original);
        write_file(path("b.crp"), a_crop(12));
    }
    void TearDown() override {
        // Back to the test run's folder, as the next test expects it.
        ::setenv("XDG_STATE_HOME", VORNEL_TESTS_STATE, 1);
        ReplayDir::TearDown();
    }
    ReplayResult replay(const std::string& script, std::vector<std::string> args = {"crop.crp"}) {
        return run_replay(dir, script, args);
    }
    size_t kept() const {
        size_t n = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(state + "/vornel", ec))
            n += e.path().extension() == ".kept";
        return n;
    }
    // What the crop's file holds once `steps` are made and saved.
    std::vector<uint8_t> saved_after(const std::string& steps) {
        write_file(path("ref.crp"), original);
        const ReplayResult r = replay(START + steps + SAVE + QUIT, {"ref.crp"});
        EXPECT_EQ(r.status, 0) << r.output;
        std::vector<uint8_t> bytes = read_file(path("ref.crp"));
        fs::remove(path("ref.crp"));
        return bytes;
    }
    // Starts the editor on the crop, restores what the box offers, saves.
    void restore_and_save() {
        const ReplayResult r = replay(std::string(START) + AWAY + "snap offered.png\nkey r\n" + AWAY +
                                      "title restored.txt\n" + SAVE + QUIT);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(title_in(path("restored.txt")), "*vornel - crop.crp") << "restored changes are unsaved";
    }
    IndexedImage plain_start() {
        write_file(path("plain.crp"), original);
        const ReplayResult r = replay(std::string(START) + AWAY + "snap plain.png\n" + QUIT, {"plain.crp"});
        EXPECT_EQ(r.status, 0) << r.output;
        return snap("plain.png");
    }
    // The message box's place on the screen.
    bool boxshown(const IndexedImage& img, const IndexedImage& plain) {
        return differing_in(img, plain, 184, 128, 568, 256) > 1000;
    }

    // An editor in the background on `crop`, its output in `log` (dropped
    // when none is named).
    pid_t start(const std::string& script, const std::string& crop = "crop.crp", const std::string& log = "/dev/null") {
        write_file(path("bg.replay"), std::vector<uint8_t>(script.begin(), script.end()));
        const pid_t pid = fork();
        if (pid == 0) {
            const int null = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(null, 1);
            dup2(null, 2);
            if (chdir(dir.c_str()) != 0)
                _exit(126);
            execl(VORNEL_REPLAY_BIN, VORNEL_REPLAY_BIN, "--snap-dir", dir.c_str(), "bg.replay", crop.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }
    static int finish(pid_t pid) {
        int st = 0;
        while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
        }
        return WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
    }
    // Waits for something the editor does (no time is measured: the limit
    // only stops a test that would hang).
    static bool until(const std::function<bool()>& done) {
        for (int i = 0; i < 6000; ++i) {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

TEST_F(RecoveryReplay, EveryEndingKeepsTheChangesAndTheNextStartOffersThem) {
    const std::vector<uint8_t> changed = saved_after(CHANGE);
    const IndexedImage plain = plain_start();
    const struct {
        const char* name;
        const char* ending;
        int status;
        bool told;  // the ending says the crop it leaves has changes kept
    } endings[] = {
        {"Escape", QUIT, 0, true},
        {"Exit", "click 472 436\n", 0, true},
        {"Load of another crop", "click 528 436\ntype b.crp\nkey Enter\nkey Esc\n", 0, false},
        {"the script running out", "", 3, true},
    };
    const std::string line = "vornel: changes to crop.crp kept; vornel --recover crop.crp opens them\n";
    for (const auto& e : endings) {
        SCOPED_TRACE(e.name);
        write_file(path("crop.crp"), original);
        const ReplayResult r = replay(std::string(START) + CHANGE + e.ending);
        ASSERT_EQ(r.status, e.status) << r.output;
        EXPECT_EQ(r.output.find(line) != std::string::npos, e.told) << r.output;
        EXPECT_EQ(read_file(path("crop.crp")), original) << "nothing is saved";
        ASSERT_EQ(kept(), 1u);
        restore_and_save();
        EXPECT_TRUE(boxshown(snap("offered.png"), plain));
        EXPECT_EQ(read_file(path("crop.crp")), changed);
        EXPECT_EQ(kept(), 0u) << "saved: nothing left to keep";
    }
}

TEST_F(RecoveryReplay, ASignalEndsTheEditorKeepingWhatItHeld) {
    // One change: once it is kept, the editor holds it whole.
    const char* change = "click 16 216\n";
    const std::vector<uint8_t> changed = saved_after(change);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        write_file(path("crop.crp"), original);
        const pid_t pid = start(std::string(START) + change + filler(200000), "crop.crp", path("bg.log"));
        ASSERT_TRUE(until([&] { return kept() == 1; })) << "the change is kept while the editor runs";
        kill(pid, sig);
        EXPECT_EQ(finish(pid), 128 + sig);
        const std::vector<uint8_t> log = read_file(path("bg.log"));
        EXPECT_NE(std::string(log.begin(), log.end())
                      .find("vornel: changes to crop.crp kept; vornel --recover crop.crp opens them\n"),
                  std::string::npos)
            << std::string(log.begin(), log.end());
        restore_and_save();
        EXPECT_EQ(read_file(path("crop.crp")), changed);
    }
}

// Killed at a random moment while changes come, spread over seconds: what is
// offered is the state after one of the changes made, the editor's own,
// whole, and at most 2 s old: every change made 2 s before the kill or
// earlier is in it. Each change is followed by a mark (the title written to
// a file), so the test sees when the editor made it.
TEST_F(RecoveryReplay, AfterAKillTheLastWrittenStateIsOffered) {
    using clock = std::chrono::steady_clock;
    // A dot, not a stroke: which cells a replayed stroke paints follows the
    // steps before it, and the states are made without the marks.
    const char* changes[] = {"click 16 216\n", "click 16 232\n", "drag 48 354 70 354\n", "click 16 248\n",
                             "click 300 120\n"};
    constexpr size_t N = std::size(changes);
    std::vector<std::vector<uint8_t>> states;  // after each change
    std::string steps;
    for (const char* c : changes) {
        steps += c;
        states.push_back(saved_after(steps));
    }
    auto mark = [&](size_t i) { return path("mark" + std::to_string(i) + ".txt"); };
    std::mt19937 rng(42);
    int checked_age = 0;  // runs in which some change was 2 s old
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        write_file(path("crop.crp"), original);
        for (size_t i = 0; i < N; ++i)
            fs::remove(mark(i));
        // The gaps reach half a second or so; then the editor waits, idle,
        // for the kill, and must write what it has in time all the same.
        std::string script = START;
        for (size_t i = 0; i < N; ++i)
            script += changes[i] + ("title " + mark(i) + "\n") + busy(int(rng() % 4000));
        const pid_t pid = start(script + UNTIL_KILLED);
        ASSERT_TRUE(until([&] { return kept() == 1; }));
        // Half the runs kill at any moment; the others a little over 2 s
        // after one of the changes, where its age counts.
        const auto never = clock::time_point::max();
        const bool aged = run % 2 == 1;
        const size_t after_mark = rng() % N;
        const auto extra = std::chrono::milliseconds(2000 + rng() % 600);
        const auto given_up = clock::now() + std::chrono::seconds(30);
        auto kill_at = aged ? never : clock::now() + std::chrono::milliseconds(rng() % 4000);
        std::vector<clock::time_point> seen(N, never);
        while (clock::now() < kill_at) {
            if (clock::now() > given_up) {
                kill(pid, SIGKILL);
                finish(pid);
                FAIL() << "change " << after_mark << " never came";
            }
            for (size_t i = 0; i < N; ++i)
                if (seen[i] == never && fs::exists(mark(i)))
                    seen[i] = clock::now();
            if (aged && kill_at == never && seen[after_mark] != never)
                kill_at = seen[after_mark] + extra;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        kill(pid, SIGKILL);
        const auto killed = clock::now();
        ASSERT_EQ(finish(pid), 128 + SIGKILL) << "the editor ended before the kill: make its script longer";
        ASSERT_EQ(kept(), 1u);
        // Changes whose mark was seen 2 s before the kill must be kept; none
        // later than the one after the last mark made can be.
        size_t due = 0, made = 0;
        for (size_t i = 0; i < N; ++i) {
            due += seen[i] <= killed - std::chrono::seconds(2);
            made += fs::exists(mark(i));
        }
        checked_age += due > 0;
        restore_and_save();
        const std::vector<uint8_t> got = read_file(path("crop.crp"));
        size_t after = 0;  // the state restored is the one after this many changes
        while (after < N && got != states[after])
            ++after;
        ++after;
        ASSERT_LE(after, N) << "the restored crop is the state after one of the changes";
        EXPECT_GE(after, due) << "a change made 2 s before the kill is not kept";
        EXPECT_LE(after, made + 1) << "kept: a change the editor had not made";
    }
    EXPECT_GE(checked_age, 2) << "the age was never checked";
}

// Kept changes reach the disk off the editor's thread: while it handles
// input (toggles, a stroke, a bar, undo and redo, a Save, with clicks between
// that change nothing, for the writes to fall due), the editor's own thread syncs nothing in the folder of
// kept changes; their writes' syncs are made all the same, by another thread.
// Traced from outside: the two title steps mark where the input begins and ends.
TEST_F(RecoveryReplay, TheEditorsThreadSyncsNoKeptChangesWhileItHandlesInput) {
    if (::access("/usr/bin/strace", X_OK) != 0)
        GTEST_SKIP() << "strace is not installed (scripts/install-deps installs it)";
    std::string script = std::string(START) + "title m1.txt\n";
    for (int i = 0; i < 3; ++i)
        script += "click 16 216\n" + busy(4000) + "drag 230 80 330 150\ndrag 48 354 70 354\nkey ctrl+z\nkey ctrl+y\n" +
                  busy(4000) + (i == 1 ? SAVE : "");
    script += std::string("title m2.txt\n") + QUIT;
    write_file(path("t.replay"), std::vector<uint8_t>(script.begin(), script.end()));
    const std::string trace = path("trace.txt");
    // The leak check of a sanitizers' build cannot run under a tracer.
    const char* asan = std::getenv("ASAN_OPTIONS");
    RunOptions traced;
    traced.set = {{"ASAN_OPTIONS", std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0"}};
    const ProgramResult r = run_program(dir,
                                        {"/usr/bin/strace", "-f", "-qq", "-y", "-o", trace, "-e",
                                         "trace=fsync,fdatasync,syncfs,sync_file_range,rename,renameat,renameat2",
                                         VORNEL_REPLAY_BIN, "--snap-dir", dir, "t.replay", "crop.crp"},
                                        traced);
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    std::istringstream lines(
        std::string(reinterpret_cast<const char*>(read_file(trace).data()), read_file(trace).size()));
    std::string line, editor;
    int phase = 0;  // 0 before the first mark, 1 between them, 2 after
    size_t on_editor = 0, elsewhere = 0;
    while (std::getline(lines, line)) {
        const std::string pid = line.substr(0, line.find(' '));
        if (editor.empty())
            editor = pid;  // the first traced call is the program's own thread's
        const size_t at = line.find_first_not_of(' ', pid.size());
        const std::string call = at == std::string::npos ? std::string() : line.substr(at);
        if (call.rfind("rename", 0) == 0 && call.find("m1.txt\"") != std::string::npos)
            phase = 1;
        else if (call.rfind("rename", 0) == 0 && call.find("m2.txt\"") != std::string::npos)
            phase = 2;
        const bool sync = call.rfind("fsync(", 0) == 0 || call.rfind("fdatasync(", 0) == 0 ||
                          call.rfind("syncfs(", 0) == 0 || call.rfind("sync_file_range(", 0) == 0;
        if (phase != 1 || !sync || call.find("/.state/vornel") == std::string::npos)
            continue;
        (pid == editor ? on_editor : elsewhere) += 1;
    }
    EXPECT_EQ(phase, 2) << "both marks traced";
    EXPECT_EQ(on_editor, 0u) << "syncs of kept changes on the editor's thread";
    EXPECT_GE(elsewhere, 2u) << "a write at least: the file's sync and its folder's";
}

// Undone back to what its file holds, the crop has nothing to keep: the
// kept changes go at once, while the editor runs on, and come again with
// a redo.
TEST_F(RecoveryReplay, ChangesUndoneBackToTheFileAreNoLongerKept) {
    const pid_t pid = start(std::string(START) + "click 16 216\n" + busy(8000) + "key ctrl+z\ntitle undone.txt\n" +
                            busy(8000) + "key ctrl+y\ntitle redone.txt\n" + UNTIL_KILLED);
    auto running = [&] { return waitpid(pid, nullptr, WNOHANG) == 0; };
    EXPECT_TRUE(until([&] { return kept() == 1; })) << "the change is kept";
    EXPECT_TRUE(until([&] { return fs::exists(path("undone.txt")) && kept() == 0; })) << "undone: still kept";
    EXPECT_TRUE(running());
    EXPECT_TRUE(until([&] { return fs::exists(path("redone.txt")) && kept() == 1; })) << "redone: not kept";
    EXPECT_TRUE(running());
    kill(pid, SIGTERM);
    EXPECT_EQ(finish(pid), 128 + SIGTERM);
    EXPECT_EQ(read_file(path("crop.crp")), original);
}

// What is kept is written again only when it changes: clicking about
// without changing anything costs no write, however long it goes on (each
// write makes a new file, so its inode tells).
TEST_F(RecoveryReplay, KeptChangesAreWrittenAgainOnlyWhenTheyChange) {
    const pid_t pid = start(std::string(START) + "click 16 216\ntitle changed.txt\n" + busy(200000));
    auto inode = [&] {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(state + "/vornel", ec))
            if (e.path().extension() == ".kept") {
                struct stat st;
                return ::stat(e.path().c_str(), &st) == 0 ? st.st_ino : ino_t(0);
            }
        return ino_t(0);
    };
    ASSERT_TRUE(until([&] { return fs::exists(path("changed.txt")) && kept() == 1; }));
    const ino_t first = inode();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // past two writes a second apart
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the editor clicks on";
    EXPECT_EQ(inode(), first) << "written again with nothing changed";
    kill(pid, SIGTERM);
    EXPECT_EQ(finish(pid), 128 + SIGTERM);
    EXPECT_EQ(kept(), 1u);
}

// The key that leaves the title screen is typed before the box comes: it
// chooses nothing, not even D.
TEST_F(RecoveryReplay, TheKeyThatLeavesTheTitleChoosesNothing) {
    ASSERT_EQ(replay(std::string(START) + CHANGE + QUIT).status, 0);
    const ReplayResult r = replay("key d\nkey k\n" + std::string(QUIT));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(kept(), 1u);
}

// Where nothing can be kept, the user hears of it once, in the title and on
// stderr, and editing goes on: no box takes the click meant for the next
// control ("toggle, Save" saves the toggle).
TEST_F(RecoveryReplay, ChangesThatCannotBeKeptAreSaidOnceWithoutABox) {
    const IndexedImage plain = plain_start();
    write_file(path("notafolder"), {1});
    ::setenv("XDG_STATE_HOME", path("notafolder").c_str(), 1);
    std::vector<uint8_t> one = original, both = original;
    one[CROPRECORD_AT + 62] ^= 0x01;   // replant_status: the first toggle (bit 0)
    both[CROPRECORD_AT + 62] ^= 0x05;  // and the second (bit 2)
    const struct {
        const char* what;
        std::string steps;
        const std::vector<uint8_t>& saved;
    } cases[] = {
        {"toggle, Save", std::string("click 16 216\n") + SAVE + "title saved.txt\n", one},
        {"toggle, look, toggle, Save",
         std::string("click 16 216\n") + AWAY + "snap said.png\ntitle said.txt\nclick 16 232\n" + SAVE, both},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(path("crop.crp"), original);
        const ReplayResult r = replay(std::string(START) + c.steps + QUIT);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(read_file(path("crop.crp")), c.saved) << "every click reached its control";
        const std::string line = "vornel: unsaved changes to crop.crp cannot be kept: cannot make folder";
        const size_t at = r.output.find(line);
        EXPECT_NE(at, std::string::npos) << r.output;
        EXPECT_EQ(r.output.find(line, at + 1), std::string::npos) << "once is enough: " << r.output;
    }
    EXPECT_FALSE(boxshown(snap("said.png"), plain)) << "no box waits for a click";
    EXPECT_EQ(title_in(path("said.txt")), "*vornel - crop.crp (unsaved changes cannot be kept)");
    EXPECT_EQ(title_in(path("saved.txt")), "vornel - crop.crp") << "saved, nothing is left to keep";
}

// A folder of kept changes that others may write is not used: one line
// names it and why, the crop is saved as ever, and nothing is kept there.
TEST_F(RecoveryReplay, AStateFolderOthersMayWriteIsRefusedByName) {
    const std::string folder = state + "/vornel";
    fs::create_directories(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    const ReplayResult r = replay(std::string(START) + "click 16 216\n" + AWAY + "title t.txt\n" + QUIT);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("vornel: unsaved changes to crop.crp cannot be kept: " + folder +
                            " is writable by others (mode 0777)"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(title_in(path("t.txt")), "*vornel - crop.crp (unsaved changes cannot be kept)");
    EXPECT_TRUE(fs::is_empty(folder)) << "nothing kept there, not even the note";
}

TEST_F(RecoveryReplay, DiscardRemovesThemAndKeepForLaterLeavesThem) {
    const IndexedImage plain = plain_start();
    ASSERT_EQ(replay(std::string(START) + CHANGE + QUIT).status, 0);
    // Later: the box comes again, and the crop shows as its file.
    ReplayResult r = replay(std::string(START) + "key k\n" + AWAY + "snap later.png\n" + QUIT);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(same_screen(snap("later.png"), plain)) << "the file's crop, not the kept one";
    EXPECT_EQ(kept(), 1u);
    // A click takes the last choice, keep for later, too.
    r = replay(std::string(START) + "click 300 200\n" + QUIT);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(kept(), 1u);
    // Discarded: gone, and the next start offers nothing.
    r = replay(std::string(START) + "key d\n" + SAVE + QUIT);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(kept(), 0u);
    EXPECT_EQ(read_file(path("crop.crp")), original);
    r = replay(std::string(START) + AWAY + "snap next.png\n" + QUIT);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(same_screen(snap("next.png"), plain));
}

// Kept for later, then edited again: both are kept and offered at once, the
// newest first; the one not restored stays for the next start.
TEST_F(RecoveryReplay, ChangesKeptForLaterAreNotReplacedByNewOnes) {
    const std::vector<uint8_t> first = saved_after("click 16 216\n");
    const std::vector<uint8_t> second = saved_after("click 16 232\n");
    ASSERT_EQ(replay(std::string(START) + "click 16 216\n" + QUIT).status, 0);
    ASSERT_EQ(replay(std::string(START) + "key k\nclick 16 232\n" + QUIT).status, 0);
    EXPECT_EQ(kept(), 2u);
    const ReplayResult r = replay(std::string(START) + "key 1\n" + SAVE + QUIT);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(read_file(path("crop.crp")), second);
    EXPECT_EQ(kept(), 1u);
    write_file(path("crop.crp"), original);
    restore_and_save();
    EXPECT_EQ(read_file(path("crop.crp")), first);
    EXPECT_EQ(kept(), 0u);
}

// Kept changes that the file holds by now (saved by another editor) are
// nothing to offer: they go without a box.
TEST_F(RecoveryReplay, ChangesTheFileHoldsByNowAreNotOffered) {
    const std::vector<uint8_t> changed = saved_after(CHANGE);
    ASSERT_EQ(replay(std::string(START) + CHANGE + QUIT).status, 0);
    ASSERT_EQ(kept(), 1u);
    write_file(path("crop.crp"), changed);
    const ReplayResult r = replay(std::string(START) + AWAY + "title t.txt\n" + QUIT);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(title_in(path("t.txt")), "vornel - crop.crp") << "no box waits, nothing unsaved";
    EXPECT_EQ(kept(), 0u);
}

TEST_F(RecoveryReplay, LoadOffersTheChangesKeptOfTheCropItReads) {
    const std::vector<uint8_t> changed = saved_after(CHANGE);
    ASSERT_EQ(replay(std::string(START) + CHANGE + QUIT).status, 0);
    // Started on b.crp, then Load of crop.crp: the box at the Load.
    const ReplayResult r =
        replay(std::string(START) + "click 528 436\ntype crop.crp\nkey Enter\nkey r\n" + SAVE + QUIT, {"b.crp"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(read_file(path("crop.crp")), changed);
    EXPECT_EQ(read_file(path("b.crp")), a_crop(12));
    EXPECT_EQ(kept(), 0u);
}

TEST_F(RecoveryReplay, RecoverListsAndOpensTheKeptChanges) {
    const std::vector<uint8_t> changed = saved_after(CHANGE);
    ProgramResult list = run_program(dir, {VORNEL_EDITOR_BIN, "--recover"});
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.out.find("No unsaved changes are kept"), std::string::npos) << list.out;
    ProgramResult none = run_program(dir, {VORNEL_EDITOR_BIN, "--recover", "crop.crp"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "vornel: no unsaved changes to crop.crp are kept (vornel --recover lists them)\n");

    ASSERT_EQ(replay(std::string(START) + CHANGE + QUIT).status, 0);
    list = run_program(dir, {VORNEL_EDITOR_BIN, "--recover"});
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.out.find(fs::canonical(dir).string() + "/crop.crp  from "), std::string::npos) << list.out;
    // Opened with them, unasked.
    const ReplayResult r = replay(std::string(START) + AWAY + "title t.txt\n" + SAVE + QUIT, {"--recover", "crop.crp"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(title_in(path("t.txt")), "*vornel - crop.crp");
    EXPECT_EQ(read_file(path("crop.crp")), changed);
}

// --recover NAME from any folder: the path the list shows, a path from
// there, or the base name when only one kept crop has it; two of one name
// are listed to choose from. The crop opened is the one kept, saved in place.
TEST_F(RecoveryReplay, RecoverFindsTheCropByItsPathOrAnUniqueBaseName) {
    const std::vector<uint8_t> changed = saved_after(CHANGE);
    const std::string here = fs::canonical(dir).string();
    fs::create_directories(path("elsewhere"));
    fs::create_directories(path("twin"));
    ASSERT_EQ(replay(std::string(START) + CHANGE + QUIT).status, 0);
    ASSERT_EQ(kept(), 1u);
    const struct {
        const char* what;
        std::string name;
    } found[] = {
        {"the base name", "crop.crp"},
        {"the path the list shows", here + "/crop.crp"},
        {"a relative path", "../crop.crp"},
    };
    for (const auto& f : found) {
        SCOPED_TRACE(f.what);
        write_file(path("crop.crp"), original);
        ASSERT_EQ(kept(), 1u);
        write_file(path("elsewhere/r.replay"), [] {
            const std::string s = std::string(START) + AWAY + "title t.txt\n" + SAVE + QUIT;
            return std::vector<uint8_t>(s.begin(), s.end());
        }());
        const ProgramResult r = run_program(
            path("elsewhere"), {VORNEL_REPLAY_BIN, "--snap-dir", path("elsewhere"), "r.replay", "--recover", f.name});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.err.find("vornel: opening " + here +
                             "/crop.crp, the one crop named crop.crp with changes kept\n") != std::string::npos,
                  f.name == "crop.crp")
            << r.err;
        EXPECT_EQ(title_in(path("elsewhere/t.txt")), "*vornel - crop.crp");
        EXPECT_EQ(read_file(path("crop.crp")), changed) << "saved where it lies";
        EXPECT_FALSE(fs::exists(path("elsewhere/crop.crp")));
        // Kept again for the next round.
        write_file(path("crop.crp"), original);
        ASSERT_EQ(replay(std::string(START) + CHANGE + QUIT).status, 0);
    }

    // A second crop.crp kept: the base name no longer tells them apart.
    write_file(path("twin/crop.crp"), original);
    ASSERT_EQ(replay(std::string(START) + CHANGE + QUIT, {"twin/crop.crp"}).status, 0);
    ASSERT_EQ(kept(), 2u);
    const ProgramResult two = run_program(path("elsewhere"), {VORNEL_EDITOR_BIN, "--recover", "crop.crp"});
    EXPECT_EQ(two.status, 1);
    EXPECT_EQ(two.err,
              "vornel: unsaved changes to 2 crops named crop.crp are kept; name one by its path:\n"
              "  vornel --recover " +
                  here +
                  "/crop.crp\n"
                  "  vornel --recover " +
                  here + "/twin/crop.crp\n")
        << two.err;
    const ProgramResult none = run_program(path("elsewhere"), {VORNEL_EDITOR_BIN, "--recover", "sub/crop.crp"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "vornel: no unsaved changes to sub/crop.crp are kept (vornel --recover lists them)\n");
}

TEST_F(RecoveryReplay, ACropOpenInAnotherVornelIsSaidAtStartAndAtLoad) {
    const IndexedImage plain = plain_start();
    const pid_t other = start(std::string(START) + filler(200000));
    ASSERT_TRUE(until([&] {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(state + "/vornel", ec))
            if (e.path().extension() == ".pid")
                return true;
        return false;
    }));
    ReplayResult r =
        replay(std::string(START) + AWAY + "snap told.png\nclick 300 200\n" + AWAY + "snap after.png\n" + QUIT);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(boxshown(snap("told.png"), plain));
    EXPECT_TRUE(same_screen(snap("after.png"), plain)) << "the box closes and editing goes on";
    r = replay(std::string(START) + "click 528 436\ntype crop.crp\nkey Enter\n" + AWAY +
                   "snap atload.png\nclick 300 200\n" + QUIT,
               {"b.crp"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(boxshown(snap("atload.png"), plain));
    kill(other, SIGTERM);
    EXPECT_EQ(finish(other), 128 + SIGTERM);
    // Gone: no box any more.
    r = replay(std::string(START) + AWAY + "snap alone.png\n" + QUIT);
    EXPECT_TRUE(same_screen(snap("alone.png"), plain));
}

// The only kept file, read whole.
std::string kept_bytes(const std::string& folder) {
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".kept") {
            const std::vector<uint8_t> b = read_file(e.path().string());
            return std::string(b.begin(), b.end());
        }
    return {};
}

std::string kept_name(const std::string& folder) {
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".kept")
            return e.path().string();
    return {};
}

// Kept changes, another program's change to the file, the next start: the
// box says so; keeping them for later opens the file as it is now, and a
// restore over it makes Save ask before it writes.
TEST_F(RecoveryReplay, AfterAnOutsideChangeTheBoxSaysSoAndSaveAsks) {
    const std::vector<uint8_t> changed = saved_after(CHANGE);
    // The box of kept changes over an unchanged file, for comparison.
    ASSERT_EQ(replay(std::string(START) + CHANGE + QUIT).status, 0);
    ASSERT_EQ(replay(std::string(START) + AWAY + "snap plainbox.png\nkey k\n" + QUIT).status, 0);

    const ProgramResult set = run_program(dir, {VORNEL_CRP_BIN, "set", "crop.crp", "pest=5"});
    ASSERT_EQ(set.status, 0) << set.err;
    const std::vector<uint8_t> afterset = read_file(path("crop.crp"));
    ASSERT_NE(afterset, original);
    ReplayResult r = replay(std::string(START) + AWAY + "snap changedbox.png\nkey k\n" + SAVE + QUIT);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_GT(differing_in(snap("changedbox.png"), snap("plainbox.png"), 184, 128, 568, 256), 200)
        << "the box says more: the file was changed";
    EXPECT_EQ(read_file(path("crop.crp")), afterset) << "as it is now: pest=5 stays";
    EXPECT_EQ(kept(), 1u) << "kept for later";

    r = replay(std::string(START) + "key r\n" + SAVE + AWAY + "snap asked.png\nclick 300 200\n" + AWAY +
               "title t.txt\n" + QUIT);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(read_file(path("crop.crp")), afterset) << "Save asked before it wrote";
    EXPECT_TRUE(boxshown(snap("asked.png"), plain_start()));
    EXPECT_EQ(title_in(path("t.txt")), "*vornel - crop.crp");
    r = replay(std::string(START) + "key r\n" + SAVE + "click 300 200\n" + SAVE + QUIT);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(read_file(path("crop.crp")), changed) << "the second Save writes";
    EXPECT_EQ(kept(), 0u);
}

// Two editors on one crop, each with its own change: neither replaces the
// other's kept set, the next start offers both at once, and each restores.
// The second editor may open the crop read-only: then Save writes nothing.
TEST_F(RecoveryReplay, TwoEditorsKeepTheirOwnAndBothAreOffered) {
    const std::vector<uint8_t> first = saved_after("click 16 216\n");
    const std::vector<uint8_t> second = saved_after("click 16 232\n");
    const IndexedImage plain = plain_start();
    const pid_t other = start(std::string(START) + "click 16 216\n" + UNTIL_KILLED);
    ASSERT_TRUE(until([&] { return kept() == 1; }));
    ReplayResult r = replay(std::string(START) + AWAY + "snap told.png\nkey o\nclick 16 232\n" + SAVE + AWAY +
                            "snap readonly.png\nclick 300 200\n" + QUIT);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(boxshown(snap("told.png"), plain));
    EXPECT_TRUE(boxshown(snap("readonly.png"), plain)) << "Save says why it writes nothing";
    EXPECT_EQ(read_file(path("crop.crp")), original) << "read-only: nothing written";
    r = replay(std::string(START) + "key e\nkey k\nclick 16 232\n" + QUIT);  // the first is offered: later
    ASSERT_EQ(r.status, 0) << r.output;
    kill(other, SIGTERM);
    EXPECT_EQ(finish(other), 128 + SIGTERM);
    EXPECT_EQ(kept(), 3u) << "each editor's own";

    // One line each for two states (the two second editors' are one).
    r = replay(std::string(START) + AWAY + "snap both.png\nkey 1\n" + SAVE + QUIT);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<uint8_t> got = read_file(path("crop.crp"));
    ASSERT_TRUE(got == first || got == second);
    EXPECT_EQ(kept(), 1u) << "the other stays kept";
    write_file(path("crop.crp"), original);
    restore_and_save();
    EXPECT_EQ(read_file(path("crop.crp")), got == first ? second : first);
    EXPECT_EQ(kept(), 0u);
}

// --recover NAME opens the newest set unasked and offers the others; the
// listing shows each set on a line of its own.
TEST_F(RecoveryReplay, RecoverNameOpensTheNewestAndOffersTheOthers) {
    const std::vector<uint8_t> first = saved_after("click 16 216\n");
    const std::vector<uint8_t> second = saved_after("click 16 232\n");
    const IndexedImage plain = plain_start();
    ASSERT_EQ(replay(std::string(START) + "click 16 216\n" + QUIT).status, 0);
    ASSERT_EQ(replay(std::string(START) + "key k\nclick 16 232\n" + QUIT).status, 0);
    const ProgramResult list = run_program(dir, {VORNEL_EDITOR_BIN, "--recover"});
    EXPECT_EQ(list.status, 0);
    std::istringstream lines(list.out);
    std::vector<std::string> seen;
    for (std::string line; std::getline(lines, line);)
        if (line.find("/crop.crp  from ") != std::string::npos)
            seen.push_back(line);
    ASSERT_EQ(seen.size(), 2u) << list.out;
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[0].find("(toggles)"), std::string::npos) << "what it changes: " << seen[0];

    const ReplayResult r =
        replay(std::string(START) + AWAY + "snap others.png\nkey k\n" + SAVE + QUIT, {"--recover", "crop.crp"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(boxshown(snap("others.png"), plain)) << "the other set is offered";
    EXPECT_EQ(read_file(path("crop.crp")), second) << "the newest, restored unasked";
    EXPECT_EQ(kept(), 1u);
    write_file(path("crop.crp"), original);
    restore_and_save();
    EXPECT_EQ(read_file(path("crop.crp")), first);
}

// A kept file of the first format restores, and is replaced by one of the
// new format once this editor keeps the changes again.
TEST_F(RecoveryReplay, AKeptFileOfTheFirstFormatRestoresAndIsMigrated) {
    const std::vector<uint8_t> changed = saved_after(CHANGE);
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "restored and saved" : "restored and left");
        write_file(path("crop.crp"), original);
        ASSERT_EQ(replay(std::string(START) + CHANGE + QUIT).status, 0);
        // The same content in the first format, under that format's name.
        const std::string file = kept_name(state + "/vornel"), v2 = kept_bytes(state + "/vornel");
        ASSERT_EQ(v2.rfind("vornel kept changes 2\n", 0), 0u);
        std::istringstream in(v2);
        std::string magic, head;
        std::getline(in, magic);
        std::getline(in, head);
        std::istringstream fields(head);
        long long when = 0;
        size_t pathlen = 0, statelen = 0;
        fields >> when >> pathlen >> statelen;
        const size_t at = magic.size() + head.size() + 2;
        const std::string v1 = "vornel kept changes 1\n" + std::to_string(when) + " " + std::to_string(pathlen) + " " +
                               std::to_string(statelen) + "\n" + v2.substr(at, pathlen + statelen);
        fs::remove(file);
        const std::string v1name = file.substr(0, file.rfind('.', file.size() - 6)) + ".kept";
        write_file(v1name, std::vector<uint8_t>(v1.begin(), v1.end()));
        const ReplayResult r = replay(std::string(START) + "key r\n" + (save ? SAVE : "") + QUIT);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_FALSE(fs::exists(v1name)) << "the old file goes once the new one is written";
        if (save) {
            EXPECT_EQ(read_file(path("crop.crp")), changed);
            EXPECT_EQ(kept(), 0u);
        } else {
            ASSERT_EQ(kept(), 1u);
            EXPECT_EQ(kept_bytes(state + "/vornel").rfind("vornel kept changes 2\n", 0), 0u);
            restore_and_save();
            EXPECT_EQ(read_file(path("crop.crp")), changed);
        }
    }
}

// A kept file cut short or with a byte changed is refused at the start,
// naming the file and why, and left as it is for the user to look at.
TEST_F(RecoveryReplay, ADamagedKeptFileIsRefusedByName) {
    const IndexedImage plain = plain_start();
    const struct {
        const char* what;
        const char* says;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"cut short", "cut short", [](std::string& b) { b.resize(b.size() - 40); }},
        {"a byte changed", "damaged", [](std::string& b) { b[b.size() - 300] ^= 0x10; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove_all(state, ec);
        ASSERT_EQ(replay(std::string(START) + CHANGE + QUIT).status, 0);
        const std::string file = kept_name(state + "/vornel");
        std::string bytes = kept_bytes(state + "/vornel");
        c.damage(bytes);
        write_file(file, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        const ReplayResult r = replay(std::string(START) + AWAY + "snap refused.png\nclick 300 200\n" + QUIT);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("vornel: kept changes refused: " + file + ": " + c.says), std::string::npos)
            << r.output;
        EXPECT_TRUE(boxshown(snap("refused.png"), plain));
        EXPECT_EQ(kept_bytes(state + "/vornel"), bytes) << "left as it is";
        EXPECT_EQ(read_file(path("crop.crp")), original);
    }
}

// The box of kept changes takes only its own answer: a toggle clicked while
// the Load prompt showed is applied after it.
TEST_F(RecoveryReplay, AClickQueuedBeforeTheKeptChangesBoxIsAppliedAfterIt) {
    ASSERT_EQ(replay(std::string(START) + CHANGE + QUIT).status, 0);
    std::vector<uint8_t> toggled = original;
    toggled[CROPRECORD_AT + 62] ^= 0x01;  // replant_status bit 0: the first toggle
    // Queued events are dispatched at the pointer as it is then: it rests on
    // the toggle while the main loop takes them, one per pass (each key a
    // pass; an x answers no box).
    std::string still;
    for (int i = 0; i < 12; ++i)
        still += "key x\n";
    const ReplayResult r = replay(std::string(START) + "click 528 436\nclick 16 216\ntype crop.crp\nkey Enter\n" +
                                      still + "key k\n" + still + SAVE + QUIT,
                                  {"b.crp"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(read_file(path("crop.crp")), toggled);
    EXPECT_EQ(kept(), 1u) << "the kept changes stay for later";
}

// The close button with changes: Cancel stays, Don't save ends and keeps
// nothing, Save saves and ends. Without changes it closes at once.
TEST_F(RecoveryReplay, TheCloseQuestionAndItsAnswers) {
    const std::vector<uint8_t> changed = saved_after(CHANGE);
    ReplayResult r = replay(std::string(START) + "close cancel\n");
    EXPECT_EQ(r.status, 0) << "no changes: closed at once, no question";

    r = replay(std::string(START) + CHANGE + "close cancel\n" + AWAY + "title t.txt\n" + QUIT);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(title_in(path("t.txt")), "*vornel - crop.crp") << "cancelled: still editing";
    EXPECT_EQ(kept(), 1u);
    ASSERT_EQ(replay(std::string(START) + "key d\n" + QUIT).status, 0);

    r = replay(std::string(START) + CHANGE + "close discard\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(read_file(path("crop.crp")), original);
    EXPECT_EQ(kept(), 0u) << "Don't save keeps nothing";
    EXPECT_EQ(r.output.find(" kept; vornel --recover"), std::string::npos) << "nor says it did";

    r = replay(std::string(START) + CHANGE + "close save\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(read_file(path("crop.crp")), changed);
    EXPECT_EQ(kept(), 0u);
    EXPECT_EQ(r.output.find(" kept; vornel --recover"), std::string::npos) << r.output;
}

// A Save that fails in the close question leaves the editor running with its
// message, and the changes kept.
TEST_F(RecoveryReplay, ACloseWhoseSaveFailsStays) {
    fs::create_directory(path("ro"));
    write_file(path("ro/crop.crp"), original);
    chmod(path("ro/crop.crp").c_str(), 0444);
    chmod(path("ro").c_str(), 0555);
    // The folder of kept changes must be the user's own.
    state = dir + "/.userstate";
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    ReplayResult r;
    {
        asordinaryuser user;
        ASSERT_TRUE(user.ok());
        r = replay(std::string(START) + CHANGE + "close save\n" + "move 620 470\nsnap failed.png\n" +
                       "click 620 470\n" + AWAY + "title t.txt\n" + QUIT,
                   {"ro/crop.crp"});
    }
    chmod(path("ro").c_str(), 0755);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(read_file(path("ro/crop.crp")), original);
    EXPECT_EQ(title_in(path("t.txt")), "*vornel - crop.crp") << "still there, still unsaved";
    EXPECT_EQ(kept(), 1u);
}

}  // namespace
