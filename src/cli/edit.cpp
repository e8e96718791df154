// set and new: changing figures, the name and the texts by name, and the
// blank crop the editor saves when it was started on a missing file.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>

#include "cli/commands.h"
#include "cli/cropdoc.h"
#include "cli/nearest.h"
#include "cropdata/controllabels.h"
#include "cropdata/cropfields.h"
#include "cropdata/hotboxvalues.h"
#include "system/numbers.h"
#include "system/safewrite.h"
#include "system/spelt.h"

namespace {

// Every key that set knows, in the order show lists them: the screen's
// labels first, then the record's fields.
std::vector<std::string> known_keys() {
    std::vector<std::string> keys = {"name"};
    for (const croptext& t : CROP_TEXTS)
        keys.emplace_back(t.name);
    for (const statusbit& s : statusbits)
        keys.emplace_back(s.name);
    for (int16_t box : BAR_BOXES)
        if (find_cropfield(control_key(box)) == nullptr)
            keys.push_back(control_key(box));
    for (const cropfield& f : CROP_FIELDS)
        keys.emplace_back(f.name);
    return keys;
}

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : ", ") + w;
    return out;
}

// The names set took before it spoke the screen's labels.
const char* unaliased(const std::string& key) {
    if (key == "crop_circles")
        return "crop_circle";
    return key.c_str();
}

long integer_value(const std::string& key, const std::string& value, long lo, long hi) {
    long v = 0;
    const number_fault fault = read_number(value, lo, hi, v);
    if (fault != number_fault::none)
        throw usage_error(key + ": \"" + value + "\" " + number_fault_text(fault, lo, hi));
    return v;
}

void set_text(crop_definition& c, const croptext& t, const std::vector<std::string>& lines) {
    std::memset(c.texts + t.at, ' ', size_t(t.columns) * size_t(t.lines));
    for (size_t l = 0; l < lines.size(); ++l)
        std::memcpy(c.texts + t.at + l * size_t(t.columns), lines[l].data(), lines[l].size());
}

std::vector<std::string> text_lines(const croptext& t, const std::string& value) {
    // Lines are separated by '|', a character the texts never show.
    std::vector<std::string> lines(1);
    for (char c : value) {
        if (c == '|') {
            lines.emplace_back();
            continue;
        }
        if (c != ' ' && !text_cell_shown(uint8_t(c)))
            throw usage_error(std::string(t.name) +
                              ": the texts show only the characters from '!' to 'z' and space, not '" +
                              escaped(std::string(1, c)) + "'");
        lines.back() += c;
    }
    if (int(lines.size()) > t.lines)
        throw usage_error(std::string(t.name) + ": a text has " + std::to_string(t.lines) +
                          " lines at most, separated by '|'");
    for (size_t l = 0; l < lines.size(); ++l)
        if (int(lines[l].size()) > t.columns)
            throw usage_error(std::string(t.name) + " line " + std::to_string(l + 1) + " has " +
                              std::to_string(lines[l].size()) + " characters; the box holds " +
                              std::to_string(t.columns));
    return lines;
}

void check_name(const std::string& value) {
    if (value.size() > sizeof crop::cropname)
        throw usage_error("name: 16 characters at most, not " + std::to_string(value.size()));
    for (char c : value)
        if (!cropname_char_ok(c))
            throw usage_error(
                "name: a crop name takes the characters from space to '}', but not '@' (it ends the name on screen)");
}

