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
#include "cli/help.h"
#include "cli/nearest.h"
#include "cli/pictureio.h"
#include "system/numbers.h"
#include "system/spelt.h"

namespace {

// Given for a failure while a subcommand runs. For diff, main returns 2 instead.
constexpr int FAILED_STATUS = 1;
constexpr int USAGE_STATUS = 2;  // as diff and most tools say "you asked wrongly"

// A subcommand and the arguments it must be given. CLI11 names a missing
// FILE before an unknown option; the leftovers are looked at first.
struct subcommand {
    CLI::App* app;
    std::vector<CLI::Option*> needed;
    std::vector<std::string>* many = nullptr;  // where its list of words goes (show's FILE...), if it has one
};

// An empty sub means that no subcommand was recognised, and the program alone is named. For
// example, refuse("put", "IMAGE is missing") gives "vornel-crp put: IMAGE is missing (vornel-crp
// put --help says what it takes)". The throw ends in main's first catch, which prints the text as
// it stands.
[[noreturn]] void refuse(const std::string& sub, const std::string& what) {
    const std::string who = sub.empty() ? "vornel-crp" : "vornel-crp " + sub;
    throw usage_error(who + ": " + what + " (" + who + " --help says what it takes)");
}

// CLI11 keeps long names without their dashes, so these are put back to compare with the word as
// typed. Positional arguments and options with only a short name, such as -o, have no long name
// and are not suggested.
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
    // main has already returned when argc is below 2, so argv[1] exists here.
    const std::string first = argv[1];
    // These are left to app.parse, which answers them by throwing CallForHelp or CallForVersion.
    if (first == "-h" || first == "--help" || first == "--version")
        return;
    if (first.size() > 1 && first[0] == '-')
        refuse("", "unknown option " + first + did_you_mean(first, {"--help", "--version"}));
    std::vector<std::string> names;
    for (const subcommand& s : subs) {
        // Only the exact name passes. If the loop runs to its end, names holds every subcommand,
        // for both the suggestion and the list in the message.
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

// What CLI11 found wrong, in our words where its own would show its
// tokens ("At Most 1 required but received 2").
std::string plain_words(const CLI::ParseError& e) {
    const std::string what = e.what(), kind = e.get_name();
    if (kind == "ArgumentMismatch" && what.find(':') != std::string::npos)
        return what.substr(0, what.find(':')) + " is given more than once; give it once";
    const std::string lead = "Could not convert: ";
    if (kind == "ConversionError" && what.rfind(lead, 0) == 0)
        return what.substr(lead.size(), what.find(" =") - lead.size()) + " takes no value";
    return what;
}

// -h or --help anywhere before a "--": our own help of the subcommand
// named first, or the program's.
bool asks_for_help(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--")
            return false;
        if (word == "-h" || word == "--help")
            return true;
    }
    return false;
}

// An option's number, held to its range in words; given as text so that
// the refusal is ours.
int number_option(const std::string& sub, const std::string& option, const std::string& text, long lo, long hi,
                  long fallback) {
    if (text.empty())
        return int(fallback);
    long v = 0;
    const number_fault fault = read_number(text, lo, hi, v);
    if (fault != number_fault::none)
        refuse(sub, option + " \"" + text + "\" " + number_fault_text(fault, lo, hi));
    return int(v);
}

void one_or_other(const std::string& sub, bool a, const char* na, bool b, const char* nb) {
    if (a && b)
        refuse(sub, std::string(na) + " and " + nb + " are one or the other; give one of them");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"vornel-crp", "vornel-crp"};
    app.set_version_flag("--version", "vornel-crp " VORNEL_VERSION);
    app.require_subcommand(0, 1);
    app.allow_extras();  // the words after a late "--": take_after_mark
    std::vector<subcommand> subs;
    auto add = [&](const char* name) {
        CLI::App* s = app.add_subcommand(name, name);
        s->allow_extras();
        subs.push_back({s, {}});
        return s;
    };
    auto needed = [&](CLI::Option* o) { subs.back().needed.push_back(o->required()); };

    std::vector<std::string> files;
    bool json = false, csv = false;
    bool force = false;  // write over a file that is not a crop file (or, for import, any file); show it anyway
    auto* show = add("show");
    needed(show->add_option("FILE", files));
    subs.back().many = &files;
    show->add_flag("--json", json);
    show->add_flag("--csv", csv);
    show->add_flag("--force", force);

    std::string file, dir, image, out, other, animate, scale_text, delay_text;
    auto* exp = add("export");
    needed(exp->add_option("FILE", file));
    auto* dir_opt = exp->add_option("DIR", dir);
    exp->add_option("--scale", scale_text);
    auto* animate_opt = exp->add_option("--animate", animate);
    auto* delay_opt = exp->add_option("--delay", delay_text);

