// vornel-crp end to end: round trips through every exchange format, the
// refusals that must leave a file alone, and what show, set, diff and new
// promise.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>

#include "cli/crp.h"
#include "cropdata/cropfields.h"
#include "import/import_model.h"
#include "import/picturefile.h"
#include "png/png.h"
#include "state/cropvalue.h"

namespace {

bool have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// What a shell command prints, its last newline taken off.
std::string ok_output(const std::string& command) {
    std::string out;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

TEST_F(crp, export_then_import_gives_back_every_byte_of_random_files) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        for (const char* scale : {"1", "3"}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " scale " + scale);
            const std::vector<uint8_t> f = random_crop("r.crp", seed);
            ok({"export", "--scale", scale, "r.crp", "out"});
            ok({"import", "--force", "out", "back.crp"});  // back.crp of the round before
            EXPECT_EQ(bytes("back.crp"), f);
        }
    }
    // A sample with texts and a name as the editor writes them.
    write_file(path("wheat.crp"), read_file(sample_crop_path("wheat")));
    ok({"export", "wheat.crp", "wheat"});
    ok({"import", "--force", "wheat", "back.crp"});
    EXPECT_EQ(bytes("back.crp"), bytes("wheat.crp"));

    // A palette file (looked for in the current folder first) in which two
    // colours are equal: each exported index still comes back as it was.
    std::vector<uint8_t> pal = read_file(std::string(VORNEL_BUILD_DATA_DIR) + "/gralden.pal");
    std::copy(pal.begin() + 3, pal.begin() + 6, pal.begin() + 27);  // colour 9 = colour 1
    write_file(path("gralden.pal"), pal);
    ok({"export", "wheat.crp", "same"});
    ok({"import", "same", "back2.crp"});
    EXPECT_EQ(bytes("back2.crp"), bytes("wheat.crp"));
}

// A picture's name in vornel-crp's output: "growth phase 3" -> growth3.
std::string short_name(const picture_place& p) {
    if (p.name.rfind("growth phase ", 0) == 0)
        return "growth" + p.name.substr(13);
    if (p.name.rfind("field ", 0) == 0)
        return "field" + p.name.substr(6);
    return p.name == "big picture" ? "big" : p.name;
}

// The colours show lists for each picture are those its pixels have: in
// random pictures, and in pictures of two colours with a third in the last
// pixel only, where a colour missed at a plane's end would show.
TEST_F(crp, show_lists_the_colours_each_picture_uses) {
    std::vector<uint8_t> few = random_crop("few.crp", 12);
    for (const picture_place& p : picture_places())
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                const int c = x == p.w - 1 && y == p.h - 1 ? int(p.at % 16) : (x + y) % 2 ? 3 : 12;
                set_planar_pixel(&few[p.at], p.w, p.h, x, y, c);
            }
    write_file(path("few.crp"), few);
    random_crop("random.crp", 13);
    for (const char* name : {"few.crp", "random.crp"}) {
        const std::vector<uint8_t> f = bytes(name);
        const std::string json = ok({"show", "--json", name});
        const std::string text = ok({"show", name});
        for (const picture_place& p : picture_places()) {
            SCOPED_TRACE(std::string(name) + " " + p.name);
            bool used[16] = {};
            for (int y = 0; y < p.h; ++y)
                for (int x = 0; x < p.w; ++x)
                    used[planar_pixel(&f[p.at], p.w, p.h, x, y)] = true;
            std::string list, words;
            for (int c = 0; c < 16; ++c)
                if (used[c]) {
                    list += (list.empty() ? "" : ",") + std::to_string(c);
                    words += " " + std::to_string(c);
                }
            const std::string key = "\"" + short_name(p) + "\":{\"width\":" + std::to_string(p.w) +
                                    ",\"height\":" + std::to_string(p.h) + ",\"colours\":[" + list + "]}";
            EXPECT_NE(json.find(key), std::string::npos) << key;
            EXPECT_NE(text.find("colours" + words + "\n"), std::string::npos) << words;
        }
    }
}

TEST_F(crp, exported_pictures_are_indexed_pngs_in_the_game_palette) {
    const std::vector<uint8_t> f = random_crop("r.crp", 9);
    ok({"export", "--scale", "2", "r.crp", "out"});
    const auto colours = game_colours();
    for (const picture_place& p : picture_places()) {
        const std::string file = short_name(p);
        SCOPED_TRACE(file);
        const IndexedImage img = read_snapshot(path("out/" + file + ".png"));
        ASSERT_EQ(img.width, 2 * p.w);
        ASSERT_EQ(img.height, 2 * p.h);
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                ASSERT_EQ(img.at(2 * x + 1, 2 * y + 1), planar_pixel(&f[p.at], p.w, p.h, x, y)) << x << "," << y;
        if (have("pngtopnm")) {
            ASSERT_EQ(std::system(("pngtopnm " + path("out/" + file + ".png") + " > " + path("p.ppm")).c_str()), 0);
            const ppm rgb = parse_ppm(bytes("p.ppm"));
            const auto& want = colours[size_t(img.at(0, 0))];
            EXPECT_EQ(rgb.rgb[0], want[0]);
            EXPECT_EQ(rgb.rgb[1], want[1]);
            EXPECT_EQ(rgb.rgb[2], want[2]);
        }
    }
}

// Colour indices of the template image, read back by netpbm through the
// palette colours.
std::vector<int> indices_through_netpbm(const std::string& ppm_path) {
    const ppm img = parse_ppm(read_file(ppm_path));
    EXPECT_EQ(img.width, 640);
    EXPECT_EQ(img.height, 480);
    const auto colours = game_colours();
    std::vector<int> out;
    for (size_t i = 0; i + 2 < img.rgb.size(); i += 3) {
        int found = -1;
        for (int c = 0; c < 16; ++c)
            if (colours[size_t(c)][0] == img.rgb[i] && colours[size_t(c)][1] == img.rgb[i + 1] &&
                colours[size_t(c)][2] == img.rgb[i + 2])
                found = c;
        out.push_back(found);
    }
    return out;
}

