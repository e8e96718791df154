// vornel-crp: crop files from the command line. Each subcommand is one
// routine of commands.h; every failure is one line on stderr.
#include <CLI/CLI.hpp>

#include <cctype>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/cropdoc.h"
#include "cli/nearest.h"
#include "cli/pictureio.h"

namespace {

constexpr int FAILED_STATUS = 1;
constexpr int USAGE_STATUS = 2;  // as diff and most tools say "you asked wrongly"

// A subcommand and the arguments it must be given. CLI11 names a missing
// FILE before an unknown option; the leftovers are looked at first.
struct subcommand {
    CLI::App* app;
    std::vector<CLI::Option*> needed;
    std::vector<std::string>* many = nullptr;  // where its list of words goes (show's FILE...), if it has one
};

[[noreturn]] void refuse(const std::string& sub, const std::string& what) {
    const std::string who = sub.empty() ? "vornel-crp" : "vornel-crp " + sub;
    throw usage_error(who + ": " + what + " (" + who + " --help says what it takes)");
}

std::vector<std::string> option_names(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::Option* o : app.get_options())
        for (const std::string& n : o->get_lnames())
            names.push_back("--" + n);
    return names;
}

// An option that takes a value, given last or before another option: CLI11
// leaves it uncounted, so that it would be called missing.
void check_values(const subcommand& s, int argc, char** argv) {
    for (int i = 2; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--")
            return;
        const bool value_follows =
            i + 1 < argc && (argv[i + 1][0] != '-' || std::isdigit(static_cast<unsigned char>(argv[i + 1][1])));
        for (const CLI::Option* o : s.app->get_options())
            if (o->nonpositional() && o->get_items_expected_min() > 0 && o->check_name(word) && !value_follows)
                refuse(s.app->get_name(), word + " needs a value after it");
    }
}

// What CLI11 left over: an option this subcommand does not have, or more
// arguments than it takes.
void check_leftovers(const subcommand& s, int argc, char** argv) {
    for (const std::string& word : s.app->remaining()) {
        if (word == "--")
            continue;  // CLI11 keeps the mark among the leftovers, having obeyed it
        if (word.size() > 1 && word[0] == '-') {
            // "-wheat.crp" is more likely a file than a mistyped option.
            const bool file_like = word[1] != '-';
            refuse(s.app->get_name(), "unknown option " + word + did_you_mean(word, option_names(*s.app)) +
                                          (file_like ? "; a file whose name starts with - goes after --" : ""));
        }
        refuse(s.app->get_name(), "one argument too many: " + word);
    }
    check_values(s, argc, argv);
    for (const CLI::Option* o : s.needed)
        if (o->count() == 0)
            refuse(s.app->get_name(), o->get_name() + " is missing");
}

// The first word names the subcommand; anything else there is refused by
// name before CLI11 would call it "a subcommand is required".
void check_first_word(char** argv, const std::vector<subcommand>& subs) {
    const std::string first = argv[1];
    if (first == "-h" || first == "--help" || first == "--version")
        return;
    if (first.size() > 1 && first[0] == '-')
        refuse("", "unknown option " + first + did_you_mean(first, {"--help", "--version"}));
    std::vector<std::string> names;
    for (const subcommand& s : subs) {
        if (s.app->get_name() == first)
            return;
        names.push_back(s.app->get_name());
    }
    std::string list;
    for (const std::string& n : names)
        list += (list.empty() ? "" : ", ") + n;
    refuse("", "unknown subcommand \"" + first + "\"" + did_you_mean(first, names) + "; the subcommands are " + list);
}

