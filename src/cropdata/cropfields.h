// Every number of the crop record by its stable name: the one table that the
// sample sources, vornel-crp's show, set, CSV, JSON and diff all use.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "state/croprecord.h"

enum class fieldkind : uint8_t { s8, u8, s16, u16 };

struct cropfield {
    const char* name;
    uint16_t offset;  // in the record
    fieldkind kind;
};

// clang-format off
#define CROPFIELD(field, kind) cropfield{#field, offsetof(crop, field), fieldkind::kind}
// In record order, from the byte after the name to the byte before pad0.
inline constexpr cropfield CROP_FIELDS[] = {
    CROPFIELD(type, s16), CROPFIELD(stage_loop, s8), CROPFIELD(unit_harvest, s8),
    CROPFIELD(tilesperunit, s8), CROPFIELD(unittype, s8), CROPFIELD(growthstage, s8),
    CROPFIELD(sensitivity, s8), CROPFIELD(dormant_tile_stage, s8), CROPFIELD(reserved25, u8),
    CROPFIELD(tilestart, u16), CROPFIELD(chill_hours, u16), CROPFIELD(degree_days, u16),
    CROPFIELD(harvest_yield_peracre, u16), CROPFIELD(market_value, u16),
    CROPFIELD(storage_tempmin, u8), CROPFIELD(storage_tempmax, u8), CROPFIELD(seed_price, u16),
    CROPFIELD(minwater, u16), CROPFIELD(maxwater, u16), CROPFIELD(minN, u8), CROPFIELD(maxN, u8),
    CROPFIELD(minP, u8), CROPFIELD(maxP, u8), CROPFIELD(minK, u8), CROPFIELD(maxK, u8),
    CROPFIELD(stg_remove_n, u8), CROPFIELD(stg_remove_p, u8), CROPFIELD(stg_remove_k, u8),
    CROPFIELD(nitrogen, u8), CROPFIELD(phosphorus, u8), CROPFIELD(potassium, u8),
    CROPFIELD(growth_weeks, u8), CROPFIELD(harvest_method, u8), CROPFIELD(pest_resistance, u8),
    CROPFIELD(weed_resistance, u8), CROPFIELD(disease_resistance, u8),
    CROPFIELD(toxin_resistance, u8), CROPFIELD(replant_status, u8), CROPFIELD(special_status, u8),
    CROPFIELD(soilh2operweek, u16), CROPFIELD(numgrowtiles, u8), CROPFIELD(basetemperature, u8),
    CROPFIELD(manual_harvest_price, u16), CROPFIELD(market_flood, u8), CROPFIELD(market_drought, u8),
    CROPFIELD(market_other, u8), CROPFIELD(bgradedivisor, u8), CROPFIELD(cgradedivisor, u8),
    CROPFIELD(dgradedivisor, u8), CROPFIELD(fruitingweek, u8), CROPFIELD(tree0byte, u8),
    CROPFIELD(tree1byte, u8), CROPFIELD(tree2byte, u8), CROPFIELD(tree3byte, u8),
    CROPFIELD(reserved81, u8), CROPFIELD(tree0word, u16), CROPFIELD(tree1word, u16),
    CROPFIELD(tree2word, u16), CROPFIELD(tree3word, u16),
};
// clang-format on
#undef CROPFIELD

constexpr size_t cropfield_size(fieldkind k) { return k == fieldkind::s16 || k == fieldkind::u16 ? 2 : 1; }

// The table covers every byte between the name and pad0, each once.
constexpr bool cropfields_cover_record() {
    size_t at = sizeof(crop::cropname);
    for (const cropfield& f : CROP_FIELDS) {
        if (f.offset != at)
            return false;
        at += cropfield_size(f.kind);
    }
    return at == offsetof(crop, pad0);
}
static_assert(cropfields_cover_record());

// Null when no field has that name.
const cropfield* find_cropfield(std::string_view name);
long cropfield_get(const crop& c, const cropfield& f);
// The value must lie in the field's range.
void cropfield_set(crop& c, const cropfield& f, long value);
void cropfield_range(fieldkind k, long& lo, long& hi);

// The two texts in worktextdata: grids of character cells, no line ends.
struct croptext {
    const char* name;
    uint16_t at;  // first cell
    int columns, lines;
};
inline constexpr croptext CROP_TEXTS[] = {{"buy", 0, 16, 8}, {"bureau", 128, 32, 8}};
// Two bytes after the texts that the editor neither shows nor edits, but
// reads and writes with the file.
constexpr uint16_t UNSHOWN_TEXT_AT = 384, UNSHOWN_TEXT_BYTES = 2;

// A cell shows its character only from '!' to 'z'; anything else is blank.
constexpr bool text_cell_shown(uint8_t c) { return c >= 0x21 && c <= 0x7A; }
// The characters a crop name is given in: space to '}' (the font's range),
// but no '@', which ends the name on screen.
constexpr bool cropname_char_ok(char c) { return c >= 32 && c <= 125 && c != '@'; }

// The crop name as the screen shows it: the field up to its first NUL (all
// 16 bytes when there is none), and of that what comes before an at sign.
inline std::string_view shown_cropname(const crop& c) {
    std::string_view name(c.cropname, sizeof c.cropname);
    name = name.substr(0, name.find('\0'));
    return name.substr(0, name.find('@'));
}
