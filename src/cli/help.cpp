// What vornel-crp --help and each subcommand's --help print: our own words,
// every option with what it takes and what it does.
#include "cli/help.h"

#include "cli/commands.h"

namespace {

// One row per subcommand, and the order of the rows is the order in which the program's help lists
// them. A row only describes: main.cpp registers the subcommands itself, so a name must be spelt
// the same in both places, or its --help falls back to the program's help. The ranges and defaults
// in text are plain words too; export's --scale 1 to 64, sheet's 1 to 8 and --delay's 1 to 65535
// with 500 are held by the number_option calls in main, so change both together.
struct subcommand_help {
    const char* name;
    const char* line;  // for the list of subcommands
    const char* text;  // the whole help after "Usage: "
};

// clang-format off
const subcommand_help helps[] = {
    {"show", "print each crop's name, figures, bars, status, texts and pictures",
     "vornel-crp show [--json | --csv] [--force] FILE...\n"
     "\n"
     "Prints, for each crop file, its name, every field of the crop record by name\n"
     "(with the number its bar shows), the twelve bars and five toggles by the\n"
     "screen's labels, both texts, and the colours each picture uses.\n"
     "\n"
     "  --json    one JSON object per file, one a line\n"
     "  --csv     one row per file with every field, a header row first\n"
     "            (--json and --csv are one or the other)\n"
     "  --force   show a file that is not a whole crop file (another size, an image,\n"
     "            a JSON file) as the editor would read it; without it such a file\n"
     "            is named and the status is 1\n"},
    {"export", "write DIR/crop.json and one indexed PNG per picture",
     "vornel-crp export [--scale N] FILE DIR\n"
     "       vornel-crp export --animate OUT.png [--delay MS] [--scale N] FILE [DIR]\n"
     "\n"
     "Writes DIR/crop.json (every byte of the crop file) and one PNG per picture in\n"
     "the game's 16 colours (big.png, field0.png to field3.png, harvest.png,\n"
     "seed.png, growth0.png to growth7.png). DIR is made when it is missing.\n"
     "\n"
     "  --scale N        draw each picture pixel as an N x N block, N from 1 to 64\n"
     "                   (1 when not given)\n"
     "  --animate OUT    also, or without DIR only, the growth phases 0 to 7 as one\n"
     "                   animated PNG; OUT must end in .png\n"
     "  --delay MS       with --animate: each phase shown MS milliseconds, from 1 to\n"
     "                   65535 (500 when not given)\n"},
    {"sheet", "one PNG of many crops: a row each with name, pictures and figures",
     "vornel-crp sheet -o OUT.png [--scale N] [--sort name|file] FILE|DIR...\n"
     "\n"
     "Draws a contact sheet: a row per crop with its name, file, all fifteen\n"
     "pictures, the twelve bar figures and five toggles as the screen labels them.\n"
     "A folder stands for its files whose names end in .crp. A file that cannot be\n"
     "read as a crop gets a row that says why, and the status is then 3.\n"
     "\n"
     "  -o OUT.png       the sheet to write; the name must end in .png\n"
     "  --scale N        draw each pixel as an N x N block, N from 1 to 8 (1)\n"
     "  --sort name      rows in the order of the crops' names (the default)\n"
     "  --sort file      rows in the order of the file names\n"},
    {"import", "build FILE from what export wrote into DIR",
     "vornel-crp import [--force] [--by-index | --by-colour] DIR FILE\n"
     "\n"
     "Builds the crop file FILE from DIR/crop.json and the pictures export wrote\n"
     "there; export then import gives back the same bytes. A picture may be drawn\n"
     "larger by a whole number, each block of one colour.\n"
     "\n"
     "  --force       replace FILE when it exists (else an existing FILE is refused)\n"
     "  --by-colour   read each picture by its colours, each one of the game's 16\n"
     "                (the way every PNG is read when neither option is given)\n"
     "  --by-index    take an indexed picture's colour indices 0 to 15 as the\n"
     "                colours, whatever its palette shows\n"},
    {"template", "write the 640 x 480 import image of FILE's pictures",
     "vornel-crp template FILE OUT\n"
     "\n"
     "Writes the 640 x 480 image whose top-left 128 x 112 pixels hold the fifteen\n"
     "pictures where the editor's Import PCX cuts them, in the game's palette, each\n"
     "picture outlined and named outside that part. OUT ends in .png (an indexed\n"
     "PNG) or .pcx (16 colours in 4 planes).\n"},
    {"put", "set all fifteen pictures from an image in the template layout",
     "vornel-crp put [--force] [--by-index | --by-colour] FILE IMAGE\n"
     "\n"
     "Sets all fifteen pictures of the crop file FILE from IMAGE, a PNG, PCX, GIF or\n"
     "BMP picture in the template layout (as template writes it), through the same\n"
     "steps as the editor's import. Every pixel of its top-left 128 x 112 must be one\n"
     "of the game's 16 colours, opaque. A 16-colour PCX is read by its colour indices,\n"
     "as the game's tools wrote it; when its palette shows the game's colours in\n"
     "another order, a line on standard error says so.\n"
     "\n"
     "  --force       write even when FILE is not a crop file\n"
     "  --by-colour   read a 16-colour PCX by the colours its palette gives each\n"
     "                index, each one of the game's 16 and no two alike\n"
     "  --by-index    take an indexed picture's colour indices 0 to 15 as the\n"
     "                colours, whatever its palette shows\n"},
    {"set", "set bars, toggles, fields, the name and the texts by name, in one or more files",
     "vornel-crp set [--force] [--quiet] FILE... KEY=VALUE...\n"
     "\n"
     "Sets, in each crop file, what each KEY=VALUE names, in order. The files come\n"
     "first; the first word of the form KEY=VALUE ends them (write ./ before a file\n"
     "name that looks like one). Numbers are decimal, or hex after 0x. A bar takes\n"
     "the number it is to show and changes its fields as a drag of it is saved; a\n"
     "field changed that way, other than the one named, is said on standard error.\n"
     "\n"
     "  --force   write even when a FILE is not a crop file\n"
     "  --quiet   say nothing of the other fields a key changed\n"
     "\n"},
    {"diff", "what differs; exit 0 when equal, 1 when different, 2 on trouble",
     "vornel-crp diff [--raw] A B\n"
     "\n"
     "Prints what differs between the crop files A and B, in show's words: the name,\n"
     "the bars and toggles by the screen's labels, the fields no bar or toggle shows,\n"
     "the texts line by line, and the number of pixels that differ in each picture.\n"
     "The status is 0 when they are equal, 1 when they differ, and 2 on trouble\n"
     "(a file that cannot be read, or is not a whole crop file).\n"
     "\n"
     "  --raw     every field by its name and number, the name and the text lines\n"
     "            with all their bytes\n"},
    {"new", "write the blank crop the editor saves when started on a missing file",
     "vornel-crp new [--force] FILE\n"
     "\n"
     "Writes the blank crop file that the editor saves when started on a file that\n"
     "does not exist.\n"
     "\n"
     "  --force   replace FILE when it exists (else an existing FILE is refused)\n"},
};
// clang-format on

}  // namespace