TEST_F(crp, the_template_is_read_by_netpbm_as_the_pictures_in_their_places) {
    if (!have("pcxtoppm") || !have("pngtopnm"))
        GTEST_SKIP() << "netpbm is not installed";
    const std::vector<uint8_t> f = random_crop("r.crp", 21);
    ok({"template", "r.crp", "t.png"});
    ok({"template", "r.crp", "t.pcx"});
    ASSERT_EQ(std::system(("pcxtoppm " + path("t.pcx") + " > " + path("pcx.ppm") + " 2>/dev/null").c_str()), 0);
    ASSERT_EQ(std::system(("pngtopnm " + path("t.png") + " > " + path("png.ppm")).c_str()), 0);
    for (const char* which : {"pcx.ppm", "png.ppm"}) {
        SCOPED_TRACE(which);
        const std::vector<int> idx = indices_through_netpbm(path(which));
        ASSERT_EQ(idx.size(), size_t(640 * 480));
        // Outside the part the import reads lie the guides (tested with them).
        for (int y = 0; y < 112; ++y)
            for (int x = 0; x < 128; ++x) {
                int want = 0;
                for (const picture_place& p : picture_places())
                    if (x >= p.ix && x < p.ix + p.w && y >= p.iy && y < p.iy + p.h)
                        want = planar_pixel(&f[p.at], p.w, p.h, x - p.ix, y - p.iy);
                ASSERT_EQ(idx[size_t(y) * 640 + size_t(x)], want) << "pixel " << x << "," << y;
            }
    }
}

TEST_F(crp, template_then_put_carries_the_pictures_and_keeps_everything_else) {
    for (const char* kind : {"t.png", "t.pcx"}) {
        SCOPED_TRACE(kind);
        const std::vector<uint8_t> from = random_crop("from.crp", 5);
        const std::vector<uint8_t> into = random_crop("into.crp", 6);
        ok({"template", "from.crp", kind});
        ok({"put", "into.crp", kind});
        const std::vector<uint8_t> got = bytes("into.crp");
        ASSERT_EQ(got.size(), CROP_BYTES);
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + PICTURE_PART, from.begin())) << "the pictures";
        EXPECT_TRUE(std::equal(got.begin() + PICTURE_PART, got.end(), into.begin() + PICTURE_PART))
            << "record and texts";
    }
}

// The size alone decides: bytes after a PNG's end are passed over, so the
// template padded to the bound puts, and a byte more is refused before a
// byte of it is read, with its size and the bound.
TEST_F(crp, put_takes_a_picture_up_to_the_import_bound_and_refuses_a_larger_one_by_its_size) {
    random_crop("from.crp", 5);
    ok({"template", "from.crp", "t.png"});
    std::vector<uint8_t> padded = bytes("t.png");
    padded.resize(PICTURE_MAX_FILE, 0);
    write_file(path("at.png"), padded);
    padded.push_back(0);
    write_file(path("over.png"), padded);

    random_crop("into.crp", 6);
    ok({"put", "into.crp", "at.png"});
    const std::vector<uint8_t> put = bytes("into.crp");
    const ProgramResult res = vcrp({"put", "into.crp", "over.png"});
    EXPECT_EQ(res.status, 1);
    EXPECT_NE(res.err.find("cannot put over.png: the file is 16.1 MiB, more than the 16 MiB allowed\n"),
              std::string::npos)
        << res.err;
    EXPECT_EQ(bytes("into.crp"), put) << "the file is not touched";
}

// An RGB picture in the template layout whose pixel (x, y) has colour rgb.
std::vector<uint8_t> rgb_template(int w, int h, int x, int y, std::array<uint8_t, 3> rgb) {
    const auto colours = game_colours();
    std::vector<uint8_t> px;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const auto& c = colours[size_t((i + j) % 16)];
            px.insert(px.end(), c.begin(), c.end());
        }
    if (x >= 0)
        std::copy(rgb.begin(), rgb.end(), px.begin() + long(3 * (size_t(y) * size_t(w) + size_t(x))));
    return ppm_bytes(w, h, px);
}

TEST_F(crp, put_takes_an_rgb_png_of_exact_palette_colours_and_refuses_others_untouched) {
    if (!have("pnmtopng"))
        GTEST_SKIP() << "netpbm is not installed";
    auto png_of = [&](const std::string& name, const std::vector<uint8_t>& ppm_file) {
        write_file(path(name + ".ppm"), ppm_file);
        // -force: true colour, not a palette of pnmtopng's own order.
        ASSERT_EQ(std::system(("pnmtopng -force " + path(name + ".ppm") + " > " + path(name) + " 2>/dev/null").c_str()),
                  0);
    };
    png_of("good.png", rgb_template(128, 112, -1, 0, {}));
    png_of("odd.png", rgb_template(640, 480, 37, 90, {1, 2, 3}));
    png_of("small.png", rgb_template(127, 112, -1, 0, {}));
    const std::vector<uint8_t> good = read_file(path("good.png"));
    write_file(path("cut.png"), std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)));
    write_file(path("notpng.png"), std::vector<uint8_t>(300, 'x'));

    const std::vector<uint8_t> crop = random_crop("c.crp", 8);
    ok({"put", "c.crp", "good.png"});
    const std::vector<uint8_t> put = bytes("c.crp");
    for (const picture_place& p : picture_places())
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                ASSERT_EQ(planar_pixel(&put[p.at], p.w, p.h, x, y), (p.ix + x + p.iy + y) % 16) << p.name;

    // netpbm writes an indexed PNG with a palette in its own order: the
    // colours count, so it gives the same pictures as the true-colour one.
    ASSERT_EQ(std::system(("pnmtopng " + path("good.png.ppm") + " > " + path("own.png")).c_str()), 0);
    random_crop("c2.crp", 8);
    ok({"put", "c2.crp", "own.png"});
    EXPECT_EQ(bytes("c2.crp"), put);

    struct refusal {
        const char* image;
        const char* says;
    };
    for (const refusal& r : {refusal{"odd.png", "pixel (37, 90) has colour #010203"}, refusal{"small.png", "127 x 112"},
                             refusal{"cut.png", "ends early"}, refusal{"notpng.png", "cannot put"},
                             refusal{"missing.png", "cannot put"}}) {
        SCOPED_TRACE(r.image);
        const ProgramResult res = vcrp({"put", "c.crp", r.image});
        EXPECT_EQ(res.status, 1);
        EXPECT_NE(res.err.find(r.says), std::string::npos) << res.err;
        EXPECT_EQ(std::count(res.err.begin(), res.err.end(), '\n'), 1) << "one line: " << res.err;
        EXPECT_EQ(bytes("c.crp"), put) << "the file is not touched";
    }
}

