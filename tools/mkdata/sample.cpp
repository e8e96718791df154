// A crop written out in words: every record field by its name, the name, the
// buy and bureau texts as framed lines, and the fifteen pictures as rows of
// hex digits. Fields not named are 0, texts not given are blank, pictures not
// given are colour 0.
#include <cstddef>
#include <cstring>
#include <map>

#include "cropdata/cropfields.h"
#include "mkdata.h"
#include "state/cropvalue.h"

namespace {

// Where each picture goes in the file's picture part, and its size.
struct picture_place {
    size_t offset;
    int w, h;
};

// Fills *slot and returns true only when the kind and the number fit together. n is -1 when the
// source gave no number, so "big 3" and a bare "growth" are both refused. Numbered pictures lie
// 128 bytes apart, the packed size of 16 by 16 pixels, so growth 3 starts 384 bytes after
// GROWPHASES_AT.
bool picture_slot(const std::string& kind, int n, picture_place* slot) {
    if (kind == "growth" && n >= 0 && n < 8)
        *slot = {GROWPHASES_AT + size_t(128 * n), 16, 16};
    else if (kind == "big" && n == -1)
        *slot = {BIGPICTURE_AT, 112, 64};
    else if (kind == "field" && n >= 0 && n < 4)
        *slot = {FIELDPICTURE_AT + size_t(128 * n), 16, 16};
    else if (kind == "harvest" && n == -1)
        *slot = {HARVESTANDSEED_AT, 16, 16};
    else if (kind == "seed" && n == -1)
        *slot = {HARVESTANDSEED_AT + 128, 16, 16};
    else
        return false;
    return true;
}

// Text lines are framed by '|' so that trailing blanks survive any editor.
void read_text(const source_file& src, size_t* at, int width, uint8_t* cells) {
    // The whole box is blanked first, so short lines and rows not given stay spaces.
    std::memset(cells, ' ', static_cast<size_t>(8 * width));
    int row = 0;
    while (*at < src.lines.size()) {
        const source_line& line = src.lines[*at];
        // The block ends at the first line that does not open with '|', a blank one included, and
        // *at stays there for the caller.
        size_t b = line.text.find_first_not_of(" \t");
        if (b == std::string::npos || line.text[b] != '|')
            break;
        // The last '|' closes the frame, so a '|' or '#' before it is text and what follows it is
        // ignored. For " |ab|", b is 1 and e is 4, which leaves "ab".
        size_t e = line.text.find_last_of('|');
        if (e == b)
            src.fail(line.number, "a text line is framed by '|' on both sides");
        std::string t = line.text.substr(b + 1, e - b - 1);
        if (row == 8)
            src.fail(line.number, "a text has eight lines at most");
        if (static_cast<int>(t.size()) > width)
            src.fail(line.number, "this text line is " + std::to_string(t.size()) + " characters long; the box holds " +
                                      std::to_string(width));
        for (size_t c = 0; c < t.size(); ++c) {
            unsigned char ch = static_cast<unsigned char>(t[c]);
            if (ch < 32 || ch > 126)
                src.fail(line.number, "only plain ASCII characters can be shown");
            cells[row * width + static_cast<int>(c)] = ch;
        }
        ++row;
        ++*at;
    }
}

}  // namespace

byte_list build_sample(const source_file& src) {
    byte_list file(CROPFILE_SIZE, 0);
    std::memset(&file[CROPTEXTS_AT], ' ', UNSHOWN_TEXT_AT);  // blank texts; the two bytes after them stay 0
    crop rec;
    std::memset(&rec, 0, sizeof rec);
    std::map<std::string, int> given;  // what was named, and where
    auto once = [&](const std::string& what, int line) {
        // emplace leaves an existing entry alone, so it->second is still the line of the first
        // mention.
        auto [it, fresh] = given.emplace(what, line);
        if (!fresh)
            src.fail(line, what + " is given twice (first on line " + std::to_string(it->second) + ")");
    };

    size_t i = 0;
    // Each branch has to leave i on the first line it has not used; read_text and read_hex_picture
    // move it themselves.
    while (i < src.lines.size()) {
        const source_line& line = src.lines[i];
        std::string body = strip_comment(line.text);
        if (body.empty()) {
            ++i;
            continue;
        }
        word_list w = split_words(src, line, body);
        // body is not empty here, so split_words has returned one word at least.
        const std::string& key = w[0];
        if (key == "name") {
            if (w.size() != 2)
                src.fail(line.number, "expected name \"Crop name\"");
            const std::string& name = w[1];
            if (name.size() > sizeof rec.cropname)
                src.fail(line.number, "a crop name has 16 characters at most");
            for (char c : name)
                if (!cropname_char_ok(c))
                    src.fail(
                        line.number,
                        "a crop name takes the characters from space to '}', but not '@' (it ends the name on screen)");
            once("name", line.number);
            // The rest of cropname stays 0 from the memset above; a name that fills the array
            // leaves no 0 in it.
            std::memcpy(rec.cropname, name.data(), name.size());
            ++i;
        } else if (key == "buy" || key == "bureau") {
            if (w.size() != 1)
                src.fail(line.number, "the text follows on the lines below \"" + key + "\"");
            once(key, line.number);
            // Step past the command's own line first: it does not open with '|', so read_text
            // would stop there and read nothing.
            ++i;
            if (key == "buy")
                read_text(src, &i, CROP_TEXTS[0].columns, &file[CROPTEXTS_AT + CROP_TEXTS[0].at]);
            else
                read_text(src, &i, CROP_TEXTS[1].columns, &file[CROPTEXTS_AT + CROP_TEXTS[1].at]);
        } else if (key == "picture") {
            // The number is checked against 0 to 7 for each kind; picture_slot then narrows it, so
            // "field 5" fails there.
            int n = -1;
            if (w.size() == 3)
                n = static_cast<int>(parse_number(src, line.number, w[2], 0, 7, "picture number"));
            else if (w.size() != 2)
                src.fail(line.number, "expected picture growth N, big, field N, harvest or seed");
            picture_place slot;
            if (!picture_slot(w[1], n, &slot))
                src.fail(line.number,
                         "there is no picture \"" + body.substr(8) + "\" (growth 0-7, big, field 0-3, harvest, seed)");
            once("picture " + body.substr(8), line.number);
            ++i;
            byte_list planar = pack_planar(read_hex_picture(src, &i, slot.w, slot.h), slot.w, slot.h);
            // The slot's width and height fixed the packed size, so the copy fills just its place:
            // big is 4 * 64 * 14 = 3584 bytes.
            std::copy(planar.begin(), planar.end(), file.begin() + static_cast<long>(slot.offset));
        } else {
            const cropfield* f = find_cropfield(key);
            if (!f)
                src.fail(line.number, "\"" + key + "\" is not a field of the crop record");
            if (w.size() != 2)
                src.fail(line.number, "expected \"" + key + " VALUE\"");
            long lo = 0, hi = 0;
            // The limits come from the field's kind, so a value outside them fails in parse_number
            // before cropfield_set can store it.
            cropfield_range(f->kind, lo, hi);
            once(key, line.number);
            cropfield_set(rec, *f, parse_number(src, line.number, w[1], lo, hi, key));
            ++i;
        }
    }
    // The record goes in as it lies in memory, so the layout of crop is also the layout of this
    // part of the file.
    std::memcpy(&file[CROPRECORD_AT], &rec, sizeof rec);
    return file;
}