// main calls this with an empty name when no argument is given (status 2) and with the first word
// when -h or --help comes before any "--" (status 0). That first word may be "--help" itself,
// which matches no row and so gets the program's help. A mistyped subcommand doesn't get here from
// main, since check_first_word refuses it earlier. The result goes out through "%s" with no
// newline added, so each text must end its own last line.
std::string help_text(const std::string& sub) {
    // The name must match whole and in the same case. The row's text starts right after "Usage: ",
    // which is seven characters wide; that is why export's second usage line is indented by seven
    // spaces. For set alone the list of keys is added behind the row's text, whose closing empty
    // line keeps the two apart.
    for (const subcommand_help& h : helps)
        if (sub == h.name)
            return std::string("Usage: ") + h.text + (sub == "set" ? set_keys_help() : "");
    // No row matched, so the program's own help is built in three pieces: this head, a line for
    // each row of the table, and the closing notes. A row added to the table shows up in the list
    // without a change here.
    std::string text =
        "vornel-crp: look at, change, export and import crop files (.CRP) of the game\n"
        "\n"
        "Usage: vornel-crp SUBCOMMAND ARGUMENT...\n"
        "       vornel-crp --help | --version\n"
        "\n"
        "Subcommands:\n";
    for (const subcommand_help& h : helps) {
        // A copy, because the padding below changes it and the table is const.
        std::string name = h.name;
        // Pads the name to ten characters so that the descriptions line up: "set" gets seven
        // spaces, "template" two, and with the indent each description starts after twelve
        // characters. resize also cuts, so a name of more than ten characters would lose its end,
        // and one of exactly ten would touch its description.
        name.resize(10, ' ');
        text += "  " + name + h.line + "\n";
    }
    // The statuses told here are main's FAILED_STATUS and USAGE_STATUS and must change with them.
    // Subcommands that depart from them say so in their own rows: diff keeps 1 for files that
    // differ, so main returns 2 when diff fails, and sheet has 3 for a file it could not read as a
    // crop.
    text +=
        "\n"
        "Each subcommand's --help says what it takes (vornel-crp set --help lists the\n"
        "keys). A file whose name starts with - goes after --. The status is 0 on\n"
        "success, 1 when a command fails on its files, 2 when the command line is wrong\n"
        "(then nothing is touched).\n";
    return text;
}
