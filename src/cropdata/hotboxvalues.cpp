// The values the bars and toggles show, derived from the crop record, and
// the way edited values go back into the record before a save.
//
// Everything is 16-bit unsigned as in the file's own program: products and
// the water sum keep their low 16 bits, quotients are truncated.
#include <cstddef>

#include "cropdata/hotboxvalues.h"

#include "cropdata/controllabels.h"

namespace {

uint16_t mul16(uint16_t a, uint16_t b) { return uint16_t(uint32_t(a) * b); }

// The bars that show one field: the field as the multiplication sees it
// (signed 8-bit sign-extended), and how a new shown value is stored.
struct singlefieldbar {
    int16_t box;
    size_t offset;  // of the field in the record
    uint16_t (*get)(const crop&);
    void (*set)(crop&, uint16_t);
};

// clang-format off
#define U8BAR(box, field) \
    {box, offsetof(crop, field), [](const crop& c) -> uint16_t { return c.field; }, \
     [](crop& c, uint16_t v) { c.field = uint8_t(v); }}
#define U16BAR(box, field) \
    {box, offsetof(crop, field), [](const crop& c) -> uint16_t { return c.field; }, \
     [](crop& c, uint16_t v) { c.field = v; }}
// clang-format on

const singlefieldbar singlebars[] = {
    U8BAR(14, pest_resistance),
    U8BAR(15, weed_resistance),
    U8BAR(16, disease_resistance),
    U8BAR(17, toxin_resistance),
    U16BAR(19, degree_days),
    U16BAR(20, chill_hours),
    {22, offsetof(crop, stage_loop), [](const crop& c) { return uint16_t(int16_t(c.stage_loop)); },
     [](crop& c, uint16_t v) { c.stage_loop = int8_t(v); }},
    U8BAR(23, fruitingweek),
    U8BAR(24, stg_remove_k),
    U8BAR(25, growth_weeks),
};

#undef U8BAR
#undef U16BAR

constexpr int16_t MARKETBAR = 18;
constexpr int16_t WATERBAR = 21;

uint16_t divisorof(int16_t box) {
    uint16_t d = bar_divisor(box);
    return d ? d : 1;
}

uint16_t watermean(const crop& c) { return uint16_t(c.minwater + c.maxwater) / 2; }

uint16_t derive_market(const crop& c) {
    return mul16(mul16(c.market_value / 10, bar_divisor(MARKETBAR)), c.harvest_yield_peracre);
}

uint16_t derive_water(const crop& c) { return mul16(watermean(c), bar_divisor(WATERBAR)); }

// changed[market-bar-readback]: what the bar showed reads back the same
// Keeps the yield and sets the price when it can, else keeps the price and
// sets the yield, else a price of 10 (one unit) and the whole product as yield.
void carry_market(crop& c, uint16_t product) {
    uint16_t yield = c.harvest_yield_peracre;
    if (yield != 0 && product % yield == 0 && uint32_t(product / yield) * 10 <= 0xFFFF) {
        c.market_value = uint16_t(product / yield * 10);
        return;
    }
    uint16_t price = c.market_value / 10;
    if (price != 0 && product % price == 0) {
        c.harvest_yield_peracre = product / price;
        return;
    }
    c.market_value = 10;
    c.harvest_yield_peracre = product;
}

// changed[water-bar-readback]: what the bar showed reads back the same
// Moves both amounts by the same step so the spread the designer chose
// stays. Where a field or the sum would leave 16 bits (the reader's sum
// wraps), both take the mean instead.
void carry_water(crop& c, uint16_t mean) {
    int32_t step = int32_t(mean) - int32_t(watermean(c));
    int32_t newmin = int32_t(c.minwater) + step;
    int32_t newmax = int32_t(c.maxwater) + step;
    if (newmin >= 0 && newmax >= 0 && newmin + newmax <= 0xFFFF && (newmin + newmax) / 2 == mean) {
        c.minwater = uint16_t(newmin);
        c.maxwater = uint16_t(newmax);
    } else {
        c.minwater = mean;
        c.maxwater = mean;
    }
}

}  // namespace

// clang-format off
const statusbit statusbits[NUM_STATUSBITS] = {
    {"replant", 34, &crop::replant_status, 0x01, true},
    {"tree", 35, &crop::replant_status, 0x04, false},
    {"manual_harvest", 36, &crop::harvest_method, 0x01, false},
    {"crop_circle", 37, &crop::replant_status, 0x02, false},
    {"illegal", 38, &crop::special_status, 0x20, false},
};
// clang-format on

bool statusbit_on(const crop& c, const statusbit& t) { return ((c.*t.field & t.mask) != 0) != t.inverted; }

void statusbit_set(crop& c, const statusbit& t, bool on) {
    if (on != t.inverted)
        c.*t.field = uint8_t(c.*t.field | t.mask);
    else
        c.*t.field = uint8_t(c.*t.field & ~t.mask);
}

int16_t bar_of_field(size_t offset) {
    if (offset == offsetof(crop, market_value) || offset == offsetof(crop, harvest_yield_peracre))
        return MARKETBAR;
    if (offset == offsetof(crop, minwater) || offset == offsetof(crop, maxwater))
        return WATERBAR;
    for (const auto& b : singlebars)
        if (b.offset == offset)
            return b.box;
    return -1;
}

uint16_t bar_shown(const crop& c, int16_t box) { return uint16_t(derived_bgvalue(c, box) / divisorof(box)); }

uint16_t derived_bgvalue(const crop& c, int16_t box) {
    if (box == MARKETBAR)
        return derive_market(c);
    if (box == WATERBAR)
        return derive_water(c);
    for (const auto& b : singlebars)
        if (b.box == box)
            return mul16(b.get(c), bar_divisor(box));
    for (const auto& t : statusbits)
        if (t.box == box)
            return statusbit_on(c, t);
    return 0;
}

void carry_back_bgvalue(crop& c, int16_t box, uint16_t value) {
    if (value == derived_bgvalue(c, box))
        return;  // not edited: fields stay as read
    for (const auto& t : statusbits)
        if (t.box == box) {
            statusbit_set(c, t, value != 0);
            return;
        }
    uint16_t shown = value / divisorof(box);
    if (box == MARKETBAR) {
        carry_market(c, shown);
    } else if (box == WATERBAR) {
        carry_water(c, shown);
    } else {
        for (const auto& b : singlebars)
            if (b.box == box)
                b.set(c, shown);
    }
}

std::string control_key(int16_t box) {
    std::string key;
    for (const char* c = control_label(box); c != nullptr && *c != '\0'; ++c) {
        if (*c >= 'A' && *c <= 'Z')
            key += char(*c - 'A' + 'a');
        else if ((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9'))
            key += *c;
        else if (!key.empty() && key.back() != '_')
            key += '_';
    }
    return key;
}

int16_t bar_of_key(std::string_view key) {
    for (int16_t box : BAR_BOXES)
        if (key == control_key(box))
            return box;
    return -1;
}
