// The editor follows the picture it imported last, or the one it was started
// with: a new picture written over it (in place, or as a temporary file
// renamed over it) comes into the crop as one undoable change while the
// editor waits, a picture that will not do changes nothing and is said, F5
// imports it by hand, and a Load ends the following. Run through a replay
// script fed by a pipe, so that the test writes the files between two steps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "import/import_model.h"
#include "png/png.h"
#include "support/background.h"

namespace {

namespace fs = std::filesystem;

const std::string PARK = "620 464";
const std::string START = "key Enter\nmove " + PARK + "\n";
const std::string SAVE = "click 584 436\nmove " + PARK + "\n";

std::string import_steps(const std::string& name) {
    return "click 300 320\ntype " + name + "\nkey Enter\nmove " + PARK + "\n";
}

// The editor run by vornel-replay on a script that the test writes as it
// goes; each question it asks lets the editor run for a moment first.
class LiveEditor {
public:
    LiveEditor(const std::string& dir, const std::vector<std::string>& args)
        : dir_(dir), run_(dir, argv(dir, args), "script") {}

    // The window's title now (after the editor has waited a little).
    std::string title() {
        static int asked = 0;  // across editors run in one folder: never an old answer
        const std::string file = "t" + std::to_string(++asked) + ".txt";
        run_.send("sleep 20\ntitle " + file + "\n");
        const std::string path = dir_ + "/" + file;
        if (!poll_until([&] { return text_of(path).find('\n') != std::string::npos; }))
            return "(no title: the editor did not get there)";
        std::string t = text_of(path);
        t.pop_back();
        return t;
    }
    // The title once it holds `what` (or, with `absent`, once it does not),
    // or what it was when the bound ran out.
    std::string title_when(const std::string& what, bool absent = false) {
        std::string t;
        poll_until([&] {
            t = title();
            return (t.find(what) != std::string::npos) != absent;
        });
        return t;
    }
    void send(const std::string& steps) { run_.send(steps); }
    // The script ends with Escape; the editor's status.
    int quit() {
        run_.send("key Esc\n");
        return run_.wait();
    }
    std::string output() const { return run_.output(); }

private:
    static std::vector<std::string> argv(const std::string& dir, const std::vector<std::string>& args) {
        std::vector<std::string> a = {VORNEL_REPLAY_BIN, "--snap-dir", dir, "script"};
        a.insert(a.end(), args.begin(), args.end());
        return a;
    }
    std::string dir_;
    Background run_;
};

class follow : public ::testing::Test {
protected:
    std::string dir = make_temp_dir("follow");
    std::vector<uint8_t> old_crop = std::vector<uint8_t>(5890, 0);
    std::vector<uint8_t> from[3];  // crops whose templates p0.png, p1.png, p2.png are
    std::vector<uint8_t> png[3];

