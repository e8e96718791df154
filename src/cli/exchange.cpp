// export and import: a crop as crop.json and fifteen indexed PNGs, to edit
// with everyday tools and keep in version control, and back, byte for byte.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>

#include "cli/commands.h"
#include "cli/cropdoc.h"
#include "cli/nearest.h"
#include "cli/pictureio.h"
#include "cropdata/cropfields.h"
#include "import/pngimport.h"
#include "png/png.h"
#include "system/numbers.h"
#include "system/regularfile.h"
#include "system/safewrite.h"
#include "system/stagedwrite.h"

namespace {

using json = nlohmann::ordered_json;

constexpr const char* JSON_NAME = "crop.json";
// Written by export and compared by import: changing it makes import refuse descriptions exported
// before.
constexpr const char* FORMAT = "vornel-crp crop 1";
constexpr size_t PAD0_BYTES = sizeof(crop::pad0);

// Two lower-case digits a byte, leading zero kept, so n bytes give 2 * n digits, the length import
// asks of pad0.
std::string hex_of(const uint8_t* p, size_t n) {
    std::string s;
    char two[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%02x", p[i]);
        s += two;
    }
    return s;
}

// Takes c off the end only; blanks at the start or inside a text line are kept.
std::string rstrip(std::string s, char c) {
    while (!s.empty() && s.back() == c)
        s.pop_back();
    return s;
}

std::string in_dir(const std::string& dir, const std::string& name) { return dir + "/" + name; }

// changed[export-all-or-nothing]: an export cut off part way is told by its marker, and import refuses it
// Written first and removed last by an export: while it is there, the
// folder may hold pictures of two crops.
constexpr const char* MARKER_NAME = ".vornel-export-unfinished";

// The words the marker holds: which export it was.
std::string marker_text(const std::string& file) {
    char when[64];
    const time_t now = time(nullptr);
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    return "the export of " + file + " begun " + when + " by process " + std::to_string(getpid()) + "\n";
}

// The marker reaches the disk with the files, before any is put in place.
void write_marker(const std::string& marker, const std::string& text) {
    const int fd = open(marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        throw cli_error("cannot write " + marker + ": " + std::strerror(errno));
    const bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
    const int err = errno;
    if (close(fd) != 0 || !ok)
        throw cli_error("cannot write " + marker + ": " + std::strerror(ok ? errno : err));
}

void refuse_unfinished_export(const std::string& dir) {
    const std::string marker = in_dir(dir, MARKER_NAME);
    struct stat st;
    if (lstat(marker.c_str(), &st) != 0)
        return;
    std::vector<uint8_t> text;
    std::string which = read_regular_file(marker.c_str(), 4096, text).empty()
                            ? rstrip(std::string(text.begin(), text.end()), '\n')
                            : std::string("an export");
    throw cli_error(dir + " is not whole: " + which + " was cut off before it ended, so its pictures and " + JSON_NAME +
                    " may be of two crops; export again, or remove " + marker + " to import what is there");
}

// Each of our files under a temporary name first, then all renamed into
// place; the user's other files in the folder are never touched.
void stage(staged_files& files, const std::string& path, const std::string& bytes) {
    std::string why;
    if (!files.add(path, bytes.data(), bytes.size(), why))
        throw cli_error(why);
}

// The most of an exported picture that is read back. An export at scale 64
// makes the big picture 7168 x 4096 pixels: 28 MiB unpacked even as indices,
// should a paint program save it so, more than the picture import's bound.
constexpr size_t EXPORTED_PICTURE_MAX_FILE = size_t(64) << 20;

// A picture read back: w x h pixels, or an integer multiple with every
// block of one colour.
std::vector<uint8_t> unscaled_picture(const std::string& path, int w, int h, bool by_index) {
    std::vector<uint8_t> file;
    std::string why = read_regular_file(path.c_str(), EXPORTED_PICTURE_MAX_FILE, file);
    if (!why.empty())
        throw cli_error(path + ": " + why);
    // Sides that are no whole multiple are refused from the header, before
    // a small file claiming a large image is unpacked.
    uint32_t fw = 0, fh = 0;
    if (png_header_sides(file.data(), file.size(), fw, fh)) {
        // For a 112 x 64 picture, a 224 x 128 file gives scale 2 and passes; 230 x 128 also gives
        // 2 but 230 is not 224, so it is refused. A file narrower than w gives 0.
        const uint32_t scale = fw / uint32_t(w);
        if (scale < 1 || fw != uint32_t(w) * scale || fh != uint32_t(h) * scale)
            throw cli_error(path + ": the picture is " + std::to_string(fw) + " x " + std::to_string(fh) +
                            " pixels; it must be " + std::to_string(w) + " x " + std::to_string(h) +
                            " or a whole multiple of that");
    }
    png_decoded image;
    why = png_decode(file, image);
    if (!why.empty())
        throw cli_error(path + ": " + why);
    // The factor found in the decoded image; the loop below divides by it to find the picture
    // pixel an image pixel belongs to.
    const int scale = image.width / w;
    std::vector<uint8_t> all;
    why = png_colour_indices(image, image.width, image.height, all, by_index);
    if (!why.empty())
        throw cli_error(path + ": " + why);
    std::vector<uint8_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Rows run top down and left to right, so the top left pixel of a block comes first
            // and sets p; the others are compared with it. At scale 2, picture pixel (3, 1) is set
            // by image pixel (6, 2) and checked against (7, 2), (6, 3) and (7, 3).
            const uint8_t c = all[size_t(y) * size_t(image.width) + size_t(x)];
            uint8_t& p = px[size_t(y / scale) * size_t(w) + size_t(x / scale)];
            if (x % scale == 0 && y % scale == 0)
                p = c;
            else if (c != p)
                throw cli_error(path + ": the " + std::to_string(scale) + " x " + std::to_string(scale) +
                                " block of picture pixel (" + std::to_string(x / scale) + ", " +
                                std::to_string(y / scale) + ") is not of one colour");
        }
    return px;
}

void no_strangers(const json& j, const std::set<std::string>& known, const std::string& where);

// A missing key is most often a misspelt one: with the keys the object may
// hold, a stranger among them is named first, with the key it was meant as.
const json& member(const json& j, const std::string& key, const std::string& where,
                   const std::set<std::string>* known = nullptr) {
    if (j.is_object() && !j.contains(key) && known != nullptr)
        no_strangers(j, *known, where);
    if (!j.is_object() || !j.contains(key))
        throw cli_error(where + ": \"" + key + "\" is missing");
    return j.at(key);
}

long integer(const json& v, const std::string& what, long lo, long hi) {
    // Stays so for whatever the branches below do not take: strings, true, null, 1.5, and also
    // 5.0, which JSON reads as a float.
    number_fault fault = number_fault::not_a_number;
    // Tested before the signed case, because is_number_integer is true for unsigned values too and
    // get<long long> would turn such a value negative.
    if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX))  // 2^63 and above
        fault = number_fault::too_large;
    else if (v.is_number_integer())
        fault = number_in_range(v.get<long long>(), lo, hi);
    else if (v.is_number_float() && std::fabs(v.get<double>()) >= 0x1p63)  // an integer past 64 bits
        fault = v.get<double>() > 0 ? number_fault::too_large : number_fault::too_small;
    // Kept apart from the range faults, whose message also names the limits lo and hi.
    if (fault == number_fault::not_a_number)
        throw cli_error(what + " must be a whole number, not " + v.dump());
    if (fault != number_fault::none)
        throw cli_error(what + ": " + v.dump() + " " + number_fault_text(fault, lo, hi));
    return long(v.get<long long>());
}

