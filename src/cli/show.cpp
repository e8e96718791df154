// show: a crop's figures, status, texts and pictures, for a person (text),
// a program (JSON Lines) or a spreadsheet of a whole mod (CSV).
#include <nlohmann/json.hpp>

#include <cstdio>

#include "cli/commands.h"
#include "cli/cropdoc.h"
#include "cropdata/cropfields.h"
#include "cropdata/hotboxvalues.h"
#include "system/spelt.h"

namespace {

using json = nlohmann::ordered_json;

// Prints straight to stdout in the order of the shared tables. The name and the crop's own text
// lines go through escaped first, the path through spelt.
void show_text(const cropdoc& d) {
    std::printf("%s\n", spelt(d.path).c_str());
    std::printf("name \"%s\"\n", escaped(name_bytes(d.record)).c_str());
    for (const cropfield& f : CROP_FIELDS) {
        std::printf("  %-22s %6ld", f.name, cropfield_get(d.record, f));
        // A negative box means that the field has no bar; otherwise the value the bar shows is
        // added after the stored one on the same line.
        const int16_t bar = bar_of_field(f.offset);
        if (bar >= 0)
            std::printf("   bar shows %u", bar_shown(d.record, bar));
        std::printf("\n");
    }
    std::printf("bars");
    for (int16_t box : BAR_BOXES)
        std::printf(" %s=%u", control_key(box).c_str(), bar_shown(d.record, box));
    std::printf("\n");
    std::printf("status");
    for (const statusbit& s : statusbits)
        std::printf(" %s=%s", s.name, statusbit_on(d.record, s) ? "on" : "off");
    std::printf("\n");
    for (int t = 0; t < 2; ++t) {
        std::printf("%s text\n", CROP_TEXTS[t].name);
        for (int l = 0; l < CROP_TEXTS[t].lines; ++l)
            std::printf("  |%s|\n", escaped(shown_line(text_line(d.text, t, l))).c_str());
    }
    std::printf("pictures\n");
    for (int n = 0; n < NUM_CROPPICS; ++n) {
        const template_pic& t = import_template[n];
        std::printf("  %-8s %3d x %-3d colours", t.name, t.width, t.height);
        // Bit c of the mask stands for colour c, so a mask of 0x0005 prints 0 and 2.
        const uint16_t used = picture_colours(d, n);
        for (int c = 0; c < 16; ++c)
            if (used >> c & 1)
                std::printf(" %d", c);
        std::printf("\n");
    }
}

// A JSON string as the library writes one (every character beyond ASCII
// escaped, a byte that is no UTF-8 as U+FFFD). Plain ASCII, nearly every
// string, is written as it is; anything else through the library.
void json_string(std::string& out, const std::string& s) {
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned, they fail the second. The quote and the backslash need escaping, so they also go
    // to the library.
    bool plain = true;
    for (char c : s)
        plain = plain && c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
    if (!plain) {
        // The true asks for ASCII output, and the replace handler keeps dump from throwing on
        // bytes that are not valid UTF-8.
        out += json(s).dump(-1, ' ', true, json::error_handler_t::replace);
        return;
    }
    out += '"';
    out += s;
    out += '"';
}

void json_key(std::string& out, const std::string& key) {
    json_string(out, key);
    out += ':';
}

// One object a line, written straight into out: no tree of values.
void show_json(std::string& out, const cropdoc& d) {
    // Appends to out without clearing it, so the caller must empty it between crops. Braces,
    // commas and colons are written by hand here, and a change to one section must keep them
    // balanced.
    out += "{\"file\":";
    json_string(out, d.path);
    out += ",\"name\":";
    json_string(out, bytes_to_utf8(name_bytes(d.record)));
    out += ",\"fields\":{";
    bool first = true;
    for (const cropfield& f : CROP_FIELDS) {
        // The comma goes before each entry but the first, so there is no trailing comma, which
        // JSON forbids, and an empty table still gives a valid {}.
        out += first ? "" : ",";
        first = false;
        json_key(out, f.name);
        out += std::to_string(cropfield_get(d.record, f));
    }
    out += "},\"bars\":{";
    first = true;
    for (int16_t box : BAR_BOXES) {
        out += first ? "" : ",";
        first = false;
        json_key(out, control_key(box));
        out += std::to_string(bar_shown(d.record, box));
    }
    out += "},\"status\":{";
    first = true;
    for (const statusbit& s : statusbits) {
        out += first ? "" : ",";
        first = false;
        json_key(out, s.name);
        out += statusbit_on(d.record, s) ? "true" : "false";
    }
    out += '}';
    for (int t = 0; t < 2; ++t) {
        out += ',';
        // The two text arrays sit at the top level of the object, beside fields and bars, with
        // keys made from the table's name plus _text.
        json_key(out, std::string(CROP_TEXTS[t].name) + "_text");
        out += '[';
        for (int l = 0; l < CROP_TEXTS[t].lines; ++l) {
            out += l ? "," : "";
            json_string(out, bytes_to_utf8(shown_line(text_line(d.text, t, l))));
        }
        out += ']';
    }
    out += ",\"pictures\":{";
    for (int n = 0; n < NUM_CROPPICS; ++n) {
        const template_pic& t = import_template[n];
        out += n ? "," : "";
        json_key(out, t.name);
        out += "{\"width\":" + std::to_string(t.width) + ",\"height\":" + std::to_string(t.height) + ",\"colours\":[";
        const uint16_t used = picture_colours(d, n);
        bool any = false;
        for (int c = 0; c < 16; ++c)
            if (used >> c & 1) {
                // The loop index cannot decide the comma here, since colour 0 may be unused: a
                // mask of 0x0012 has to give [1,4], not [,1,4].
                out += any ? "," : "";
                any = true;
                out += std::to_string(c);
            }
        out += "]}";
    }
    // The first brace closes pictures and the second the whole object; the newline ends the
    // record, as JSON Lines needs.
    out += "}}\n";
}

// A cell without a comma, quote or line break is returned unchanged. Others are wrapped in quotes
// with each inner quote doubled: a"b,c becomes "a""b,c".
std::string csv_cell(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos)
        return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace

// Reads and prints one file at a time, so when a later file is refused by an exception, the output
// of those before it has already been written.
int show_command(const std::vector<std::string>& files, show_format format, bool force) {
    if (format == show_format::csv) {
        // The header is printed before a file is read, so it appears even for an empty list. Its
        // columns and those of the rows both follow CROP_FIELDS, after file and name.
        std::string header = "file,name";
        for (const cropfield& f : CROP_FIELDS)
            header += std::string(",") + f.name;
        std::printf("%s\n", header.c_str());
    }
    bool first = true;
    std::string line;  // kept from file to file: its memory is reused
    for (const std::string& file : files) {
        std::string foreign;
        // With force, foreign is never filled in, so the refusal below cannot happen.
        const cropdoc d = force ? read_cropdoc(file) : read_cropdoc_as_is(file, foreign);
        // changed[show-whole-crops]: a file that is no crop file is named, not dumped as zeros
        if (!foreign.empty())
            throw cli_error(file + " is " + foreign_words(foreign) + ", not a crop file; --force shows it anyway");
        switch (format) {
        case show_format::text:
            if (!first)
                std::printf("\n");
            show_text(d);
            break;
        case show_format::json:
            line.clear();
            show_json(line, d);
            std::fwrite(line.data(), 1, line.size(), stdout);
            break;
        case show_format::csv: {
            // The name is escaped first and quoted for CSV second, so quotes or commas left by the
            // escaping are still handled.
            std::string row = csv_cell(d.path) + "," + csv_cell(escaped(name_bytes(d.record)));
            for (const cropfield& f : CROP_FIELDS)
                row += "," + std::to_string(cropfield_get(d.record, f));
            std::printf("%s\n", row.c_str());
            break;
        }
        }
        // Used by the text format alone, to put a blank line between crops but not before the
        // first.
        first = false;
    }
    return 0;
}
