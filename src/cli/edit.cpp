// set and new: changing figures, the name and the texts by name, and the
// blank crop the editor saves when it was started on a missing file.
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/cropdoc.h"
#include "cli/commands.h"
#include "cropdata/cropfields.h"
#include "cropdata/hotboxvalues.h"
#include "platform/safewrite.h"

namespace {

// Every key that set knows, in the order show lists them.
std::string known_keys()
{
    std::string keys = "name";
    for (const croptext& t : croptexts)
        keys += std::string(", ") + t.name;
    for (const statusbit& s : statusbits)
        keys += std::string(", ") + s.name;
    for (const cropfield& f : cropfields)
        keys += std::string(", ") + f.name;
    return keys;
}

long parse_integer(const std::string& key, const std::string& value)
{
    errno = 0;
    char* end = nullptr;
    // Decimal, or hex after 0x: a padded "010" is ten, not octal eight.
    const bool hex = value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X');
    const long v = std::strtol(value.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
    if (value.empty() || *end != '\0' || errno == ERANGE)
        throw cli_error(key + ": \"" + value + "\" is not a whole number");
    return v;
}

void set_text(const croptext& t, const std::string& value)
{
    // Lines are separated by '|', a character the texts never show.
    std::vector<std::string> lines(1);
    for (char c : value) {
        if (c == '|') {
            lines.emplace_back();
            continue;
        }
        if (c != ' ' && !text_cell_shown(uint8_t(c)))
            throw cli_error(std::string(t.name) + ": the texts show only the characters from '!' to 'z' and space, not '" +
                            escaped(std::string(1, c)) + "'");
        lines.back() += c;
    }
    if (int(lines.size()) > t.lines)
        throw cli_error(std::string(t.name) + ": a text has " + std::to_string(t.lines) + " lines at most, separated by '|'");
    std::memset(worktextdata + t.at, ' ', size_t(t.columns) * size_t(t.lines));
    for (size_t l = 0; l < lines.size(); ++l) {
        if (int(lines[l].size()) > t.columns)
            throw cli_error(std::string(t.name) + " line " + std::to_string(l + 1) + " has " +
                            std::to_string(lines[l].size()) + " characters; the box holds " +
                            std::to_string(t.columns));
        std::memcpy(worktextdata + t.at + l * size_t(t.columns), lines[l].data(), lines[l].size());
    }
}

void set_name(const std::string& value)
{
    if (value.size() > sizeof workcropdata.cropname)
        throw cli_error("name: 16 characters at most, not " + std::to_string(value.size()));
    for (char c : value)
        if (!cropname_char_ok(c))
            throw cli_error("name: a crop name takes the characters from space to '}', but not '@' (it ends the name on screen)");
    std::memset(workcropdata.cropname, 0, sizeof workcropdata.cropname);
    std::memcpy(workcropdata.cropname, value.data(), value.size());
}

void assign(const std::string& key, const std::string& value)
{
    if (key == "name")
        return set_name(value);
    for (const croptext& t : croptexts)
        if (key == t.name)
            return set_text(t, value);
    for (const statusbit& s : statusbits)
        if (key == s.name) {
            if (value != "on" && value != "off")
                throw cli_error(key + ": on or off, not \"" + value + "\"");
            return statusbit_set(workcropdata, s, value == "on");
        }
    const cropfield* f = find_cropfield(key);
    if (f == nullptr)
        throw cli_error("unknown key \"" + key + "\"; the keys are: " + known_keys());
    long lo, hi;
    cropfield_range(f->kind, lo, hi);
    const long v = parse_integer(key, value);
    if (v < lo || v > hi)
        throw cli_error(key + ": " + value + " is out of range; it takes " + std::to_string(lo) + " to " +
                        std::to_string(hi));
    cropfield_set(workcropdata, *f, v);
}

// KEY=VALUE, a key being letters, digits and '_': no file name of a path
// with a folder or an extension looks like one.
bool is_assignment(const std::string& a)
{
    const size_t eq = a.find('=');
    if (eq == std::string::npos || eq == 0)
        return false;
    for (size_t i = 0; i < eq; ++i)
        if (!std::isalnum(static_cast<unsigned char>(a[i])) && a[i] != '_')
            return false;
    return true;
}

void assign_all(const std::vector<std::string>& assignments)
{
    for (const std::string& a : assignments) {
        const size_t eq = a.find('=');
        assign(a.substr(0, eq), a.substr(eq + 1));
    }
}

}  // namespace

int set_command(const std::vector<std::string>& args, bool force)
{
    // The first argument is a file whatever it looks like; so is each one
    // after it up to the first assignment.
    size_t split = args.empty() ? 0 : 1;
    while (split < args.size() && !is_assignment(args[split]))
        ++split;
    const std::vector<std::string> files(args.begin(), args.begin() + std::ptrdiff_t(split));
    const std::vector<std::string> assignments(args.begin() + std::ptrdiff_t(split), args.end());
    if (files.empty() || assignments.empty())
        throw cli_error("set takes one or more crop files, then one or more KEY=VALUE");
    for (const std::string& a : assignments)
        if (!is_assignment(a))
            throw cli_error("\"" + a + "\" is not KEY=VALUE (the files come first)");
    // An assignment is good or bad whatever the file: all are tried once
    // before any file is read, so one bad assignment changes no file.
    zero_buffers();
    assign_all(assignments);
    safe_write_batch batch;
    int status = 0;
    for (const std::string& file : files) {
        try {
            cropdoc_to_buffers(read_cropdoc_to_change(file, force));
            assign_all(assignments);
            write_buffers(file);
        } catch (const cli_error& e) {
            // A file that cannot be changed is said; the others still are.
            std::fflush(stdout);
            std::fprintf(stderr, "vornel-crp: %s\n", e.what());
            status = 1;
        }
    }
    return status;
}

int new_command(const std::string& file, bool force)
{
    refuse_existing(file, force, "new");
    // What the editor holds when started on a missing file, then saved: all
    // zero, the texts and the name cleared to blanks, every bar and toggle
    // at 0, carried back into the record as Save does.
    zero_buffers();
    std::memset(worktextdata, ' ', sizeof worktextdata);
    std::memset(workcropdata.cropname, ' ', sizeof workcropdata.cropname);
    for (int16_t box : BAR_BOXES)
        carry_back_bgvalue(workcropdata, box, 0);
    for (int16_t box : TOGGLE_BOXES)
        carry_back_bgvalue(workcropdata, box, 0);
    write_buffers(file);
    return 0;
}