// Nesting deeper than any crop description needs is refused while the text
// is read: the parsed tree of a hostile file need not be built at all.
constexpr int DEEPEST_JSON = 64;

json parse_description(const std::string& text, const std::string& jpath) {
    // The keys of each object being read, innermost last: a key given twice
    // would silently lose its first value.
    std::vector<std::set<std::string>> keys;
    const json::parser_callback_t keep_shallow = [&](int depth, json::parse_event_t event, json& parsed) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= DEEPEST_JSON)
            throw cli_error(jpath + ": nested more than " + std::to_string(DEEPEST_JSON) +
                            " deep; not a crop description");
        if (event == json::parse_event_t::object_start)
            keys.emplace_back();
        else if (event == json::parse_event_t::object_end)
            keys.pop_back();
        else if (event == json::parse_event_t::key && !keys.empty() &&
                 !keys.back().insert(parsed.get<std::string>()).second)
            throw cli_error(jpath + ": the key " + parsed.dump() + " is given twice; each key once");
        return true;
    };
    try {
        return json::parse(text, keep_shallow);
    } catch (const json::parse_error& e) {
        throw cli_error(jpath + ": not valid JSON: " + e.what());
    } catch (const json::exception& e) {  // a number past a double's range, such as 1e400
        throw cli_error(jpath + ": not a crop description: " + e.what());
    }
}

