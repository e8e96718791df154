// What vornel-crp says, and how: its own help, diff in show's words, the
// fields a bar of two fields moves, the faults of a crop.json, files that are
// no crop, names with control characters, the 16-colour PCX whose palette is
// in another order, and the template's guides.
#include <cstdlib>
#include <filesystem>

#include "cli/crp.h"
#include "pcx/pcx_fixture.h"

namespace {

bool have_netpbm() { return std::system("command -v pngtopnm >/dev/null && command -v ppmtopcx >/dev/null") == 0; }

std::string text_of(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// A 640 x 480 16-colour PCX whose palette is `palette` (RGB, 16 entries) and
// whose pixels are the given (x, y, index) triples, the rest index 0.
std::vector<uint8_t> pcx_with(const std::vector<std::array<uint8_t, 3>>& palette,
                              const std::vector<std::array<int, 3>>& pixels) {
    planar_image img(480);
    for (const auto& p : pixels)
        img.set(p[0], p[1], p[2]);
    pcx_desc d;
    for (size_t i = 0; i < palette.size() && i < 16; ++i)
        for (size_t k = 0; k < 3; ++k)
            d.palette[3 * i + k] = palette[i][k];
    std::vector<uint8_t> file = pcx_header_bytes(d);
    for (int y = 0; y < img.height; ++y)
        append_rle(file, &img.lines[size_t(y) * planar_image::line_bytes], planar_image::line_bytes);
    return file;
}

std::string hex_colour(const std::array<uint8_t, 3>& c) {
    char s[8];
    std::snprintf(s, sizeof s, "#%02x%02x%02x", c[0], c[1], c[2]);
    return s;
}

}  // namespace

// netpbm's ordinary tools write the template back as a 16-colour PCX with a
// palette of their own order: read by index, as the old editor did, with one
// line that says so; by colour, the very crop the template came from.
TEST_F(crp, a_ppmtopcx_template_is_read_by_index_with_a_note_and_by_colour_exactly) {
    if (!have_netpbm())
        GTEST_SKIP() << "netpbm is not installed";
    write_file(path("tomato.crp"), read_file(sample_crop_path("tomato")));
    ok({"template", "tomato.crp", "t.png"});
    const ProgramResult made = run_program(dir, {"/bin/sh", "-c", "pngtopnm t.png | ppmtopcx > n.pcx"});
    ASSERT_EQ(made.status, 0) << made.err;

    write_file(path("o.crp"), read_file(sample_crop_path("tomato")));
    const ProgramResult by_index = vcrp({"put", "o.crp", "n.pcx"});
    EXPECT_EQ(by_index.status, 0) << by_index.err;
    EXPECT_EQ(
        by_index.err,
        "vornel-crp: n.pcx: a 16-colour PCX (4 planes of 1 bit), 640 x 480: its palette has the game's colours in "
        "another order; read by index, as the game's tools write it (vornel-crp put --by-colour takes it by "
        "colour)\n");
    EXPECT_NE(bytes("o.crp"), bytes("tomato.crp")) << "read by index, the colours are the indices";

    ok({"put", "--by-colour", "o.crp", "n.pcx"});
    EXPECT_EQ(bytes("o.crp"), bytes("tomato.crp"));
    // The template vornel-crp writes as PCX has the game's own order: no note.
    ok({"template", "tomato.crp", "own.pcx"});
    ok({"put", "o.crp", "own.pcx"});
    EXPECT_EQ(bytes("o.crp"), bytes("tomato.crp"));
}

// --by-colour is refused where the colours cannot stand for the indices,
// naming the first pixel; the file stays as it was.
TEST_F(crp, by_colour_refuses_a_palette_entry_that_is_no_game_colour_or_two_alike) {
    const auto game = game_colours();
    std::vector<std::array<uint8_t, 3>> odd = {game[0], {0x12, 0x34, 0x56}, game[4]};
    std::vector<std::array<uint8_t, 3>> twins = {game[0], game[4], game[4]};
    std::vector<std::array<uint8_t, 3>> swapped = {game[0], game[4], game[2]};
    const struct {
        const char* what;
        std::vector<uint8_t> pcx;
        std::string refusal;  // of --by-colour; empty when it is taken
        bool note;            // read by index, the note is given
    } cases[] = {
        {"an entry that is no game colour", pcx_with(odd, {{9, 0, 2}, {5, 3, 1}}),
         "pixel (5, 3) has colour index 1, whose colour #123456 is not one of the 16 colours", false},
        {"two used entries alike", pcx_with(twins, {{1, 0, 1}, {2, 0, 2}}),
         "pixel (2, 0) has colour index 2, whose colour " + hex_colour(game[4]) +
             " index 1 (pixel (1, 0)) has too; by colour the two would become one",
         false},
        {"distinct game colours in another order", pcx_with(swapped, {{1, 0, 1}, {2, 0, 2}}), "", true},
        // An unused entry off the palette does not count.
        {"the game's order where used", pcx_with(odd, {{1, 0, 0}}), "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(path("p.pcx"), c.pcx);
        write_file(path("o.crp"), read_file(sample_crop_path("wheat")));
        const ProgramResult r = vcrp({"put", "--by-colour", "o.crp", "p.pcx"});
        if (c.refusal.empty()) {
            EXPECT_EQ(r.status, 0) << r.err;
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
            EXPECT_EQ(bytes("o.crp"), read_file(sample_crop_path("wheat")));
        }
        const ProgramResult plain = vcrp({"put", "o.crp", "p.pcx"});
        EXPECT_EQ(plain.status, 0) << plain.err;
        EXPECT_EQ(plain.err.find("another order") != std::string::npos, c.note) << plain.err;
    }
}

// No token of the command-line library in any help or manual page.
TEST_F(crp, the_help_and_the_manual_pages_are_in_plain_words) {
    const char* tokens[] = {"INT:", "TEXT REQUIRED", "Excludes:", "Needs:", "......", "\\ u", "[OPTIONS]"};
    std::vector<std::pair<std::string, std::string>> texts = {{"--help", vcrp({"--help"}).out}};
    for (const char* sub : {"show", "export", "sheet", "import", "template", "put", "set", "diff", "new"}) {
        const ProgramResult r = vcrp({sub, "--help"});
        EXPECT_EQ(r.status, 0) << sub;
        EXPECT_EQ(r.out.rfind(std::string("Usage: vornel-crp ") + sub, 0), 0u) << r.out;
        texts.emplace_back(std::string(sub) + " --help", r.out);
    }
    for (const char* page : {"vornel.1", "vornel-crp.1", "vornel-replay.1"}) {
        const ProgramResult r = run_program(
            dir, {"/bin/sh", "-c",
                  "MANWIDTH=80 man -l '" + std::string(VORNEL_SOURCE_DIR) + "/docs/man/" + page + "' 2>&1"});
        if (r.status != 0)
            GTEST_SKIP() << "man cannot render " << page << ": " << r.out;
        texts.emplace_back(page, r.out);
    }
    for (const auto& [what, text] : texts)
        for (const char* t : tokens)
            EXPECT_EQ(text.find(t), std::string::npos) << what << " holds " << t << ":\n" << text;
    // set --help: every key with what it takes and where the screen shows it.
    const std::string set = vcrp({"set", "--help"}).out;
    for (const char* line : {"  value_acre             0 to 65535 (shown)       Value/acre\n",
                             "  crop_circle            on or off                Crop circle\n",
                             "  market_value           0 to 65535               Value/acre\n",
                             "  replant_status         0 to 255                 Replant, Tree, Crop circle\n",
                             "  type                   -32768 to 32767          (not on the screen)\n"})
        EXPECT_NE(set.find(line), std::string::npos) << line << set;
    // Ranges in words where a number does not fit.
    write_file(path("w.crp"), read_file(sample_crop_path("wheat")));
    const struct {
        std::vector<std::string> args;
        std::string err;
    } refusals[] = {
        {{"sheet", "--scale", "9", "-o", "s.png", "w.crp"},
         "vornel-crp sheet: --scale \"9\" is too large; it takes 1 to 8"},
        {{"export", "--delay", "0", "--animate", "a.png", "w.crp"},
         "vornel-crp export: --delay \"0\" is too small; it takes 1 to 65535"},
        {{"export", "--delay", "5", "w.crp", "out"},
         "vornel-crp export: --delay sets the pace of --animate; give --animate OUT.png too"},
        {{"sheet", "--sort", "nmae", "-o", "s.png", "w.crp"},
         "vornel-crp sheet: --sort takes name or file, not \"nmae\" (did you mean name?)"},
        {{"export", "--scale", "2", "--scale", "3", "w.crp", "out"},
         "vornel-crp export: --scale is given more than once; give it once"},
        {{"diff", "--raw=x", "w.crp", "w.crp"}, "vornel-crp diff: --raw takes no value"},
    };
    for (const auto& c : refusals) {
        const ProgramResult r = vcrp(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err + " (vornel-crp " + c.args[0] + " --help says what it takes)\n");
    }
}

// diff speaks show's words; --raw the fields'. Files that are not two whole
// crops are trouble.
TEST_F(crp, diff_names_labels_and_trouble) {
    write_file(path("w.crp"), read_file(sample_crop_path("wheat")));
    const struct {
        std::vector<std::string> set;
        std::string words, raw;
    } cases[] = {
        {{"tree=on"}, "tree: off -> on\n", "replant_status: 2 -> 6\n"},
        {{"name=Rye"},
         "name: \"Wheat\" -> \"Rye\"\n",
         "name: \"Wheat\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\" -> "
         "\"Rye\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\"\n"},
        {{"value_acre=3000"},
         "value_acre: 2025 -> 3000\nharvest_yield_peracre: 45 -> 3000\nmarket_value: 450 -> 10\n",
         "harvest_yield_peracre: 45 -> 3000\nmarket_value: 450 -> 10\n"},
        {{"pest=9"}, "pest: 150 -> 9\n", "pest_resistance: 150 -> 9\n"},
        // Trailing blanks are padding; the raw line has all sixteen cells.
        {{"buy=RYE SEED|Hard red winter|wheat. Sow in|autumn, reap in|high summer.||Seed per acre:|$12"},
         "buy text line 1: \"WHEAT SEED\" -> \"RYE SEED\"\n",
         "buy text line 1: \"WHEAT SEED      \" -> \"RYE SEED        \"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set[0]);
        write_file(path("b.crp"), read_file(sample_crop_path("wheat")));
        std::vector<std::string> args = {"set", "--quiet", "b.crp"};
        args.insert(args.end(), c.set.begin(), c.set.end());
        ok(args);
        const ProgramResult r = vcrp({"diff", "w.crp", "b.crp"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.words);
        if (!c.raw.empty()) {
            EXPECT_EQ(vcrp({"diff", "--raw", "w.crp", "b.crp"}).out, c.raw);
        }
    }
    std::vector<uint8_t> longer = read_file(sample_crop_path("wheat"));
    longer.push_back(0);
    write_file(path("long.crp"), longer);
    ok({"template", "w.crp", "t.png"});
    const struct {
        std::string a, b, err;
    } trouble[] = {
        {"w.crp", "long.crp", "vornel-crp diff: long.crp is 5891 bytes long (a crop file is 5890), not a crop file\n"},
        {"t.png", "w.crp", "vornel-crp diff: t.png is a PNG image of "},
    };
    for (const auto& t : trouble) {
        const ProgramResult r = vcrp({"diff", t.a, t.b});
        EXPECT_EQ(r.status, 2) << t.a << " " << t.b;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind(t.err, 0), 0u) << r.err;
    }
}

// A bar of two fields says what else it moved; --quiet keeps it still.
TEST_F(crp, set_tells_the_fields_a_bar_of_two_moved) {
    write_file(path("w.crp"), read_file(sample_crop_path("wheat")));
    const ProgramResult told = vcrp({"set", "w.crp", "value_acre=3000"});
    EXPECT_EQ(told.status, 0);
    EXPECT_EQ(told.err,
              "vornel-crp: w.crp: value_acre=3000 also changed harvest_yield_peracre 45 -> 3000\n"
              "vornel-crp: w.crp: value_acre=3000 also changed market_value 450 -> 10\n");
    const ProgramResult water = vcrp({"set", "w.crp", "water=20", "pest=3", "market_value=20"});
    EXPECT_EQ(water.err,
              "vornel-crp: w.crp: water=20 also changed minwater 12 -> 16\n"
              "vornel-crp: w.crp: water=20 also changed maxwater 20 -> 24\n");
    write_file(path("w.crp"), read_file(sample_crop_path("wheat")));
    const ProgramResult quiet = vcrp({"set", "--quiet", "w.crp", "value_acre=3000"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_NE(ok({"show", "w.crp"}).find("bar shows 3000"), std::string::npos);
}

// Every fault of a crop.json names the file; a misspelt key is named with
// the key it was likely meant as, before that one is missed; a key given
// twice is refused.
TEST_F(crp, import_names_the_file_the_stranger_and_the_doubled_key) {
    write_file(path("w.crp"), read_file(sample_crop_path("wheat")));
    ok({"export", "w.crp", "out"});
    const std::string good = text_of(bytes("out/crop.json"));
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string j = good;
        const size_t at = j.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? j : j.replace(at, from.size(), to);
    };
    const std::string jpath = "out/crop.json: ";
    const struct {
        std::string json, err;
    } cases[] = {
        {replaced("\"pest_resistance\"", "\"pest_resistence\""),
         "out/crop.json fields: unknown key \"pest_resistence\" (did you mean pest_resistance?)"},
        {replaced("\"format\"", "\"name\": \"Rye\",\n  \"format\""), jpath + "the key \"name\" is given twice"},
        {replaced("\"pest_resistance\": 150", "\"pest_resistance\": 1e400"), jpath + "not a crop description"},
        {replaced("\"pest_resistance\": 150", "\"pest_resistance\": 300"), jpath + "pest_resistance: 300 is too large"},
        {replaced("\"pad0\": \"", "\"pad0\": \"zz"), jpath + "pad0 must be"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        write_file(path("out/crop.json"), std::vector<uint8_t>(c.json.begin(), c.json.end()));
        const ProgramResult r = vcrp({"import", "out", "n.crp"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("vornel-crp: " + c.err, 0), 0u) << r.err;
        EXPECT_FALSE(file_exists(path("n.crp")));
    }
}

// A file that is no crop is named for what it is, by show and on the sheet.
TEST_F(crp, show_and_the_sheet_name_a_file_that_is_no_crop) {
    write_file(path("w.crp"), read_file(sample_crop_path("wheat")));
    ok({"template", "w.crp", "t.png"});
    const size_t png_size = bytes("t.png").size();
    const ProgramResult shown = vcrp({"show", "t.png"});
    EXPECT_EQ(shown.status, 1);
    EXPECT_EQ(shown.out, "");
    EXPECT_EQ(shown.err, "vornel-crp: t.png is a PNG image of " + std::to_string(png_size) +
                             " bytes, not a crop file; --force shows it anyway\n");
    const ProgramResult forced = vcrp({"show", "--force", "t.png"});
    EXPECT_EQ(forced.status, 0);
    EXPECT_NE(forced.out.find("bars pest="), std::string::npos);

    std::filesystem::create_directory(path("crops"));
    write_file(path("crops/bad.crp"), bytes("t.png"));
    write_file(path("crops/short.crp"), std::vector<uint8_t>(3323, 1));
    const ProgramResult sheet = vcrp({"sheet", "-o", "s.png", "crops/"});
    EXPECT_EQ(sheet.status, 3);
    EXPECT_EQ(sheet.err, "vornel-crp: crops/bad.crp: not a crop file: a PNG image of " + std::to_string(png_size) +
                             " bytes (its row on the sheet says so)\n"
                             "vornel-crp: crops/short.crp: not a crop file: 3323 bytes long, a crop file has 5890 "
                             "(its row on the sheet says so)\n");
}

// A control character in a file name never reaches the terminal as it is.
TEST_F(crp, control_characters_in_names_are_spelt_out) {
    const std::string name = "a\x1b[31mb.crp";
    write_file(path(name), read_file(sample_crop_path("wheat")));
    const std::string spelt = "a\\x1b[31mb.crp";
    EXPECT_EQ(ok({"show", name}).rfind(spelt + "\n", 0), 0u);
    const ProgramResult missing = vcrp({"show", "x\x07" + name});
    EXPECT_EQ(missing.err.rfind("vornel-crp: cannot read x\\x07" + spelt + ": ", 0), 0u) << missing.err;
    const ProgramResult told = vcrp({"set", name, "water=20"});
    EXPECT_EQ(told.err.find('\x1b'), std::string::npos);
    EXPECT_NE(told.err.find(spelt), std::string::npos) << told.err;
    // JSON keeps its own quoting.
    EXPECT_NE(ok({"show", "--json", name}).find("\"file\":\"a\\u001b[31mb.crp\""), std::string::npos);
    // So do the editor and the replay host.
    write_file(path("quit.replay"), {'k', 'e', 'y', ' ', 'x', '\n', 'k', 'e', 'y', ' ', 'E', 's', 'c', '\n'});
    const ProgramResult editor = run_program(dir, {VORNEL_REPLAY_BIN, "quit.replay",
                                                   "x\x1b"
                                                   "y.crp"});
    EXPECT_EQ(editor.err.find('\x1b'), std::string::npos) << editor.err;
    EXPECT_NE(editor.err.find("x\\x1by.crp does not exist"), std::string::npos) << editor.err;
}

// The template's guides lie outside what the import reads: an untouched
// template of every sample imports back to the same crop.
TEST_F(crp, the_template_shows_guides_and_imports_back_unchanged) {
    for (const char* sample : {"wheat", "maize", "tomato"}) {
        SCOPED_TRACE(sample);
        write_file(path("s.crp"), read_file(sample_crop_path(sample)));
        ok({"new", "--force", "blank.crp"});
        ok({"template", "s.crp", "t.png"});
        ok({"template", "blank.crp", "b.png"});
        ok({"template", "s.crp", "t.pcx"});
        const IndexedImage t = read_snapshot(path("t.png")), b = read_snapshot(path("b.png"));
        ASSERT_EQ(t.pixels.size(), b.pixels.size());
        int guides = 0, outside = 0;
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x) {
                if (x < 128 && y < 112)
                    continue;
                guides += b.at(x, y) != 0;
                outside += t.at(x, y) != b.at(x, y);
            }
        EXPECT_GT(guides, 2000) << "the blank crop's template has its guides too";
        EXPECT_EQ(outside, 0) << "the guides do not depend on the crop";
        for (const char* image : {"t.png", "t.pcx"}) {
            write_file(path("o.crp"), read_file(sample_crop_path(std::string(sample) == "wheat" ? "maize" : "wheat")));
            ok({"put", "o.crp", image});
            const ProgramResult d = vcrp({"diff", "s.crp", "o.crp"});
            EXPECT_EQ(d.out.find("picture"), std::string::npos) << image << ": " << d.out;
        }
    }
}