// The words after a "--" that follows a subcommand's first words: CLI11
// hands them to the program as a whole once the subcommand has what it
// needs, so they go to the subcommand's list here (show a.crp -- -b.crp).
void take_after_mark(const subcommand& s, const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        if (s.many == nullptr)
            refuse(s.app->get_name(), "one argument too many: " + word);
        s.many->push_back(word);
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"vornel-crp: look at, change, export and import crop files (.CRP) of the game", "vornel-crp"};
    app.set_version_flag("--version", "vornel-crp " VORNEL_VERSION);
    app.require_subcommand(0, 1);
    app.allow_extras();  // the words after a late "--": take_after_mark
    std::vector<subcommand> subs;
    auto add = [&](const char* name, const char* what) {
        CLI::App* s = app.add_subcommand(name, what);
        s->allow_extras();
        subs.push_back({s, {}});
        return s;
    };
    auto needed = [&](CLI::Option* o) { subs.back().needed.push_back(o->required()); };

    std::vector<std::string> files;
    bool json = false, csv = false;
    auto* show = add("show", "print each crop's name, figures, bars, status, texts and pictures");
    needed(show->add_option("FILE", files, "crop files"));
    subs.back().many = &files;
    auto* json_flag = show->add_flag("--json", json, "one JSON object per file (JSON Lines)");
    show->add_flag("--csv", csv, "one CSV row per file with every field, a header row first")->excludes(json_flag);

    std::string file, dir, image, out, other, animate;
    int scale = 1, delay = 500;
    bool force = false;  // write over a file that is not a crop file (or, for import, any file)
    auto* exp = add("export", "write DIR/crop.json and one indexed PNG per picture");
    needed(exp->add_option("FILE", file, "crop file"));
    auto* dir_opt = exp->add_option("DIR", dir, "folder to write (made when missing)");
    exp->add_option("--scale", scale, "draw each picture pixel N x N (1-64)")->check(CLI::Range(1, 64));
    auto* animate_opt = exp->add_option("--animate", animate, "also (or only) the growth phases 0-7 as animated PNG");
    exp->add_option("--delay", delay, "each phase of --animate shown MS milliseconds (1-65535; 500)")
        ->check(CLI::Range(1, 65535))
        ->needs(animate_opt);
    exp->callback([&] {
        if (dir_opt->count() == 0 && animate_opt->count() == 0)
            throw CLI::RequiredError("DIR (or --animate OUT.png)");
    });

    std::vector<std::string> inputs;
    std::string sort = "name";
    auto* sht = add("sheet", "one PNG of many crops: a row each with name, pictures and figures");
    needed(sht->add_option("FILE", inputs, "crop files, or folders whose *.crp files to take"));
    subs.back().many = &inputs;
    needed(sht->add_option("-o", out, "the sheet to write (PNG)"));
    sht->add_option("--scale", scale, "draw each pixel N x N (1-8)")->check(CLI::Range(1, 8));
    sht->add_option("--sort", sort, "rows by crop name (the default) or by file name")
        ->check(CLI::IsMember({"name", "file"}));

    bool by_index = false;
    constexpr const char* BY_INDEX_HELP =
        "take an indexed picture's colour indices 0-15 as the colours, whatever its palette shows";
    auto* imp = add("import", "build FILE from what export wrote into DIR");
    needed(imp->add_option("DIR", dir, "folder with crop.json and the pictures"));
    needed(imp->add_option("FILE", file, "crop file to write"));
    imp->add_flag("--force", force, "replace FILE when it exists");
    imp->add_flag("--by-index", by_index, BY_INDEX_HELP);

    auto* tpl = add("template", "write the 640 x 480 import image of FILE's pictures");
    needed(tpl->add_option("FILE", file, "crop file"));
    needed(tpl->add_option("OUT", out, "OUT.png or OUT.pcx"));

    auto* put = add("put", "set all fifteen pictures from an image in the template layout");
    needed(put->add_option("FILE", file, "crop file to change"));
    needed(put->add_option("IMAGE", image, "a PNG, PCX, GIF or BMP picture in the game's 16 colours"));
    put->add_flag("--force", force, "write even when FILE is not a crop file");
    put->add_flag("--by-index", by_index, BY_INDEX_HELP);
    bool watch = false;
    put->add_flag("--watch", watch, "keep watching IMAGE: each time it is written anew, put it again (Ctrl+C ends)");

    std::vector<std::string> set_args;
    auto* set = add("set", "set bars, toggles, fields, the name and the texts by name, in one or more files");
    needed(
        set->add_option("FILE... KEY=VALUE...", set_args,
                        "the crop files, then e.g. value_acre=2025 water=16 name=Rye buy='line 1|line 2' tree=on "
                        "(the first word of the form KEY=VALUE ends the files; ./ before a file name keeps it one)"));
    subs.back().many = &set_args;
    set->add_flag("--force", force, "write even when a FILE is not a crop file");

    auto* dif = add("diff", "what differs; exit 0 when equal, 1 when different, 2 on trouble");
    needed(dif->add_option("A", file, "crop file"));
    needed(dif->add_option("B", other, "crop file"));

    auto* nw = add("new", "write the blank crop the editor saves when started on a missing file");
    needed(nw->add_option("FILE", file, "crop file to create"));
    nw->add_flag("--force", force, "replace FILE when it exists");

    if (argc < 2) {
        std::printf("%s", app.help().c_str());
        return USAGE_STATUS;
    }
    try {
        check_first_word(argv, subs);
        try {
            app.parse(argc, argv);
        } catch (const CLI::CallForHelp& e) {
            return app.exit(e);
        } catch (const CLI::CallForVersion& e) {
            return app.exit(e);
        } catch (const CLI::ParseError& e) {
            for (const subcommand& s : subs)
                if (s.app->get_name() == argv[1])
                    check_leftovers(s, argc, argv);
            refuse(argv[1], e.what());
        }
        for (const subcommand& s : subs)
            if (*s.app) {
                check_leftovers(s, argc, argv);
                take_after_mark(s, app.remaining());
            }
    } catch (const usage_error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return USAGE_STATUS;
    }

    try {
        if (*exp && !animate.empty())
            require_png_name(animate, "animation");
        if (*sht)
            require_png_name(out, "sheet");
        if (*show)
            return show_command(files, json ? show_format::json : csv ? show_format::csv : show_format::text);
        if (*exp) {
            if (!dir.empty())
                export_command(file, dir, scale);
            return animate.empty() ? 0 : animate_command(file, animate, scale, delay);
        }
        if (*sht)
            return sheet_command(inputs, out, scale, sort == "file");
        if (*imp)
            return import_command(dir, file, force, by_index);
        if (*tpl)
            return template_command(file, out);
        if (*put)
            return watch ? put_watch_command(file, image, force, by_index) : put_command(file, image, force, by_index);
        if (*set)
            return set_command(set_args, force);
        if (*dif)
            return diff_command(file, other);
        if (*nw)
            return new_command(file, force);
    } catch (const usage_error& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "vornel-crp %s: %s (vornel-crp %s --help says what it takes)\n", argv[1], e.what(),
                     argv[1]);
        return USAGE_STATUS;
    } catch (const std::bad_alloc&) {
        std::fflush(stdout);
        std::fprintf(stderr, "vornel-crp: out of memory; stopped\n");  // as vornel-replay says it
        return *dif ? 2 : FAILED_STATUS;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "vornel-crp: %s\n", e.what());
        return *dif ? 2 : FAILED_STATUS;
    }
    return USAGE_STATUS;
}