// Strings in the description stand for raw bytes, one character each, so a length checked by the
// caller is a length in bytes.
std::string text_of(const json& v, const std::string& what) {
    if (!v.is_string())
        throw cli_error(what + " must be a string");
    return utf8_to_bytes(v.get<std::string>(), what);
}

void no_strangers(const json& j, const std::set<std::string>& known, const std::string& where) {
    for (const auto& [key, value] : j.items())
        if (!known.count(key))
            throw cli_error(where + ": unknown key \"" + key + "\"" +
                            did_you_mean(key, std::vector<std::string>(known.begin(), known.end())));
}

}  // namespace

int export_command(const std::string& file, const std::string& dir, int scale) {
    if (scale < 1 || scale > 64)
        throw cli_error("--scale must be 1 to 64");
    const cropdoc d = read_cropdoc(file);
    png_rgb pal[16];
    load_game_palette(pal);
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST)
        throw cli_error("cannot make " + dir + ": " + std::strerror(errno));
    const std::string marker = in_dir(dir, MARKER_NAME);
    write_marker(marker, marker_text(file));
    safe_write_tidy(marker.c_str());  // what a killed export left
    staged_files files;
    std::string why;

    json j;
    j["format"] = FORMAT;
    j["name"] = bytes_to_utf8(name_bytes(d.record));
    json fields = json::object();
    for (const cropfield& f : CROP_FIELDS)
        fields[f.name] = cropfield_get(d.record, f);
    j["fields"] = fields;
    j["pad0"] = hex_of(d.record.pad0, PAD0_BYTES);
    for (int t = 0; t < 2; ++t) {
        json lines = json::array();
        for (int l = 0; l < CROP_TEXTS[t].lines; ++l)
            lines.push_back(bytes_to_utf8(rstrip(text_line(d.text, t, l), ' ')));
        j[std::string(CROP_TEXTS[t].name) + "_text"] = lines;
    }
    j["unshown_text_bytes"] = {d.text[UNSHOWN_TEXT_AT], d.text[UNSHOWN_TEXT_AT + 1]};
    json pics = json::object();
    for (int n = 0; n < NUM_CROPPICS; ++n) {
        const template_pic& t = import_template[n];
        const std::string name = std::string(t.name) + ".png";
        pics[t.name] = name;
        const std::vector<uint8_t> png =
            png_encode(scaled_picture(picture_pixels(d, n), t.width, t.height, scale, pal));
        stage(files, in_dir(dir, name), std::string(png.begin(), png.end()));
    }
    j["pictures"] = pics;
    stage(files, in_dir(dir, JSON_NAME), j.dump(2, ' ', true) + "\n");
    if (!files.commit(why))
        throw cli_error(why);
    // The marker goes last, once every file of ours is new and on disk (its
    // removal may reach the disk later: a marker too many is the safe side).
    if (unlink(marker.c_str()) != 0)
        throw cli_error("cannot remove " + marker + ": " + std::strerror(errno));
    return 0;
}

namespace {

void import_description(const std::string& dir, const std::string& file, bool by_index);

}  // namespace

int import_command(const std::string& dir, const std::string& file, bool force, bool by_index) {
    const crop_write_turn turn(file);
    // Import builds a crop anew: whatever stands at FILE would be lost.
    refuse_existing(file, force, "import");
    refuse_unfinished_export(dir);
    try {
        import_description(dir, file, by_index);
    } catch (const cli_error& e) {
        // Every fault names its file: the description's, unless a picture's
        // (in the same folder) or FILE's own already leads it.
        const std::string what = e.what();
        if (what.rfind(dir + "/", 0) == 0 || what.find(in_dir(dir, JSON_NAME)) != std::string::npos ||
            what.rfind("cannot write " + file, 0) == 0)
            throw;
        throw cli_error(in_dir(dir, JSON_NAME) + ": " + what);
    }
    return 0;
}