    std::vector<std::string> inputs;
    std::string sort = "name";
    auto* sht = add("sheet");
    needed(sht->add_option("FILE", inputs));
    subs.back().many = &inputs;
    needed(sht->add_option("-o", out));
    sht->add_option("--scale", scale_text);
    sht->add_option("--sort", sort);

    bool by_index = false, by_colour = false;
    auto* imp = add("import");
    needed(imp->add_option("DIR", dir));
    needed(imp->add_option("FILE", file));
    imp->add_flag("--force", force);
    imp->add_flag("--by-index", by_index);
    imp->add_flag("--by-colour", by_colour);

    auto* tpl = add("template");
    needed(tpl->add_option("FILE", file));
    needed(tpl->add_option("OUT", out));

    auto* put = add("put");
    needed(put->add_option("FILE", file));
    needed(put->add_option("IMAGE", image));
    put->add_flag("--force", force);
    put->add_flag("--by-index", by_index);
    put->add_flag("--by-colour", by_colour);

    std::vector<std::string> set_args;
    bool quiet = false;
    auto* set = add("set");
    needed(set->add_option("FILE... KEY=VALUE...", set_args));
    subs.back().many = &set_args;
    set->add_flag("--force", force);
    set->add_flag("--quiet", quiet);

    bool raw = false;
    auto* dif = add("diff");
    needed(dif->add_option("A", file));
    needed(dif->add_option("B", other));
    dif->add_flag("--raw", raw);

    auto* nw = add("new");
    needed(nw->add_option("FILE", file));
    nw->add_flag("--force", force);

    // changed[crp-own-help]: the help in our words, every option with its range
    if (argc < 2) {
        std::printf("%s", help_text("").c_str());
        return USAGE_STATUS;
    }
    int scale = 1, delay = 500;
    try {
        check_first_word(argv, subs);
        if (asks_for_help(argc, argv)) {
            std::printf("%s", help_text(argv[1]).c_str());
            return 0;
        }
        try {
            app.parse(argc, argv);
        } catch (const CLI::CallForVersion& e) {
            return app.exit(e);
        } catch (const CLI::ParseError& e) {
            for (const subcommand& s : subs)
                if (s.app->get_name() == argv[1])
                    check_leftovers(s, argc, argv);
            refuse(argv[1], plain_words(e));
        }
        for (const subcommand& s : subs)
            if (*s.app) {
                check_leftovers(s, argc, argv);
                take_after_mark(s, app.remaining());
            }
        if (*exp) {
            if (dir_opt->count() == 0 && animate_opt->count() == 0)
                refuse("export", "DIR is missing (or --animate OUT.png, to write only the animation)");
            if (delay_opt->count() != 0 && animate_opt->count() == 0)
                refuse("export", "--delay sets the pace of --animate; give --animate OUT.png too");
            scale = number_option("export", "--scale", scale_text, 1, 64, 1);
            delay = number_option("export", "--delay", delay_text, 1, 65535, 500);
        }
        if (*sht) {
            scale = number_option("sheet", "--scale", scale_text, 1, 8, 1);
            if (sort != "name" && sort != "file")
                refuse("sheet",
                       "--sort takes name or file, not \"" + spelt(sort) + "\"" + did_you_mean(sort, {"name", "file"}));
        }
        one_or_other(argv[1], json, "--json", csv, "--csv");
        one_or_other(argv[1], by_index, "--by-index", by_colour, "--by-colour");
    } catch (const usage_error& e) {
        std::fprintf(stderr, "%s\n", spelt(e.what()).c_str());
        return USAGE_STATUS;
    }

    try {
        if (*exp && !animate.empty())
            require_png_name(animate, "animation");
        if (*sht)
            require_png_name(out, "sheet");
        if (*show)
            return show_command(files, json ? show_format::json : csv ? show_format::csv : show_format::text, force);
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
            return put_command(file, image, force,
                               by_index    ? picture_reading::by_index
                               : by_colour ? picture_reading::by_colour
                                           : picture_reading::usual);
        if (*set)
            return set_command(set_args, force, quiet);
        if (*dif)
            return diff_command(file, other, raw);
        if (*nw)
            return new_command(file, force);
    } catch (const usage_error& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "vornel-crp %s: %s (vornel-crp %s --help says what it takes)\n", argv[1],
                     spelt(e.what()).c_str(), argv[1]);
        return USAGE_STATUS;
    } catch (const std::bad_alloc&) {
        std::fflush(stdout);
        std::fprintf(stderr, "vornel-crp: out of memory; stopped\n");  // as vornel-replay says it
        return *dif ? 2 : FAILED_STATUS;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        // changed[spelt-names]: a control character in a name is spelt out, never sent to the terminal
        std::fprintf(stderr, "vornel-crp: %s\n", spelt(e.what()).c_str());
        return *dif ? 2 : FAILED_STATUS;
    }
    return USAGE_STATUS;
}