// One KEY=VALUE, checked: what it does to the crop once the file is read.
// Every fault is found here, before any file is looked at: a wrong
// assignment is a wrong command line.
std::function<void(crop_definition&)> assignment(const std::string& key, const std::string& value) {
    if (key == "name") {
        check_name(value);
        return [value](crop_definition& c) {
            std::memset(c.record.cropname, 0, sizeof c.record.cropname);
            std::memcpy(c.record.cropname, value.data(), value.size());
        };
    }
    for (const croptext& t : CROP_TEXTS)
        if (key == t.name)
            return [&t, lines = text_lines(t, value)](crop_definition& c) { set_text(c, t, lines); };
    for (const statusbit& s : statusbits)
        if (unaliased(key) == std::string(s.name)) {
            if (value != "on" && value != "off")
                throw usage_error(key + ": on or off, not \"" + value + "\"");
            return [&s, on = value == "on"](crop_definition& c) { statusbit_set(c.record, s, on); };
        }
    // A bar whose label is a field's name sets that field, as it always did.
    if (const cropfield* f = find_cropfield(key)) {
        long lo, hi;
        cropfield_range(f->kind, lo, hi);
        return [f, v = integer_value(key, value, lo, hi)](crop_definition& c) { cropfield_set(c.record, *f, v); };
    }
    if (const int16_t box = bar_of_key(key); box >= 0) {
        // Only what the bar can show reads back as set.
        const long v = integer_value(key, value, 0, bar_most_shown(box));
        // As a drag of that bar to v is saved.
        return [box, v](crop_definition& c) { carry_back_bgvalue(c.record, box, uint16_t(v * bar_divisor(box))); };
    }
    const std::vector<std::string> keys = known_keys();
    throw usage_error("unknown key \"" + key + "\"" + did_you_mean(key, keys) + "; the keys are: " + joined(keys));
}

// KEY=VALUE, a key being letters, digits and '_': no file name of a path
// with a folder or an extension looks like one.
bool is_assignment(const std::string& a) {
    const size_t eq = a.find('=');
    if (eq == std::string::npos || eq == 0)
        return false;
    for (size_t i = 0; i < eq; ++i)
        if (!std::isalnum(static_cast<unsigned char>(a[i])) && a[i] != '_')
            return false;
    return true;
}

// How many fields bar `box` shows: two for Value/acre and Water.
int fields_of_bar(int16_t box) {
    int n = 0;
    for (const cropfield& f : CROP_FIELDS)
        n += bar_of_field(f.offset) == box;
    return n;
}

// The fields a key changed besides the one it names: those of a bar of two
// fields (value_acre moves the yield or the price), said on stderr so that
// no figure changes unseen.
void tell_other_fields(const std::string& file, const std::string& assignment, const crop& before, const crop& after) {
    const std::string key = assignment.substr(0, assignment.find('='));
    const int16_t box = find_cropfield(key) == nullptr ? bar_of_key(key) : int16_t(-1);
    if (box < 0 || fields_of_bar(box) < 2)
        return;
    for (const cropfield& f : CROP_FIELDS) {
        const long was = cropfield_get(before, f), now = cropfield_get(after, f);
        if (was != now)
            std::fprintf(stderr, "vornel-crp: %s: %s also changed %s %ld -> %ld\n", spelt(file).c_str(),
                         spelt(assignment).c_str(), f.name, was, now);
    }
}

std::string range_words(long lo, long hi) { return std::to_string(lo) + " to " + std::to_string(hi); }

// Where a field shows on the screen: its bar's or toggles' labels.
std::string screen_label_of_field(const cropfield& f) {
    if (const int16_t bar = bar_of_field(f.offset); bar >= 0)
        return control_label(bar);
    std::string labels;
    crop c{};
    for (const statusbit& s : statusbits)
        if (size_t(&(c.*s.field) - reinterpret_cast<uint8_t*>(&c)) == f.offset)
            labels += (labels.empty() ? "" : ", ") + std::string(control_label(s.box));
    return labels.empty() ? "(not on the screen)" : labels;
}

}  // namespace