namespace {

void import_description(const std::string& dir, const std::string& file, bool by_index) {
    const std::string jpath = in_dir(dir, JSON_NAME);
    // A description is a few KB; far more is no description, and is not
    // read into memory whole.
    constexpr size_t DESCRIPTION_MAX = size_t(16) << 20;
    std::vector<uint8_t> text;
    const std::string why = read_regular_file(jpath.c_str(), DESCRIPTION_MAX, text);
    if (!why.empty())
        throw cli_error("cannot read " + jpath + ": " + why);
    const json j = parse_description(std::string(text.begin(), text.end()), jpath);
    if (!j.is_object())
        throw cli_error(jpath + ": not a crop description");
    // A description of another format is named so before any of its keys.
    if (j.contains("format") && j["format"] != FORMAT)
        throw cli_error(jpath + ": written for another format (" + j["format"].dump() + "); this is " + FORMAT);
    no_strangers(j, {"format", "name", "fields", "pad0", "buy_text", "bureau_text", "unshown_text_bytes", "pictures"},
                 jpath);
    crop_definition c{};
    const std::string name = text_of(member(j, "name", jpath), "the name");
    if (name.size() > sizeof c.record.cropname)
        throw cli_error("the name has " + std::to_string(name.size()) + " characters; 16 at most");
    std::memcpy(c.record.cropname, name.data(), name.size());

    const json& fields = member(j, "fields", jpath);
    std::set<std::string> known;
    for (const cropfield& f : CROP_FIELDS)
        known.insert(f.name);
    for (const cropfield& f : CROP_FIELDS) {
        long lo, hi;
        cropfield_range(f.kind, lo, hi);
        cropfield_set(c.record, f, integer(member(fields, f.name, jpath + " fields", &known), f.name, lo, hi));
    }
    no_strangers(fields, known, jpath + " fields");

    const std::string pad = text_of(member(j, "pad0", jpath), "pad0");
    if (pad.size() != 2 * PAD0_BYTES || pad.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw cli_error("pad0 must be " + std::to_string(2 * PAD0_BYTES) + " hex digits");
    for (size_t i = 0; i < PAD0_BYTES; ++i)
        c.record.pad0[i] = uint8_t(std::stoul(pad.substr(2 * i, 2), nullptr, 16));

    std::memset(c.texts, ' ', UNSHOWN_TEXT_AT);
    for (int t = 0; t < 2; ++t) {
        const croptext& ct = CROP_TEXTS[t];
        const std::string key = std::string(ct.name) + "_text";
        const json& lines = member(j, key, jpath);
        if (!lines.is_array() || int(lines.size()) > ct.lines)
            throw cli_error(key + " must be a list of at most " + std::to_string(ct.lines) + " lines");
        for (size_t l = 0; l < lines.size(); ++l) {
            const std::string what = key + " line " + std::to_string(l + 1);
            const std::string cells = text_of(lines[l], what);
            if (int(cells.size()) > ct.columns)
                throw cli_error(what + " has " + std::to_string(cells.size()) + " characters; the box holds " +
                                std::to_string(ct.columns));
            std::memcpy(c.texts + ct.at + l * size_t(ct.columns), cells.data(), cells.size());
        }
    }
    const json& tail = member(j, "unshown_text_bytes", jpath);
    if (!tail.is_array() || tail.size() != UNSHOWN_TEXT_BYTES)
        throw cli_error("unshown_text_bytes must be a list of two numbers");
    for (size_t i = 0; i < UNSHOWN_TEXT_BYTES; ++i)
        c.texts[UNSHOWN_TEXT_AT + i] = uint8_t(integer(tail[i], "unshown_text_bytes", 0, 255));

    // The pictures last: reading them uses no buffer but the pictures'.
    const json& pics = member(j, "pictures", jpath);
    std::set<std::string> picnames;
    for (const template_pic& t : import_template)
        picnames.insert(t.name);
    std::vector<std::vector<uint8_t>> pixels;
    for (const template_pic& t : import_template) {
        const std::string pname = text_of(member(pics, t.name, jpath + " pictures", &picnames), t.name);
        if (pname.empty() || pname.find('/') != std::string::npos || pname == "." || pname == "..")
            throw cli_error(std::string("the picture file of ") + t.name + " must be a plain file name in " + dir);
        pixels.push_back(unscaled_picture(in_dir(dir, pname), t.width, t.height, by_index));
    }
    no_strangers(pics, picnames, jpath + " pictures");
    for (int n = 0; n < NUM_CROPPICS; ++n)
        set_value_picture(c, n, pixels[size_t(n)]);
    write_crop_value(file, c);
}

}  // namespace