    follow() {
        std::mt19937 rng(36);
        for (auto& b : old_crop)
            b = uint8_t(rng());
        write_file(path("crop.crp"), old_crop);
        for (int k = 0; k < 3; ++k) {
            from[k] = std::vector<uint8_t>(5890, 0);
            for (auto& b : from[k])
                b = uint8_t(rng());
            const std::string crop = "from" + std::to_string(k) + ".crp", pic = "p" + std::to_string(k) + ".png";
            write_file(path(crop), from[k]);
            const ProgramResult r = run_program(dir, {VORNEL_CRP_BIN, "template", crop, pic});
            EXPECT_EQ(r.status, 0) << r.err;
            png[k] = read_file(path(pic));
        }
    }
    ~follow() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    static std::vector<uint8_t> pictures_of(const std::vector<uint8_t>& crop) {
        return std::vector<uint8_t>(crop.begin(), crop.begin() + PICTURE_BYTES);
    }
    std::vector<uint8_t> saved_pictures(const std::string& crop = "crop.crp") const {
        return pictures_of(read_file(path(crop)));
    }
    // Saves and waits until the file is written (the title loses its "*").
    void save(LiveEditor& ed) {
        ed.send(SAVE);
        EXPECT_EQ(ed.title().rfind("vornel", 0), 0u) << "saved";
    }
    // As a paint program saves: in place, or into a temporary file renamed
    // over the name.
    void paint(const std::string& name, const std::vector<uint8_t>& bytes, bool by_rename) const {
        if (!by_rename) {
            write_file(path(name), bytes);
            return;
        }
        write_file(path("." + name + ".tmp"), bytes);
        ASSERT_EQ(std::rename(path("." + name + ".tmp").c_str(), path(name).c_str()), 0);
    }
};

TEST_F(follow, a_picture_written_over_the_followed_one_comes_in_as_one_undoable_change) {
    for (const bool by_rename : {false, true}) {
        SCOPED_TRACE(by_rename ? "temporary file renamed over it" : "written in place");
        write_file(path("crop.crp"), old_crop);
        write_file(path("pic.png"), png[0]);
        LiveEditor ed(dir, {"crop.crp"});
        ed.send(START + import_steps("pic.png"));
        EXPECT_EQ(ed.title(), "*vornel - crop.crp - following pic.png");
        save(ed);
        EXPECT_EQ(saved_pictures(), pictures_of(from[0]));
        ed.send("snap before.png\n");

        paint("pic.png", png[1], by_rename);
        EXPECT_EQ(ed.title_when("*"), "*vornel - crop.crp - following pic.png");
        ed.send("snap followed.png\nkey ctrl+z\n");
        EXPECT_EQ(ed.title_when("*", true), "vornel - crop.crp - following pic.png") << "undone";
        ed.send("snap undone.png\nkey ctrl+y\n");
        save(ed);
        EXPECT_EQ(saved_pictures(), pictures_of(from[1]));
        EXPECT_EQ(read_file(path("eapicout.raw")), pictures_of(from[1]));
        EXPECT_EQ(ed.quit(), 0) << ed.output();

        const IndexedImage before = read_snapshot(path("before.png"));
        EXPECT_GT(screen_differences(before, read_snapshot(path("followed.png")), false), 0) << "repainted";
        EXPECT_EQ(screen_differences(before, read_snapshot(path("followed.png")), true), 0) << "only the pictures";
        EXPECT_EQ(screen_differences(before, read_snapshot(path("undone.png")), false), 0);
        fs::remove(path("script"));
    }
}

TEST_F(follow, a_picture_that_will_not_do_changes_nothing_is_said_and_the_next_good_one_is_taken) {
    png_decoded t;
    ASSERT_EQ(png_decode(png[1], t), "");
    png_indexed off{t.width, t.height, t.indices, t.palette};
    off.palette.push_back({1, 2, 3});
    off.pixels[size_t(5 * t.width + 9)] = uint8_t(off.palette.size() - 1);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* said;
    } cases[] = {
        {"half written", std::vector<uint8_t>(png[1].begin(), png[1].begin() + long(png[1].size() / 2)),
         "pic.png not taken: "},
        {"a colour off the palette", png_encode(off), "pixel (9, 5) has colour #010203"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(path("crop.crp"), old_crop);
        write_file(path("pic.png"), png[0]);
        LiveEditor ed(dir, {"--follow", "pic.png", "crop.crp"});
        ed.send(START + "snap before.png\n");
        EXPECT_EQ(ed.title(), "vornel - crop.crp - following pic.png");
        paint("pic.png", c.bytes, false);
        const std::string refused = ed.title_when("not taken");
        EXPECT_EQ(refused.rfind("vornel - crop.crp - pic.png not taken: ", 0), 0u) << refused;
        EXPECT_NE(refused.find(c.said), std::string::npos) << refused;
        ed.send("snap refused.png\n");
        EXPECT_EQ(ed.title(), refused) << "said once, and no box waits for a click";

        paint("pic.png", png[2], true);
        EXPECT_EQ(ed.title_when("*"), "*vornel - crop.crp - following pic.png");
        save(ed);
        EXPECT_EQ(saved_pictures(), pictures_of(from[2]));
        EXPECT_EQ(ed.quit(), 0);
        const std::string err = ed.output();
        EXPECT_NE(err.find("vornel: pic.png not taken: "), std::string::npos) << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        // Nothing of the refused picture reached the screen, and no box shows.
        EXPECT_EQ(screen_differences(read_snapshot(path("before.png")), read_snapshot(path("refused.png")), false), 0);
        fs::remove(path("script"));
    }
}

TEST_F(follow, follow_from_the_start_f5_another_import_and_a_load_that_ends_it) {
    write_file(path("pic.png"), png[0]);
    write_file(path("other.png"), png[1]);
    write_file(path("b.crp"), from[2]);
    LiveEditor ed(dir, {"--follow", "pic.png", "crop.crp"});
    ed.send(START);
    // Named from the start; nothing imported until it changes or F5.
    EXPECT_EQ(ed.title(), "vornel - crop.crp - following pic.png");
    ed.send("key F5\n");
    EXPECT_EQ(ed.title(), "*vornel - crop.crp - following pic.png");
    save(ed);
    EXPECT_EQ(saved_pictures(), pictures_of(from[0]));

    paint("pic.png", png[2], false);
    EXPECT_EQ(ed.title_when("*"), "*vornel - crop.crp - following pic.png");
    save(ed);
    EXPECT_EQ(saved_pictures(), pictures_of(from[2]));

    // Another import is followed instead.
    ed.send(import_steps("other.png"));
    EXPECT_EQ(ed.title(), "*vornel - crop.crp - following other.png");
    save(ed);
    paint("other.png", png[0], true);
    EXPECT_EQ(ed.title_when("*"), "*vornel - crop.crp - following other.png");
    save(ed);
    EXPECT_EQ(saved_pictures(), pictures_of(from[0]));

    // A Load ends it: F5 does nothing there.
    ed.send("click 528 436\ntype b.crp\nkey Enter\nmove " + PARK + "\nkey F5\n");
    EXPECT_EQ(ed.title(), "vornel - b.crp");
    EXPECT_EQ(ed.quit(), 0) << ed.output();
    EXPECT_EQ(read_file(path("b.crp")), from[2]);
}

// A script read from a file, not a pipe, sees time pass at its sleep steps:
// the picture written meanwhile is in the crop at the next step.
TEST_F(follow, a_sleep_step_lets_the_editor_follow_while_the_script_waits) {
    write_file(path("pic.png"), png[0]);
    std::string script = START + "snap ready.png\n";
    for (int k = 0; k < 50; ++k)
        script += "sleep 100\n";  // five seconds: the bound of the wait for the picture
    script += "title after.txt\nkey Esc\n";
    write_file(path("sleeps.replay"), std::vector<uint8_t>(script.begin(), script.end()));
    Background run(dir, {VORNEL_REPLAY_BIN, "--snap-dir", dir, "sleeps.replay", "--follow", "pic.png", "crop.crp"});
    ASSERT_TRUE(poll_until([&] { return file_exists(path("ready.png")); })) << run.output();
    paint("pic.png", png[1], true);
    EXPECT_EQ(run.wait(), 0) << run.output();
    EXPECT_EQ(text_of(path("after.txt")), "*vornel - crop.crp - following pic.png\n");
}

}  // namespace
