// vornel-crp: crop files from the command line. Each subcommand is one
// routine of commands.h; every failure is one line on stderr.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>

#include "cli/cropdoc.h"
#include "cli/commands.h"

namespace {

constexpr int USAGE_STATUS = 2;  // as diff and most tools say "you asked wrongly"

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app{"vornel-crp: look at, change, export and import crop files (.CRP) of the game", "vornel-crp"};
    app.set_version_flag("--version", "vornel-crp " VORNEL_VERSION);
    app.require_subcommand(1);

    std::vector<std::string> files;
    bool json = false, csv = false;
    auto* show = app.add_subcommand("show", "print each crop's name, figures, status, texts and pictures");
    show->add_option("FILE", files, "crop files")->required();
    auto* json_flag = show->add_flag("--json", json, "one JSON object per file (JSON Lines)");
    show->add_flag("--csv", csv, "one CSV row per file with every field, a header row first")->excludes(json_flag);

    std::string file, dir, image, out, other, animate;
    int scale = 1, delay = 500;
    bool force = false;  // write over a file that is not a crop file (or, for import, any file)
    auto* exp = app.add_subcommand("export", "write DIR/crop.json and one indexed PNG per picture");
    exp->add_option("FILE", file, "crop file")->required();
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
    auto* sht = app.add_subcommand("sheet", "one PNG of many crops: a row each with name, pictures and figures");
    sht->add_option("FILE", inputs, "crop files, or folders whose *.crp files to take")->required();
    sht->add_option("-o", out, "the sheet to write (PNG)")->required();
    sht->add_option("--scale", scale, "draw each pixel N x N (1-8)")->check(CLI::Range(1, 8));
    sht->add_option("--sort", sort, "rows by crop name (the default) or by file name")
        ->check(CLI::IsMember({"name", "file"}));

    auto* imp = app.add_subcommand("import", "build FILE from what export wrote into DIR");
    imp->add_option("DIR", dir, "folder with crop.json and the pictures")->required();
    imp->add_option("FILE", file, "crop file to write")->required();
    imp->add_flag("--force", force, "replace FILE when it exists");

    auto* tpl = app.add_subcommand("template", "write the 640 x 480 import image of FILE's pictures");
    tpl->add_option("FILE", file, "crop file")->required();
    tpl->add_option("OUT", out, "OUT.png or OUT.pcx")->required();

    auto* put = app.add_subcommand("put", "set all fifteen pictures from an image in the template layout");
    put->add_option("FILE", file, "crop file to change")->required();
    put->add_option("IMAGE", image, "IMAGE.png or IMAGE.pcx")->required();
    put->add_flag("--force", force, "write even when FILE is not a crop file");

    std::vector<std::string> set_args;
    auto* set = app.add_subcommand("set", "set fields, status bits, the name and the texts by name, in one or more files");
    set->add_option("FILE... KEY=VALUE...", set_args,
                    "the crop files, then e.g. pest_resistance=120 name=Rye buy='line 1|line 2' tree=on "
                    "(the first word of the form KEY=VALUE ends the files; ./ before a file name keeps it one)")
        ->required();
    set->add_flag("--force", force, "write even when a FILE is not a crop file");

    auto* dif = app.add_subcommand("diff", "what differs; exit 0 when equal, 1 when different, 2 on trouble");
    dif->add_option("A", file, "crop file")->required();
    dif->add_option("B", other, "crop file")->required();

    auto* nw = app.add_subcommand("new", "write the blank crop the editor saves when started on a missing file");
    nw->add_option("FILE", file, "crop file to create")->required();
    nw->add_flag("--force", force, "replace FILE when it exists");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "vornel-crp: %s (vornel-crp --help lists what it takes)\n", e.what());
        return USAGE_STATUS;
    }

    try {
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
            return import_command(dir, file, force);
        if (*tpl)
            return template_command(file, out);
        if (*put)
            return put_command(file, image, force);
        if (*set)
            return set_command(set_args, force);
        if (*dif)
            return diff_command(file, other);
        if (*nw)
            return new_command(file, force);
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "vornel-crp: %s\n", e.what());
        return *dif ? 2 : 1;
    }
    return USAGE_STATUS;
}