// Every field by its show name, from show --json.
long shown_field(const std::string& json_line, const std::string& field) {
    const std::string key = "\"" + field + "\":";
    const size_t at = json_line.find(key);
    EXPECT_NE(at, std::string::npos) << field;
    return std::stol(json_line.substr(at + key.size()));
}

TEST_F(crp, set_reaches_every_field_at_its_bounds_and_refuses_beyond_them) {
    random_crop("c.crp", 11);
    const std::string header = ok({"show", "--csv", "c.crp"}).substr(0, ok({"show", "--csv", "c.crp"}).find('\n'));
    std::vector<std::string> fields;
    for (size_t at = header.find(",name,") + 6; at < header.size();) {
        const size_t comma = header.find(',', at);
        fields.push_back(header.substr(at, comma - at));
        at = comma == std::string::npos ? header.size() : comma + 1;
    }
    ASSERT_EQ(fields.size(), size_t(59));  // every number of the record between name and pad0
    for (const std::string& f : fields) {
        SCOPED_TRACE(f);
        const bool is_signed = f == "type" || f == "stage_loop" || f == "unit_harvest" || f == "tilesperunit" ||
                               f == "unittype" || f == "growthstage" || f == "sensitivity" || f == "dormant_tile_stage";
        const bool wide = f == "type" || f == "tilestart" || f == "chill_hours" || f == "degree_days" ||
                          f == "harvest_yield_peracre" || f == "market_value" || f == "seed_price" || f == "minwater" ||
                          f == "maxwater" || f == "soilh2operweek" || f == "manual_harvest_price" ||
                          f.rfind("word") == f.size() - 4;
        const long lo = is_signed ? (wide ? -32768 : -128) : 0;
        const long hi = is_signed ? (wide ? 32767 : 127) : (wide ? 65535 : 255);
        for (long v : {lo, hi}) {
            ok({"set", "c.crp", f + "=" + std::to_string(v)});
            EXPECT_EQ(shown_field(ok({"show", "--json", "c.crp"}), f), v);
        }
        const std::vector<uint8_t> before = bytes("c.crp");
        for (long v : {lo - 1, hi + 1}) {
            const ProgramResult r = vcrp({"set", "c.crp", "name=Changed", f + "=" + std::to_string(v)});
            EXPECT_EQ(r.status, 2) << "a value the key does not take is a wrong command line";
            EXPECT_NE(r.err.find(std::string(v < lo ? "too small" : "too large") + "; it takes " + std::to_string(lo) +
                                 " to " + std::to_string(hi)),
                      std::string::npos)
                << r.err;
            EXPECT_EQ(bytes("c.crp"), before) << "nothing is written, not even the valid name";
        }
    }
}