std::string set_keys_help() {
    std::string out = "The keys, what each takes, and the screen's control it belongs to:\n";
    const auto line = [&out](const std::string& key, const std::string& takes, const std::string& label) {
        std::string k = key, t = takes;
        k.resize(std::max<size_t>(k.size(), 22), ' ');
        t.resize(std::max<size_t>(t.size(), 24), ' ');
        out += "  " + k + " " + t + " " + label + "\n";
    };
    line("name", "16 characters at most", control_label(28));
    for (const croptext& t : CROP_TEXTS)
        line(t.name, std::to_string(t.lines) + " lines of " + std::to_string(t.columns),
             std::string(1, char(t.name[0] - 'a' + 'A')) + (t.name + 1) + " text");
    for (const statusbit& s : statusbits)
        line(s.name, "on or off", control_label(s.box));
    for (int16_t box : BAR_BOXES)
        if (find_cropfield(control_key(box)) == nullptr)
            line(control_key(box), range_words(0, bar_most_shown(box)) + " (shown)", control_label(box));
    for (const cropfield& f : CROP_FIELDS) {
        long lo, hi;
        cropfield_range(f.kind, lo, hi);
        line(f.name, range_words(lo, hi), screen_label_of_field(f));
    }
    out +=
        "A name takes the characters from space to }, but not @; the texts the\n"
        "characters from ! to z and space, their lines split at |. A bar (shown) takes\n"
        "the number it is to show. crop_circles and the fields' names of earlier\n"
        "versions still work.\n";
    return out;
}

int set_command(const std::vector<std::string>& args, bool force, bool quiet) {
    // The first argument is a file whatever it looks like; so is each one
    // after it up to the first assignment.
    size_t split = args.empty() ? 0 : 1;
    while (split < args.size() && !is_assignment(args[split]))
        ++split;
    const std::vector<std::string> files(args.begin(), args.begin() + std::ptrdiff_t(split));
    const std::vector<std::string> assignments(args.begin() + std::ptrdiff_t(split), args.end());
    // With no assignment at all, a word after the file was likely meant as one.
    if (assignments.empty())
        throw usage_error(files.size() > 1 ? "\"" + files.back() + "\" is not KEY=VALUE" : "KEY=VALUE is missing");
    std::vector<std::function<void(crop_definition&)>> changes;
    for (const std::string& a : assignments) {
        if (!is_assignment(a))
            throw usage_error("\"" + a + "\" is not KEY=VALUE (the files come first)");
        const size_t eq = a.find('=');
        changes.push_back(assignment(a.substr(0, eq), a.substr(eq + 1)));
    }
    safe_write_batch batch;  // the folders wait for the disk once, at the end
    int status = 0;
    for (const std::string& file : files) {
        try {
            const crop_write_turn turn(file);
            crop_definition c = cropdoc_value(read_cropdoc_to_change(file, force));
            // In order, so a later assignment of the same field wins; all in
            // memory first, and written in one step.
            for (size_t i = 0; i < changes.size(); ++i) {
                const crop before = c.record;
                changes[i](c);
                if (!quiet)
                    tell_other_fields(file, assignments[i], before, c.record);
            }
            write_crop_value(file, c);
        } catch (const cli_error& e) {
            // A file that cannot be changed is said; the others still are.
            std::fflush(stdout);
            std::fprintf(stderr, "vornel-crp: %s\n", spelt(e.what()).c_str());
            status = 1;
        }
    }
    return status;
}

int new_command(const std::string& file, bool force) {
    const crop_write_turn turn(file);
    refuse_existing(file, force, "new");
    // What the editor holds when started on a missing file, then saved: all
    // zero, the texts and the name cleared to blanks, every bar and toggle
    // at 0, carried back into the record as Save does.
    crop_definition c{};
    std::memset(c.texts, ' ', sizeof c.texts);
    std::memset(c.record.cropname, ' ', sizeof c.record.cropname);
    for (int16_t box : BAR_BOXES)
        carry_back_bgvalue(c.record, box, 0);
    for (int16_t box : TOGGLE_BOXES)
        carry_back_bgvalue(c.record, box, 0);
    write_crop_value(file, c);
    return 0;
}
