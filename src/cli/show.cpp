// show: a crop's figures, status, texts and pictures, for a person (text),
// a program (JSON Lines) or a spreadsheet of a whole mod (CSV).
#include <nlohmann/json.hpp>

#include <cstdio>
#include <set>

#include "cli/cropdoc.h"
#include "cli/commands.h"
#include "cropdata/cropfields.h"
#include "cropdata/hotboxvalues.h"

namespace {

using json = nlohmann::ordered_json;

std::set<int> colours_used(const std::vector<uint8_t>& pixels) { return {pixels.begin(), pixels.end()}; }

void show_text(const cropdoc& d)
{
    std::printf("%s\n", d.path.c_str());
    std::printf("name \"%s\"\n", escaped(name_bytes(d.record)).c_str());
    for (const cropfield& f : cropfields) {
        std::printf("  %-22s %6ld", f.name, cropfield_get(d.record, f));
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
        std::printf("%s text\n", croptexts[t].name);
        for (int l = 0; l < croptexts[t].lines; ++l)
            std::printf("  |%s|\n", shown_line(text_line(d.text, t, l)).c_str());
    }
    std::printf("pictures\n");
    for (int n = 0; n < NUM_CROPPICS; ++n) {
        const template_pic& t = import_template[n];
        std::printf("  %-8s %3d x %-3d colours", t.name, t.width, t.height);
        for (int c : colours_used(picture_pixels(d, n)))
            std::printf(" %d", c);
        std::printf("\n");
    }
}

json show_json(const cropdoc& d)
{
    json j;
    j["file"] = d.path;
    j["name"] = bytes_to_utf8(name_bytes(d.record));
    json fields = json::object(), bars = json::object(), status = json::object();
    for (const cropfield& f : cropfields)
        fields[f.name] = cropfield_get(d.record, f);
    for (int16_t box : BAR_BOXES)
        bars[control_key(box)] = bar_shown(d.record, box);
    for (const statusbit& s : statusbits)
        status[s.name] = statusbit_on(d.record, s);
    j["fields"] = fields;
    j["bars"] = bars;
    j["status"] = status;
    for (int t = 0; t < 2; ++t) {
        json lines = json::array();
        for (int l = 0; l < croptexts[t].lines; ++l)
            lines.push_back(shown_line(text_line(d.text, t, l)));
        j[std::string(croptexts[t].name) + "_text"] = lines;
    }
    json pics = json::object();
    for (int n = 0; n < NUM_CROPPICS; ++n) {
        const template_pic& t = import_template[n];
        const std::set<int> used = colours_used(picture_pixels(d, n));
        pics[t.name] = {{"width", t.width}, {"height", t.height}, {"colours", used}};
    }
    j["pictures"] = pics;
    return j;
}

std::string csv_cell(const std::string& s)
{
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

int show_command(const std::vector<std::string>& files, show_format format)
{
    if (format == show_format::csv) {
        std::string header = "file,name";
        for (const cropfield& f : cropfields)
            header += std::string(",") + f.name;
        std::printf("%s\n", header.c_str());
    }
    bool first = true;
    for (const std::string& file : files) {
        const cropdoc d = read_cropdoc(file);
        switch (format) {
        case show_format::text:
            if (!first)
                std::printf("\n");
            show_text(d);
            break;
        case show_format::json:
            std::printf("%s\n", show_json(d).dump(-1, ' ', true, json::error_handler_t::replace).c_str());
            break;
        case show_format::csv: {
            std::string row = csv_cell(d.path) + "," + csv_cell(escaped(name_bytes(d.record)));
            for (const cropfield& f : cropfields)
                row += "," + std::to_string(cropfield_get(d.record, f));
            std::printf("%s\n", row.c_str());
            break;
        }
        }
        first = false;
    }
    return 0;
}