TEST_F(crp, set_takes_the_name_the_texts_and_the_status_bits_and_names_the_keys_it_knows) {
    write_file(path("c.crp"), read_file(sample_crop_path("wheat")));
    ok({"set", "c.crp", "name=Rye", "buy=RYE SEED|Sow in autumn.", "tree=on", "replant=off"});
    const std::string text = ok({"show", "c.crp"});
    EXPECT_NE(text.find("name \"Rye\""), std::string::npos);
    EXPECT_NE(text.find("|RYE SEED        |\n  |Sow in autumn.  |\n  |                |"), std::string::npos) << text;
    EXPECT_NE(text.find("replant=off tree=on"), std::string::npos);
    const std::vector<uint8_t> f = bytes("c.crp");
    EXPECT_EQ(f[CROPRECORD_AT + 62] & 0x05, 0x05) << "replant off sets bit 0, tree sets bit 2";
    EXPECT_NE(text.find("Winter wheat needs"), std::string::npos) << "the bureau text stays";

    struct refusal {
        const char* assignment;
        const char* says;
    };
    for (const refusal& r :
         {refusal{"colour=3", "unknown key \"colour\"; the keys are: name, buy, bureau, replant"},
          refusal{"pest_resistence=3", "unknown key \"pest_resistence\" (did you mean pest_resistance?)"},
          refusal{"name=Seventeen letters", "16 characters at most"}, refusal{"name=a@b", "'@'"},
          refusal{"buy=1|2|3|4|5|6|7|8|9", "8 lines"}, refusal{"buy=a line that is too long", "holds 16"},
          refusal{"tree=yes", "on or off"},
          refusal{"pest_resistance=lots", "\"lots\" is not a whole number (decimal, or hex after 0x)"},
          // One reading of numbers: no blanks anywhere.
          refusal{"pest_resistance= 5", "\" 5\" is not a whole number"},
          refusal{"pest_resistance=5 ", "\"5 \" is not a whole number"},
          refusal{"pest_resistance=0x 5", "\"0x 5\" is not a whole number"},
          refusal{"pest_resistance=99999999999999999999", "is too large; it takes 0 to 255"},
          refusal{"pest_resistance", "\"pest_resistance\" is not KEY=VALUE"}}) {
        SCOPED_TRACE(r.assignment);
        const ProgramResult res = vcrp({"set", "c.crp", r.assignment});
        EXPECT_EQ(res.status, 2);
        EXPECT_EQ(res.err.rfind("vornel-crp set: ", 0), 0u) << res.err;
        EXPECT_NE(res.err.find(r.says), std::string::npos) << res.err;
        EXPECT_NE(res.err.find("(vornel-crp set --help says what it takes)\n"), std::string::npos) << res.err;
        EXPECT_EQ(bytes("c.crp"), f);
    }
    // A wrong assignment is named before the file is looked at.
    const ProgramResult missing = vcrp({"set", "missing.crp", "tree=yes"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("on or off"), std::string::npos) << missing.err;
    EXPECT_EQ(vcrp({"set", "missing.crp", "tree=on"}).status, 1) << "a file that cannot be read is a failure";

    // Numbers are decimal, or hex after 0x; a leading 0 is no octal.
    write_file(path("d.crp"), f);
    write_file(path("e.crp"), f);
    ok({"set", "d.crp", "seed_price=010", "chill_hours=0x1F"});
    ok({"set", "e.crp", "seed_price=10", "chill_hours=31"});
    EXPECT_EQ(bytes("d.crp"), bytes("e.crp"));
}

TEST_F(crp, set_changes_every_file_of_a_batch_and_goes_on_past_one_it_cannot) {
    const std::vector<uint8_t> f = read_file(sample_crop_path("wheat"));
    for (const char* name : {"a.crp", "b.crp", "k=v.crp", "x=1"})
        write_file(path(name), f);
    // The first argument is a file whatever it looks like; so is one with a
    // folder in front; the first KEY=VALUE ends the files.
    const ProgramResult r =
        vcrp({"set", "x=1", "a.crp", "missing.crp", "./k=v.crp", "b.crp", "pest_resistance=7", "name=Rye"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot read missing.crp"), std::string::npos) << r.err;
    for (const char* name : {"x=1", "a.crp", "k=v.crp", "b.crp"}) {
        SCOPED_TRACE(name);
        const std::string shown = ok({"show", "--json", name});
        EXPECT_EQ(shown_field(shown, "pest_resistance"), 7);
        EXPECT_NE(shown.find("\"name\":\"Rye\""), std::string::npos) << shown;
    }

    // One bad assignment, and no file of the batch changes.
    const std::vector<uint8_t> before = bytes("a.crp");
    const ProgramResult bad = vcrp({"set", "a.crp", "b.crp", "seed_price=3", "tree=maybe"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("on or off"), std::string::npos) << bad.err;
    EXPECT_EQ(bytes("a.crp"), before);
    EXPECT_EQ(bytes("b.crp"), before);
    const ProgramResult none = vcrp({"set", "a.crp", "b.crp"});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("\"b.crp\" is not KEY=VALUE"), std::string::npos) << none.err;
    const ProgramResult late = vcrp({"set", "a.crp", "seed_price=3", "b.crp"});
    EXPECT_EQ(late.status, 2);
    EXPECT_NE(late.err.find("\"b.crp\" is not KEY=VALUE (the files come first)"), std::string::npos) << late.err;
    EXPECT_EQ(bytes("a.crp"), before);
}

// The system call of a line strace wrote ("PID  name(args) = result").
std::string call_of(const std::string& line) {
    const size_t paren = line.find('(');
    size_t start = paren;
    while (start > 0 && (std::isalnum(static_cast<unsigned char>(line[start - 1])) || line[start - 1] == '_'))
        --start;
    return line.substr(start, paren - start);
}

// What reaches the disk, counted by strace where it is installed: a batch
// waits for the disk once per folder, export twice, and show reads each file
// with one open, one look at what it opened, one read and one close.
TEST_F(crp, batches_sync_once_and_show_reads_a_file_in_four_calls) {
    if (!have("strace"))
        GTEST_SKIP() << "strace is not installed";
    std::string strace = ok_output("command -v strace");
    const std::vector<uint8_t> f = read_file(sample_crop_path("wheat"));
    for (int i = 0; i < 5; ++i)
        write_file(path("c" + std::to_string(i) + ".crp"), f);
    const auto syscalls = [&](const std::string& trace, const std::vector<std::string>& args) {
        // LeakSanitizer cannot work under a tracer: the sanitized build's
        // program runs without it here.
        std::vector<std::string> cmd = {strace,        "-f",          "-E", "ASAN_OPTIONS=detect_leaks=0",
                                        "-o",          path("trace"), "-e", "trace=" + trace,
                                        VORNEL_CRP_BIN};
        cmd.insert(cmd.end(), args.begin(), args.end());
        const ProgramResult r = run_program(dir, cmd);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> calls;
        const std::vector<uint8_t> t = bytes("trace");
        std::istringstream in(std::string(t.begin(), t.end()));
        for (std::string line; std::getline(in, line);)
            if (line.find('(') != std::string::npos && line.find("+++") == std::string::npos)
                calls.push_back(call_of(line));
        return calls;
    };
    const std::string syncs = "fsync,fdatasync,syncfs,sync";
    // Five files replaced: each file's data before its rename, the folder once.
    EXPECT_EQ(syscalls(syncs, {"set", "c0.crp", "c1.crp", "c2.crp", "c3.crp", "c4.crp", "seed_price=9"}).size(), 6u);
    // Export: its files before any is put in place, the folder after.
    EXPECT_EQ(syscalls(syncs, {"export", "c0.crp", "out"}), (std::vector<std::string>{"syncfs", "fsync"}));

    syscalls("openat,open,read,pread64,close,fstat,newfstatat,statx,lseek,fcntl", {"show", "--csv", "c3.crp"});
    const std::vector<uint8_t> traced = bytes("trace");
    const std::string trace(traced.begin(), traced.end());
    const size_t opened = trace.find("\"c3.crp\"");
    ASSERT_NE(opened, std::string::npos) << trace;
    std::vector<std::string> of_crop;  // the calls from its open on
    std::istringstream in(trace.substr(trace.rfind('\n', opened) + 1));
    for (std::string line; std::getline(in, line) && of_crop.size() < 4;) {
        std::string call = call_of(line);
        if (call == "fstat" || call == "statx")
            call = "newfstatat";  // the C library's choice of call for fstat
        of_crop.push_back(call);
    }
    EXPECT_EQ(of_crop, (std::vector<std::string>{"openat", "newfstatat", "read", "close"})) << trace;
}

TEST_F(crp, diff_exits_as_diff_does_and_names_what_differs) {
    const std::vector<uint8_t> a = random_crop("a.crp", 31);
    write_file(path("same.crp"), a);
    std::vector<uint8_t> b = a;
    b[CROPRECORD_AT + 58] ^= 1;       // pest_resistance
    b[1024 + 3] ^= 0x81;              // two pixels of the big picture
    b[CROPTEXTS_AT + 128 + 32] ^= 1;  // bureau text, line 2
    b[5889] ^= 1;                     // the second byte the editor never shows
    write_file(path("b.crp"), b);

    const ProgramResult same = vcrp({"diff", "a.crp", "same.crp"});
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.out, "");
    const ProgramResult differ = vcrp({"diff", "a.crp", "b.crp"});
    EXPECT_EQ(differ.status, 1);
    EXPECT_NE(differ.out.find("pest: "), std::string::npos) << differ.out;
    EXPECT_NE(differ.out.find("picture big: 2 of 7168 pixels differ"), std::string::npos) << differ.out;
    EXPECT_NE(differ.out.find("bureau text line 2"), std::string::npos) << differ.out;
    EXPECT_NE(differ.out.find("text byte 385"), std::string::npos) << differ.out;
    EXPECT_EQ(std::count(differ.out.begin(), differ.out.end(), '\n'), 4) << differ.out;
    EXPECT_EQ(vcrp({"diff", "a.crp", "missing.crp"}).status, 2);
    EXPECT_EQ(vcrp({"diff", "a.crp"}).status, 2);
}

TEST_F(crp, csv_of_the_samples_is_one_column_per_field_for_pythons_csv_module) {
    if (!have("python3"))
        GTEST_SKIP() << "python3 is not installed";
    std::vector<std::string> args = {"show", "--csv"};
    for (const char* s : {"wheat", "maize", "tomato"})
        args.push_back(sample_crop_path(s));
    write_file(path("all.csv"), [&] {
        const std::string out = ok(args);
        return std::vector<uint8_t>(out.begin(), out.end());
    }());
    const std::string script =
        "import csv, sys\n"
        "rows = list(csv.reader(open(sys.argv[1], newline='')))\n"
        "assert len(rows) == 4, rows\n"
        "assert all(len(r) == len(rows[0]) for r in rows), [len(r) for r in rows]\n"
        "h = rows[0]\n"
        "assert h[:2] == ['file', 'name'] and len(set(h)) == len(h), h\n"
        "w = [r for r in rows[1:] if r[1] == 'Wheat'][0]\n"
        "assert w[h.index('pest_resistance')] == '150' and w[h.index('market_value')] == '450', w\n"
        "print(len(h))\n";
    write_file(path("check.py"), std::vector<uint8_t>(script.begin(), script.end()));
    const ProgramResult r = run_program(dir, {"/bin/sh", "-c", "python3 check.py all.csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "61\n") << "file, name and the 59 fields";
}

TEST_F(crp, show_reads_only_regular_files_and_any_file_name) {
    // A FIFO without a writer is refused at once instead of waiting forever.
    ASSERT_EQ(mkfifo(path("pipe.crp").c_str(), 0600), 0);
    const ProgramResult r = vcrp({"show", "pipe.crp"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;

    // A file name that is not UTF-8 still gets its JSON line, and so do the
    // files after it.
    write_file(path("w\xff.crp"), read_file(sample_crop_path("wheat")));
    write_file(path("wheat.crp"), read_file(sample_crop_path("wheat")));
    const std::string out = ok({"show", "--json", "w\xff.crp", "wheat.crp"});
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
}

TEST_F(crp, show_lists_the_bar_figures_status_texts_and_colours) {
    write_file(path("w.crp"), read_file(sample_crop_path("wheat")));
    const std::string text = ok({"show", "w.crp"});
    // The bars show what the editor's bars show: 450 / 10 x 45, (12 + 20) / 2.
    EXPECT_NE(text.find("market_value              450   bar shows 2025"), std::string::npos) << text;
    EXPECT_NE(text.find("minwater                   12   bar shows 16"), std::string::npos) << text;
    EXPECT_NE(text.find("bars pest=150 weed=90 disease=110 toxin=200 "
                        "value_acre=2025 degree_days=200 chill_hours=60 water=16 stage_loop=0 fruit_week=34 "
                        "potassium_removal=40 growth_weeks=40\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("status replant=on tree=off manual_harvest=off crop_circle=on illegal=off"), std::string::npos);
    EXPECT_NE(text.find("  big      112 x 64  colours"), std::string::npos);
    const std::string lines = ok({"show", "--json", "w.crp", "w.crp"});
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << "JSON Lines, one object per file";
    EXPECT_NE(lines.find("\"bars\":{\"pest\":150,"), std::string::npos) << lines;
    EXPECT_NE(lines.find("\"value_acre\":2025,"), std::string::npos) << lines;
}

TEST_F(crp, new_writes_what_the_editor_saves_when_started_on_a_missing_file) {
    ok({"new", "blank.crp"});
    // The click after the title closes the box that says the crop is new.
    const ReplayResult r = run_replay(dir, "key Enter\nclick 620 0\nclick 584 436\nkey Esc\n", {"editor.crp"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(bytes("blank.crp"), bytes("editor.crp"));
    const ProgramResult again = vcrp({"new", "blank.crp"});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("--force"), std::string::npos);
    ok({"new", "--force", "blank.crp"});
}

// The commands that write a crop back over their FILE refuse one that is no
// crop file (another size, or an image or JSON by its signature) with the
// reason and status 1; import refuses any file there; --force writes anyway.
TEST_F(crp, writes_over_a_file_that_is_no_crop_only_when_forced) {
    write_file(path("wheat.crp"), read_file(sample_crop_path("wheat")));
    ok({"template", "wheat.crp", "mytemplate.png"});
    ok({"template", "wheat.crp", "mytemplate.pcx"});
    ok({"export", "wheat.crp", "out"});
    const std::string json = "{\"note\": \"a notes file\"}\n";
    write_file(path("notes.json"), {json.begin(), json.end()});
    write_file(path("short.crp"), std::vector<uint8_t>(100, 0x11));
    const auto size = [&](const std::string& n) { return std::to_string(bytes(n).size()); };
    struct target {
        std::string file, is;
    };
    const target targets[] = {
        {"mytemplate.png", "a PNG image of " + size("mytemplate.png") + " bytes"},
        {"mytemplate.pcx", "a PCX image of " + size("mytemplate.pcx") + " bytes"},
        {"notes.json", "a JSON file of " + size("notes.json") + " bytes"},
        {"short.crp", "100 bytes"},
    };
    struct command {
        std::vector<std::string> args;  // FILE where the target goes
        std::string refusal;            // IS for what the target is
    };
    const command commands[] = {
        {{"set", "FILE", "tree=on"}, "FILE is IS, not a crop file; --force writes a crop over it"},
        {{"put", "FILE", "mytemplate.png"}, "FILE is IS, not a crop file; --force writes a crop over it"},
        {{"import", "out", "FILE"}, "FILE exists; --force replaces it"},
    };
    const auto filled = [](std::string s, const target& t) {
        for (size_t at; (at = s.find("FILE")) != std::string::npos;)
            s.replace(at, 4, t.file);
        if (size_t at = s.find("IS"); at != std::string::npos)
            s.replace(at, 2, t.is);
        return s;
    };
    for (const command& c : commands) {
        for (const target& t : targets) {
            SCOPED_TRACE(c.args[0] + " onto " + t.file);
            const std::vector<uint8_t> before = bytes(t.file);
            std::vector<std::string> args;
            for (const std::string& a : c.args)
                args.push_back(filled(a, t));
            const ProgramResult r = vcrp(args);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "vornel-crp: " + filled(c.refusal, t) + "\n");
            EXPECT_EQ(bytes(t.file), before);
            args.insert(args.begin() + 1, "--force");
            const ProgramResult forced = vcrp(args);
            EXPECT_EQ(forced.status, 0) << forced.err;
            EXPECT_EQ(bytes(t.file).size(), CROP_BYTES);
            write_file(path(t.file), before);  // for the next command
        }
    }
    // A whole crop file is changed in place of itself, unforced; import
    // still refuses it, as it would lose it.
    ok({"set", "wheat.crp", "tree=on"});
    ok({"put", "wheat.crp", "mytemplate.png"});
    const ProgramResult onto = vcrp({"import", "out", "wheat.crp"});
    EXPECT_EQ(onto.status, 1);
    EXPECT_EQ(onto.err, "vornel-crp: wheat.crp exists; --force replaces it\n");
    // A folder is said to be one, forced or not.
    std::filesystem::create_directory(path("adir"));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"new", "--force", "adir"}, {"new", "adir"}, {"import", "--force", "out", "adir"}}) {
        SCOPED_TRACE(args[0]);
        const ProgramResult r = vcrp(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "vornel-crp: adir is a folder; " + args[0] + " writes a crop file\n");
        EXPECT_TRUE(std::filesystem::is_directory(path("adir")));
    }
}

TEST_F(crp, import_refuses_a_broken_export_and_writes_nothing) {
    random_crop("r.crp", 41);
    ok({"export", "r.crp", "out"});
    const std::vector<uint8_t> json = bytes("out/crop.json");
    const std::string js(json.begin(), json.end());
    struct broken {
        std::string from, to, says;
    };
    const broken cases[] = {
        {"\"pest_resistance\": ", "\"pest_resistance\": 999, \"x\": ",
         "pest_resistance: 999 is too large; it takes 0 to 255"},
        // Past 2^63 a JSON integer is still too large, never negative.
        {"\"seed_price\": ", "\"seed_price\": 9223372036854775808, \"x\": ",
         "seed_price: 9223372036854775808 is too large; it takes 0 to 65535"},
        {"\"seed_price\": ", "\"seed_price\": 18446744073709551616, \"x\": ",
         "seed_price: 1.8446744073709552e+19 is too large"},
        {"\"seed_price\": ", "\"seed_price\": -9223372036854775809, \"x\": ", "is too small; it takes 0 to 65535"},
        {"\"seed_price\": ", "\"seed_price\": 1.5, \"x\": ", "seed_price must be a whole number, not 1.5"},
        {"\"format\"", "\"colour\": 1, \"format\"", "unknown key \"colour\""},
        {"\"seed\": \"seed.png\"", "\"seed\": \"../seed.png\"", "plain file name"},
        {"\"seed\": \"seed.png\"", "\"seed\": \"big.png\"", "must be 16 x 16"},
        // Another format is named as such, not by the first key it has and we do not.
        {"\"format\": ", "\"colour\": 1, \"format\": \"another\", \"was\": ", "written for another format"},
    };
    for (const broken& c : cases) {
        SCOPED_TRACE(c.says);
        std::string bad = js;
        const size_t at = bad.find(c.from);
        ASSERT_NE(at, std::string::npos);
        bad.replace(at, c.from.size(), c.to);
        write_file(path("out/crop.json"), std::vector<uint8_t>(bad.begin(), bad.end()));
        const ProgramResult r = vcrp({"import", "out", "new.crp"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(file_exists(path("new.crp")));
    }
    write_file(path("out/crop.json"), {'[', '1', ']'});
    EXPECT_NE(vcrp({"import", "out", "new.crp"}).err.find("not a crop description"), std::string::npos);
    EXPECT_FALSE(file_exists(path("new.crp")));
    // Far more than a description is not read in.
    std::filesystem::resize_file(path("out/crop.json"), (size_t(16) << 20) + 1);
    EXPECT_EQ(vcrp({"import", "out", "new.crp"}).err,
              "vornel-crp: cannot read out/crop.json: the file is 16.1 MiB, more than the 16 MiB allowed\n");
    EXPECT_FALSE(file_exists(path("new.crp")));

    // Nesting of any depth, a megabyte of it, is refused in one line; as
    // deep as 64 is read (and found wrong for what it holds).
    std::string objects;
    while (objects.size() < (1u << 20))
        objects += "{\"a\":";
    const std::string before_pad = js.substr(0, js.find("\"pad0\"")) + "\"pad0\": ";
    auto nested_pad = [&](int arrays) {
        return before_pad + std::string(size_t(arrays), '[') + "1" + std::string(size_t(arrays), ']') +
               js.substr(js.find(",", js.find("\"pad0\"")));
    };
    const std::string too_deep = ": nested more than 64 deep; not a crop description\n";
    const struct {
        std::string text, says;
    } nested[] = {
        {std::string(1 << 19, '[') + std::string(1 << 19, ']'), too_deep},
        {objects, too_deep},
        {nested_pad(64), too_deep},  // in the description's object: 65 deep
        {nested_pad(63), " must be"},
    };
    for (const auto& n : nested) {
        write_file(path("out/crop.json"), std::vector<uint8_t>(n.text.begin(), n.text.end()));
        const ProgramResult r = vcrp({"import", "out", "new.crp"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(n.says), std::string::npos) << r.err.substr(0, 300);
        EXPECT_FALSE(file_exists(path("new.crp")));
    }
}

// A picture of other sides is refused from its header: a file of 100 KB that
// claims 4096 x 4096 pixels is never unpacked (24 MiB of address space are
// enough; unpacking it took more than 32).
TEST_F(crp, import_refuses_a_picture_of_other_sides_before_unpacking_it_and_names_memory_that_runs_out) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit allows";
#endif
    random_crop("r.crp", 43);
    ok({"export", "r.crp", "out"});
    png_row_writer big(4096, 4096, {{0, 0, 0}});  // every row of colour 0
    const std::vector<uint8_t> file = big.finish();
    ASSERT_LT(file.size(), size_t(128) << 10);
    write_file(path("out/big.png"), file);
    const ProgramResult r =
        run_program(dir, {"/bin/sh", "-c", "ulimit -v 24576 && exec " VORNEL_CRP_BIN " import out new.crp"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "vornel-crp: out/big.png: the picture is 4096 x 4096 pixels; it must be 112 x 64 or a whole multiple "
              "of that\n");
    EXPECT_FALSE(file_exists(path("new.crp")));

    // The big picture at scale 64 is read whole; memory that runs out then
    // is said in words, with nothing written.
    png_row_writer scaled(112 * 64, 64 * 64, {{0, 0, 0}});
    write_file(path("out/big.png"), scaled.finish());
    const ProgramResult out_of_memory =
        run_program(dir, {"/bin/sh", "-c", "ulimit -v 24576 && exec " VORNEL_CRP_BIN " import out new.crp"});
    EXPECT_EQ(out_of_memory.status, 1);
    EXPECT_EQ(out_of_memory.err, "vornel-crp: out of memory; stopped\n");
    EXPECT_FALSE(file_exists(path("new.crp")));
}

TEST_F(crp, every_subcommand_has_help_and_the_program_its_version) {
    for (const char* sub : {"show", "export", "sheet", "import", "template", "put", "set", "diff", "new"}) {
        const ProgramResult r = vcrp({sub, "--help"});
        EXPECT_EQ(r.status, 0) << sub;
        EXPECT_NE(r.out.find("Usage"), std::string::npos) << sub;
    }
    EXPECT_EQ(ok({"--version"}), std::string("vornel-crp ") + VORNEL_VERSION + "\n");
    // No arguments: the help, as a wrong command line.
    const ProgramResult bare = vcrp({});
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.out, vcrp({"--help"}).out);
    EXPECT_EQ(bare.err, "");
}

// A wrong command line names what is wrong, with the nearest valid word and
// the help to read, and exits 2; a failed operation exits 1.
TEST_F(crp, a_wrong_command_line_is_named_and_exits_2) {
    write_file(path("w.crp"), read_file(sample_crop_path("wheat")));
    const std::string subs = "; the subcommands are show, export, sheet, import, template, put, set, diff, new";
    const std::string top = " (vornel-crp --help says what it takes)\n";
    auto help_of = [](const std::string& sub) { return " (vornel-crp " + sub + " --help says what it takes)\n"; };
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"frob"}, "vornel-crp: unknown subcommand \"frob\"" + subs + top},
        {{"expot", "w.crp", "out"}, "vornel-crp: unknown subcommand \"expot\" (did you mean export?)" + subs + top},
        {{"--bogus"}, "vornel-crp: unknown option --bogus" + top},
        {{"--verison"}, "vornel-crp: unknown option --verison (did you mean --version?)" + top},
        {{"show", "--bogus", "w.crp"}, "vornel-crp show: unknown option --bogus" + help_of("show")},
        {{"show", "--jsn", "w.crp"}, "vornel-crp show: unknown option --jsn (did you mean --json?)" + help_of("show")},
        {{"show", "-dash.crp"},
         "vornel-crp show: unknown option -dash.crp; a file whose name starts with - goes after --" + help_of("show")},
        {{"show"}, "vornel-crp show: FILE is missing" + help_of("show")},
        {{"diff", "w.crp"}, "vornel-crp diff: B is missing" + help_of("diff")},
        {{"diff", "w.crp", "w.crp", "x.crp"}, "vornel-crp diff: one argument too many: x.crp" + help_of("diff")},
        {{"set", "w.crp"}, "vornel-crp set: KEY=VALUE is missing" + help_of("set")},
        // An option given without its value is named as such, not as missing.
        {{"sheet", "w.crp", "-o"}, "vornel-crp sheet: -o needs a value after it" + help_of("sheet")},
        {{"export", "w.crp", "out", "--scale"},
         "vornel-crp export: --scale needs a value after it" + help_of("export")},
        {{"export", "w.crp", "--animate", "--scale", "2"},
         "vornel-crp export: --animate needs a value after it" + help_of("export")},
        {{"set", "w.crp", "tree"}, "vornel-crp set: \"tree\" is not KEY=VALUE" + help_of("set")},
        {{"export", "--scale", "0", "w.crp", "out"},
         "vornel-crp export: --scale \"0\" is too small; it takes 1 to 64" + help_of("export")},
        {{"show", "--json", "--csv", "w.crp"},
         "vornel-crp show: --json and --csv are one or the other; give one of them" + help_of("show")},
        {{"template", "w.crp", "t.gif"},
         "vornel-crp template: t.gif: the template is written as .png or .pcx; name it so" + help_of("template")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        const ProgramResult r = vcrp(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(bytes("w.crp"), read_file(sample_crop_path("wheat"))) << "nothing was written";
    EXPECT_FALSE(file_exists(path("out")));

    // After -- a name may start with "-"; a file that is not there is a
    // failed operation, not a wrong command line.
    write_file(path("-dash.crp"), read_file(sample_crop_path("wheat")));
    EXPECT_NE(ok({"show", "--", "-dash.crp"}).find("name \"Wheat\""), std::string::npos);
    // Also after the first files, as the refusal of -dash.crp above advises.
    const std::string both = ok({"show", "w.crp", "--", "-dash.crp"});
    EXPECT_EQ(both.rfind("w.crp\n", 0), 0u) << both;
    EXPECT_NE(both.find("\n-dash.crp\n"), std::string::npos) << both;
    ok({"set", "w.crp", "--", "-dash.crp", "pest=7"});
    EXPECT_NE(ok({"show", "--", "-dash.crp"}).find("bars pest=7 "), std::string::npos);
    const ProgramResult extra = vcrp({"new", "n.crp", "--", "-n.crp"});
    EXPECT_EQ(extra.status, 2);
    EXPECT_EQ(extra.err, "vornel-crp new: one argument too many: -n.crp" + help_of("new"));
    EXPECT_FALSE(file_exists(path("n.crp")));
    const ProgramResult missing = vcrp({"show", "missing.crp"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.rfind("vornel-crp: cannot read missing.crp: ", 0), 0u) << missing.err;
}

// The bars and toggles by the screen's labels: a bar of two fields is set
// as a drag of it is saved, and reads back as set; today's names still work.
TEST_F(crp, set_takes_every_bar_and_toggle_by_its_label) {
    const struct {
        std::vector<std::string> assignments;
        std::string shows;  // in the text of show
    } cases[] = {
        // Wheat: price 450 (45 a unit), yield 45. 4500 keeps the yield.
        {{"value_acre=4500"}, "market_value             1000   bar shows 4500"},
        // 1000 is no multiple of 45: price 10 (one unit), the yield the product.
        {{"value_acre=1000"}, "harvest_yield_peracre    1000   bar shows 1000"},
        // Water 12 and 20 (mean 16): both move by 4, the spread stays.
        {{"water=20"}, "minwater                   16   bar shows 20\n  maxwater                   24   bar shows 20"},
        {{"fruit_week=10", "potassium_removal=7"}, "fruit_week=10 potassium_removal=7 "},
        {{"fruitingweek=200"}, "fruitingweek              200"},  // the field, as before
        {{"pest=200", "toxin=0x10"}, "bars pest=200 weed=90 disease=110 toxin=16 "},
        {{"pest_resistance=201"}, "pest_resistance           201"},  // the field, as before
        {{"crop_circle=off"}, "crop_circle=off"},
        {{"crop_circles=off"}, "crop_circle=off"},
        {{"water=0x1F", "value_acre=0"}, "value_acre=0 degree_days=200 chill_hours=60 water=31 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.assignments[0]);
        write_file(path("w.crp"), read_file(sample_crop_path("wheat")));
        std::vector<std::string> args = {"set", "--quiet", "w.crp"};
        args.insert(args.end(), c.assignments.begin(), c.assignments.end());
        ok(args);
        const std::string shown = ok({"show", "w.crp"});
        EXPECT_NE(shown.find(c.shows), std::string::npos) << shown;
    }
    // A bar takes what it can show: Water at most 65535 / 2048.
    for (const char* wrong : {"water=32", "fruit_week=48", "value_acre=65536", "value_acre=-1", "pest=256"}) {
        const ProgramResult r = vcrp({"set", "w.crp", wrong});
        EXPECT_EQ(r.status, 2) << wrong;
        const std::string w = wrong;
        EXPECT_NE(r.err.find(w.find("water") == 0   ? "it takes 0 to 31"
                             : w.find("fruit") == 0 ? "it takes 0 to 47"
                             : w.find("pest") == 0  ? "it takes 0 to 255"
                                                    : "it takes 0 to 65535"),
                  std::string::npos)
            << r.err;
    }
}

}  // namespace

namespace {

// Each page as man shows it from the source tree: no warnings, and a footer
// with this version and the release date, never a placeholder.
TEST(manual_pages, format_without_warnings_and_show_the_version_and_the_release_date) {
    if (std::system("command -v man >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "man is not installed";
    const std::string dir = make_temp_dir("manpages");
    for (const char* name : {"vornel", "vornel-crp", "vornel-replay"}) {
        SCOPED_TRACE(name);
        const std::string page = std::string(VORNEL_SOURCE_DIR) + "/docs/man/" + name + ".1";
        const std::string man = "LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 ";
        const std::string l = " -l '" + page + "'";
        const ProgramResult warnings = run_program(dir, {"/bin/sh", "-c", man + "--warnings" + l + " 2>&1 >/dev/null"});
        EXPECT_EQ(warnings.status, 0);
        EXPECT_EQ(warnings.out, "") << "warnings from man";
        const ProgramResult shown = run_program(dir, {"/bin/sh", "-c", man + l + " 2>/dev/null"});
        ASSERT_EQ(shown.status, 0);
        std::string text = shown.out;
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        const std::string footer = text.substr(text.rfind('\n') + 1);
        EXPECT_EQ(footer.rfind("vornel " VORNEL_VERSION " ", 0), 0u) << footer;
        EXPECT_NE(footer.find(VORNEL_RELEASE_DATE), std::string::npos) << footer;
        std::smatch placeholder;
        EXPECT_FALSE(std::regex_search(text, placeholder, std::regex("@[A-Z_]+@"))) << placeholder.str();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// Control bytes are part of the crop (the old editor stored any key typed),
// and show must make them seen: a blank would hide them.
TEST_F(crp, show_escapes_control_bytes_of_the_name_and_texts_instead_of_blanking_them) {
    constexpr size_t NAME_AT = CROPRECORD_AT + offsetof(crop, cropname), BUY_AT = CROPTEXTS_AT + CROP_TEXTS[0].at,
                     BURO_AT = CROPTEXTS_AT + CROP_TEXTS[1].at;
    std::vector<uint8_t> f = read_file(sample_crop_path("wheat"));
    const std::string name = std::string("Rye\x1at\0\0\0\0\0\0\0\0\0\0\0", 16);
    std::copy(name.begin(), name.end(), f.begin() + NAME_AT);
    const struct {
        size_t at;
        std::string cells;  // written at the start of a line
        const char* text;   // what show prints of them
        const char* json;   // and show --json
    } cases[] = {
        {BUY_AT,
         "ab\x1a"
         "cd",
         "ab\\x1acd", "ab\\u001acd"},
        {BUY_AT + 16, "\x19", "\\x19", "\\u0019"},
        {BUY_AT + 32, "x\x7f\xff", "x\\x7f\\xff", "x\\u007f\\u00ff"},
        {BUY_AT + 48, "{~}", "   ", "   "},  // printable, drawn as nothing: blanks, as on screen
        {BURO_AT, "a\\b", "a\\\\b", "a\\\\b"},
    };
    for (const auto& c : cases)
        std::copy(c.cells.begin(), c.cells.end(), f.begin() + long(c.at));
    write_file(path("c.crp"), f);

    const std::string text = ok({"show", "c.crp"});
    const std::string json = ok({"show", "--json", "c.crp"});
    EXPECT_NE(text.find("name \"Rye\\x1at\"\n"), std::string::npos) << text;
    EXPECT_NE(json.find("\"name\":\"Rye\\u001at\""), std::string::npos) << json;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NE(text.find(std::string("  |") + c.text), std::string::npos) << text;
        EXPECT_NE(json.find(std::string("\"") + c.json), std::string::npos) << json;
    }
    EXPECT_EQ(bytes("c.crp"), f) << "show changes nothing";
}

}  // namespace
