// A crop written out in words: every record field by its name, the name, the
// buy and bureau texts as framed lines, and the fifteen pictures as rows of
// hex digits. Fields not named are 0, texts not given are blank, pictures not
// given are colour 0.
#include <bit>
#include <cstddef>
#include <cstring>
#include <map>

#include "crop/croprecord.h"
#include "mkdata.h"

static_assert(std::endian::native == std::endian::little,
              "the crop record is stored as it lies in memory, little-endian");

namespace {

enum class Kind { s8, u8, s16, u16 };

struct Field {
    const char* name;
    size_t offset;
    Kind kind;
};

#define F(field, kind) {#field, offsetof(crop, field), Kind::kind}
const Field fields[] = {
    F(type, s16), F(stage_loop, s8), F(unit_harvest, s8), F(tilesperunit, s8),
    F(unittype, s8), F(growthstage, s8), F(sensitivity, s8), F(dormant_tile_stage, s8),
    F(tilestart, u16), F(chill_hours, u16), F(degree_days, u16),
    F(harvest_yield_peracre, u16), F(market_value, u16), F(storage_tempmin, u8),
    F(storage_tempmax, u8), F(seed_price, u16), F(minwater, u16), F(maxwater, u16),
    F(minN, u8), F(maxN, u8), F(minP, u8), F(maxP, u8), F(minK, u8), F(maxK, u8),
    F(stg_remove_n, u8), F(stg_remove_p, u8), F(stg_remove_k, u8), F(nitrogen, u8),
    F(phosphorus, u8), F(potassium, u8), F(growth_weeks, u8), F(harvest_method, u8),
    F(pest_resistance, u8), F(weed_resistance, u8), F(disease_resistance, u8),
    F(toxin_resistance, u8), F(replant_status, u8), F(special_status, u8),
    F(soilh2operweek, u16), F(numgrowtiles, u8), F(basetemperature, u8),
    F(manual_harvest_price, u16), F(market_flood, u8), F(market_drought, u8),
    F(market_other, u8), F(bgradedivisor, u8), F(cgradedivisor, u8), F(dgradedivisor, u8),
    F(fruitingweek, u8), F(tree0byte, u8), F(tree1byte, u8), F(tree2byte, u8),
    F(tree3byte, u8), F(tree0word, u16), F(tree1word, u16), F(tree2word, u16),
    F(tree3word, u16),
};
#undef F

void set_field(crop& rec, const Field& f, long v) {
    unsigned char* base = reinterpret_cast<unsigned char*>(&rec) + f.offset;
    switch (f.kind) {
    case Kind::s8: { int8_t x = static_cast<int8_t>(v); std::memcpy(base, &x, 1); break; }
    case Kind::u8: { uint8_t x = static_cast<uint8_t>(v); std::memcpy(base, &x, 1); break; }
    case Kind::s16: { int16_t x = static_cast<int16_t>(v); std::memcpy(base, &x, 2); break; }
    case Kind::u16: { uint16_t x = static_cast<uint16_t>(v); std::memcpy(base, &x, 2); break; }
    }
}

void range_of(Kind k, long* lo, long* hi) {
    switch (k) {
    case Kind::s8: *lo = -128; *hi = 127; break;
    case Kind::u8: *lo = 0; *hi = 255; break;
    case Kind::s16: *lo = -32768; *hi = 32767; break;
    case Kind::u16: *lo = 0; *hi = 65535; break;
    }
}

// Where each picture goes in the file's picture part, and its size.
struct PictureSlot {
    size_t offset;
    int w, h;
};

bool picture_slot(const std::string& kind, int n, PictureSlot* slot) {
    if (kind == "growth" && n >= 0 && n < 8) *slot = {size_t(128 * n), 16, 16};
    else if (kind == "big" && n == -1) *slot = {1024, 112, 64};
    else if (kind == "field" && n >= 0 && n < 4) *slot = {size_t(4608 + 128 * n), 16, 16};
    else if (kind == "harvest" && n == -1) *slot = {5120, 16, 16};
    else if (kind == "seed" && n == -1) *slot = {5248, 16, 16};
    else return false;
    return true;
}

// Text lines are framed by '|' so that trailing blanks survive any editor.
void read_text(const SourceFile& src, size_t* at, int width, uint8_t* cells) {
    std::memset(cells, ' ', static_cast<size_t>(8 * width));
    int row = 0;
    while (*at < src.lines.size()) {
        const SourceLine& line = src.lines[*at];
        size_t b = line.text.find_first_not_of(" \t");
        if (b == std::string::npos || line.text[b] != '|') break;
        size_t e = line.text.find_last_of('|');
        if (e == b) src.fail(line.number, "a text line is framed by '|' on both sides");
        std::string t = line.text.substr(b + 1, e - b - 1);
        if (row == 8) src.fail(line.number, "a text has eight lines at most");
        if (static_cast<int>(t.size()) > width)
            src.fail(line.number, "this text line is " + std::to_string(t.size()) +
                                      " characters long; the box holds " + std::to_string(width));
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

Bytes build_sample(const SourceFile& src) {
    Bytes file(CROPFILE_SIZE, 0);
    std::memset(&file[5504], ' ', 384);  // blank texts; the two bytes after them stay 0
    crop rec;
    std::memset(&rec, 0, sizeof rec);
    std::map<std::string, int> given;  // what was named, and where
    auto once = [&](const std::string& what, int line) {
        auto [it, fresh] = given.emplace(what, line);
        if (!fresh)
            src.fail(line, what + " is given twice (first on line " + std::to_string(it->second) + ")");
    };

    size_t i = 0;
    while (i < src.lines.size()) {
        const SourceLine& line = src.lines[i];
        std::string body = strip_comment(line.text);
        if (body.empty()) {
            ++i;
            continue;
        }
        Words w = split_words(src, line, body);
        const std::string& key = w[0];
        if (key == "name") {
            if (w.size() != 2) src.fail(line.number, "expected name \"Crop name\"");
            const std::string& name = w[1];
            if (name.size() > sizeof rec.cropname)
                src.fail(line.number, "a crop name has 16 characters at most");
            for (char c : name)
                if (c < 32 || c > 125 || c == '@')
                    src.fail(line.number, "a crop name takes the characters from space to '}', but not '@' (it ends the name on screen)");
            once("name", line.number);
            std::memcpy(rec.cropname, name.data(), name.size());
            ++i;
        } else if (key == "buy" || key == "bureau") {
            if (w.size() != 1) src.fail(line.number, "the text follows on the lines below \"" + key + "\"");
            once(key, line.number);
            ++i;
            if (key == "buy") read_text(src, &i, 16, &file[5504]);
            else read_text(src, &i, 32, &file[5632]);
        } else if (key == "picture") {
            int n = -1;
            if (w.size() == 3) n = static_cast<int>(parse_number(src, line.number, w[2], 0, 7, "picture number"));
            else if (w.size() != 2) src.fail(line.number, "expected picture growth N, big, field N, harvest or seed");
            PictureSlot slot;
            if (!picture_slot(w[1], n, &slot))
                src.fail(line.number, "there is no picture \"" + body.substr(8) +
                                          "\" (growth 0-7, big, field 0-3, harvest, seed)");
            once("picture " + body.substr(8), line.number);
            ++i;
            Bytes planar = pack_planar(read_hex_picture(src, &i, slot.w, slot.h), slot.w, slot.h);
            std::copy(planar.begin(), planar.end(), file.begin() + static_cast<long>(slot.offset));
        } else {
            const Field* f = nullptr;
            for (const Field& c : fields)
                if (key == c.name) f = &c;
            if (!f) src.fail(line.number, "\"" + key + "\" is not a field of the crop record");
            if (w.size() != 2) src.fail(line.number, "expected \"" + key + " VALUE\"");
            long lo = 0, hi = 0;
            range_of(f->kind, &lo, &hi);
            once(key, line.number);
            set_field(rec, *f, parse_number(src, line.number, w[1], lo, hi, key));
            ++i;
        }
    }
    std::memcpy(&file[5376], &rec, sizeof rec);
    return file;
}
