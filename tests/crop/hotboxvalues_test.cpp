// The values the bars and toggles take from a record, and how edited values
// go back into it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "crop/cropfile.h"
#include "crop/hotboxes.h"
#include "cropdata/hotboxvalues.h"

namespace {

struct derivedcase {
    const char* what;
    std::function<void(crop&)> set;
    int16_t box;
    uint16_t expected;
};

TEST(DerivedValues, EachBarScalesItsFieldsIn16Bits) {
    // clang-format off
    const derivedcase cases[] = {
        {"pest 200", [](crop& c) { c.pest_resistance = 200; }, 14, 200 * 256},
        {"weed 201 between steps", [](crop& c) { c.weed_resistance = 201; }, 15, 201 * 256},
        {"disease 255", [](crop& c) { c.disease_resistance = 255; }, 16, 255 * 256},
        {"toxin 1", [](crop& c) { c.toxin_resistance = 1; }, 17, 256},
        {"market 125 yield 40", [](crop& c) { c.market_value = 125; c.harvest_yield_peracre = 40; },
         18, 480},
        {"market 9 is price 0", [](crop& c) { c.market_value = 9; c.harvest_yield_peracre = 40; },
         18, 0},
        {"market product wraps",
         [](crop& c) { c.market_value = 65535; c.harvest_yield_peracre = 65535; }, 18,
         uint16_t(6553u * 65535u)},
        {"degree_days 300 wraps", [](crop& c) { c.degree_days = 300; }, 19, 44 * 256},
        {"chill_hours 255", [](crop& c) { c.chill_hours = 255; }, 20, 255 * 256},
        {"water 3 and 6", [](crop& c) { c.minwater = 3; c.maxwater = 6; }, 21, 8192},
        {"water sum wraps", [](crop& c) { c.minwater = 65535; c.maxwater = 3; }, 21, 2048},
        {"stage_loop -1 sign-extends", [](crop& c) { c.stage_loop = -1; }, 22, 7 * 8192},
        {"stage_loop 8 wraps to 0", [](crop& c) { c.stage_loop = 8; }, 22, 0},
        {"fruitingweek 47", [](crop& c) { c.fruitingweek = 47; }, 23, 47 * 1366},
        {"fruitingweek 48 wraps", [](crop& c) { c.fruitingweek = 48; }, 23, uint16_t(48 * 1366)},
        {"stg_remove_k 7", [](crop& c) { c.stg_remove_k = 7; }, 24, 7 * 256},
        {"growth_weeks 30", [](crop& c) { c.growth_weeks = 30; }, 25, 30 * 1366},
    };
    // clang-format on
    for (const auto& tc : cases) {
        crop c{};
        tc.set(c);
        derive_hotbox_values(c);
        EXPECT_EQ(hboxlist[tc.box].bgvalue, tc.expected) << tc.what;
        for (int16_t other : BAR_BOXES) {
            if (other != tc.box) {
                EXPECT_EQ(hboxlist[other].bgvalue, 0) << tc.what << ": box " << other;
            }
        }
    }
}

TEST(DerivedValues, TogglesMirrorTheirBitsWithReplantInverted) {
    struct togglecase {
        uint8_t replant, harvest, special;
        uint16_t t34, t35, t36, t37, t38;
    };
    // clang-format off
    const togglecase cases[] = {
        {0x00, 0x00, 0x00, 1, 0, 0, 0, 0},
        {0x01, 0x00, 0x00, 0, 0, 0, 0, 0},
        {0x04, 0x00, 0x00, 1, 1, 0, 0, 0},
        {0x02, 0x01, 0x20, 1, 0, 1, 1, 1},
        {0xFF, 0xFE, 0xDF, 0, 1, 0, 1, 0},
        {0xF8, 0xFF, 0xFF, 1, 0, 1, 0, 1},
    };
    // clang-format on
    for (const auto& tc : cases) {
        crop c{};
        c.replant_status = tc.replant;
        c.harvest_method = tc.harvest;
        c.special_status = tc.special;
        derive_hotbox_values(c);
        SCOPED_TRACE(testing::Message() << "replant " << int(tc.replant) << " harvest " << int(tc.harvest)
                                        << " special " << int(tc.special));
        EXPECT_EQ(hboxlist[34].bgvalue, tc.t34);
        EXPECT_EQ(hboxlist[35].bgvalue, tc.t35);
        EXPECT_EQ(hboxlist[36].bgvalue, tc.t36);
        EXPECT_EQ(hboxlist[37].bgvalue, tc.t37);
        EXPECT_EQ(hboxlist[38].bgvalue, tc.t38);
    }
}

// ---- carrying values back ----

crop zeros() { return crop{}; }

crop typical() {
    crop c{};
    std::memcpy(c.cropname, "Wheat", 5);
    c.type = 3;
    c.stage_loop = 2;
    c.chill_hours = 30;
    c.degree_days = 200;
    c.harvest_yield_peracre = 40;
    c.market_value = 125;
    c.minwater = 3;
    c.maxwater = 6;
    c.stg_remove_k = 10;
    c.growth_weeks = 30;
    c.harvest_method = 0x81;
    c.pest_resistance = 120;
    c.weed_resistance = 80;
    c.disease_resistance = 201;
    c.toxin_resistance = 3;
    c.replant_status = 0x0A;
    c.special_status = 0x41;
    c.fruitingweek = 20;
    c.reserved25 = 0x5A;
    c.reserved81 = 0xA5;
    for (int i = 0; i < 38; ++i)
        c.pad0[i] = uint8_t(i * 7 + 1);
    return c;
}

// Fields whose bars show them wrapped or cut: the save must not "repair"
// them unless the user moved that bar.
crop outofrange() {
    crop c = typical();
    c.degree_days = 300;
    c.chill_hours = 1000;
    c.stage_loop = -1;
    c.fruitingweek = 200;
    c.growth_weeks = 48;
    c.minwater = 65535;
    c.maxwater = 1;
    c.market_value = 9;
    c.harvest_yield_peracre = 0;
    return c;
}

crop maxvalues() {
    crop c;
    std::memset(&c, 0xFF, sizeof c);
    return c;
}

crop oddwater() {
    crop c = typical();
    c.minwater = 2;
    c.maxwater = 7;  // spread 5, mean 4.5 shown as 4
    c.market_value = 7;
    c.harvest_yield_peracre = 65535;
    return c;
}

// Price 1 a unit, yield 1: a dragged product only fits as a yield.
crop cheap() {
    crop c = typical();
    c.market_value = 10;
    c.harvest_yield_peracre = 1;
    return c;
}

struct startrecord {
    const char* name;
    crop c;
};

std::vector<startrecord> startrecords() {
    return {{"zeros", zeros()},          {"typical", typical()},        {"out of range", outofrange()},
            {"max values", maxvalues()}, {"odd water sum", oddwater()}, {"cheap", cheap()}};
}

// Every value a drag can give a bar.
std::vector<uint16_t> dragvalues() {
    std::vector<uint16_t> v;
    for (uint32_t p = 0; p < 64; ++p)
        v.push_back(uint16_t(p * 1024));
    v.push_back(65535);
    return v;
}

// The record bytes each bar writes.
struct fieldspan {
    size_t offset, size;
};
std::vector<fieldspan> barfields(int16_t box) {
    switch (box) {
    case 14: return {{offsetof(crop, pest_resistance), 1}};
    case 15: return {{offsetof(crop, weed_resistance), 1}};
    case 16: return {{offsetof(crop, disease_resistance), 1}};
    case 17: return {{offsetof(crop, toxin_resistance), 1}};
    case 18: return {{offsetof(crop, harvest_yield_peracre), 4}};
    case 19: return {{offsetof(crop, degree_days), 2}};
    case 20: return {{offsetof(crop, chill_hours), 2}};
    case 21: return {{offsetof(crop, minwater), 4}};
    case 22: return {{offsetof(crop, stage_loop), 1}};
    case 23: return {{offsetof(crop, fruitingweek), 1}};
    case 24: return {{offsetof(crop, stg_remove_k), 1}};
    case 25: return {{offsetof(crop, growth_weeks), 1}};
    }
    return {};
}

bool inspans(size_t offset, const std::vector<fieldspan>& spans) {
    for (const auto& s : spans)
        if (offset >= s.offset && offset < s.offset + s.size)
            return true;
    return false;
}

uint16_t shown(int16_t box) { return hboxlist[box].bgvalue / hboxlist[box].divisor; }

TEST(CarryBack, AnUneditedCropWritesBackTheRecordItWasReadWith) {
    for (const auto& start : startrecords()) {
        crop c = start.c;
        derive_hotbox_values(c);
        carry_back_hotbox_values(c);
        EXPECT_EQ(std::memcmp(&c, &start.c, sizeof c), 0) << start.name;
    }
}

// Exhaustive: every start record, every bar, every value a drag can give.
// Reading the carried-back record shows the dragged number again, and no
// byte outside the dragged bar's fields changes.
TEST(CarryBack, EveryDragValueOnEveryBarReadsBackAsShown) {
    for (const auto& start : startrecords()) {
        for (int16_t box : BAR_BOXES) {
            std::vector<fieldspan> own = barfields(box);
            for (uint16_t value : dragvalues()) {
                crop c = start.c;
                derive_hotbox_values(c);
                hboxlist[box].bgvalue = value;
                uint16_t want = shown(box);
                carry_back_hotbox_values(c);

                derive_hotbox_values(c);
                ASSERT_EQ(shown(box), want) << start.name << ": box " << box << " dragged to " << value;
                const uint8_t* before = reinterpret_cast<const uint8_t*>(&start.c);
                const uint8_t* after = reinterpret_cast<const uint8_t*>(&c);
                for (size_t i = 0; i < sizeof c; ++i) {
                    if (!inspans(i, own)) {
                        ASSERT_EQ(after[i], before[i])
                            << start.name << ": box " << box << " dragged to " << value << ", byte " << i;
                    }
                }
            }
        }
    }
}

// All twelve bars dragged at once, each to a different value.
TEST(CarryBack, AllBarsEditedTogetherReadBackAsShown) {
    const std::vector<uint16_t> values = dragvalues();
    for (const auto& start : startrecords()) {
        for (size_t shift = 0; shift < values.size(); ++shift) {
            crop c = start.c;
            derive_hotbox_values(c);
            uint16_t want[64] = {};
            for (size_t i = 0; i < std::size(BAR_BOXES); ++i) {
                int16_t box = BAR_BOXES[i];
                hboxlist[box].bgvalue = values[(shift + i * 5) % values.size()];
                want[box] = shown(box);
            }
            carry_back_hotbox_values(c);
            derive_hotbox_values(c);
            for (int16_t box : BAR_BOXES)
                ASSERT_EQ(shown(box), want[box]) << start.name << ": box " << box << ", shift " << shift;
        }
    }
}

// The water bar keeps the spread between the two amounts when it can.
TEST(CarryBack, WaterKeepsItsSpreadOrFallsBackToTheMean) {
    struct watercase {
        uint16_t minwater, maxwater, dragged_mean, newmin, newmax;
    };
    const watercase cases[] = {
        {3, 6, 10, 9, 12},  // mean 4 -> 10, both move 6
        {2, 7, 0, 0, 0},    // min would go below 0 and wrap: both the mean
        {20, 30, 31, 26, 36},
        {65535, 1, 5, 5, 5},  // the sum wrapped: moving by a step cannot fix it
        {0, 60, 31, 1, 61},
        // The stored sum 80010 leaves 16 bits: the bar shows its low bits' mean,
        // so a step from the true mean would land on 5 and 15.
        {40000, 40010, 10, 10, 10},
    };
    for (const auto& tc : cases) {
        crop c = typical();
        c.minwater = tc.minwater;
        c.maxwater = tc.maxwater;
        derive_hotbox_values(c);
        hboxlist[21].bgvalue = uint16_t(tc.dragged_mean * 2048);
        carry_back_hotbox_values(c);
        EXPECT_EQ(c.minwater, tc.newmin) << tc.minwater << "/" << tc.maxwater << " -> " << tc.dragged_mean;
        EXPECT_EQ(c.maxwater, tc.newmax) << tc.minwater << "/" << tc.maxwater << " -> " << tc.dragged_mean;
    }
}

// The market bar keeps the yield, else the price, else starts over at price 10.
TEST(CarryBack, MarketKeepsYieldThenPriceThenStartsAtPriceTen) {
    struct marketcase {
        uint16_t market, yield, product, newmarket, newyield;
    };
    const marketcase cases[] = {
        {125, 40, 4096, 10, 4096},   // neither 40 nor price 12 divides 4096
        {125, 64, 4096, 640, 64},    // keeps the yield
        {125, 3, 3072, 10240, 3},    // keeps the yield, price 1024
        {120, 7, 3072, 120, 256},    // 7 does not divide; price 12 does: yield 256
        {50, 7, 1024, 10, 1024},     // neither divides: price 10, yield = product
        {125, 1, 65535, 10, 65535},  // 65535 x 10 does not fit: price 12 does not divide
        {0, 0, 0, 0, 0},             // 0 is what the record gives: unchanged
        {125, 40, 0, 0, 40},
    };
    for (const auto& tc : cases) {
        crop c = typical();
        c.market_value = tc.market;
        c.harvest_yield_peracre = tc.yield;
        derive_hotbox_values(c);
        hboxlist[18].bgvalue = tc.product;
        carry_back_hotbox_values(c);
        EXPECT_EQ(c.market_value, tc.newmarket) << tc.market << " x " << tc.yield << " -> " << tc.product;
        EXPECT_EQ(c.harvest_yield_peracre, tc.newyield) << tc.market << " x " << tc.yield << " -> " << tc.product;
    }
}

// Every toggle writes its own bit, set or cleared, and no other bit.
TEST(CarryBack, TogglesWriteOnlyTheirOwnBit) {
    for (const auto& start : startrecords()) {
        for (int16_t box : TOGGLE_BOXES) {
            crop c = start.c;
            derive_hotbox_values(c);
            uint16_t before = hboxlist[box].bgvalue;
            hboxlist[box].bgvalue ^= 1;
            carry_back_hotbox_values(c);
            derive_hotbox_values(c);
            EXPECT_EQ(hboxlist[box].bgvalue, before ^ 1u) << start.name << ": toggle " << box;
            const uint8_t* a = reinterpret_cast<const uint8_t*>(&start.c);
            const uint8_t* b = reinterpret_cast<const uint8_t*>(&c);
            int changedbits = 0;
            for (size_t i = 0; i < sizeof c; ++i)
                changedbits += __builtin_popcount(a[i] ^ b[i]);
            EXPECT_EQ(changedbits, 1) << start.name << ": toggle " << box;
        }
    }
}

}  // namespace

namespace {

// vornel-crp names the bars and toggles as the screen labels them.
TEST(ControlKeys, BarsAndTogglesAreNamedByTheScreensLabels) {
    const char* const bars[] = {"pest",       "weed",        "disease",           "toxin",
                                "value_acre", "degree_days", "chill_hours",       "water",
                                "stage_loop", "fruit_week",  "potassium_removal", "growth_weeks"};
    for (size_t i = 0; i < std::size(BAR_BOXES); ++i) {
        EXPECT_EQ(control_key(BAR_BOXES[i]), bars[i]);
        EXPECT_EQ(bar_of_key(bars[i]), BAR_BOXES[i]);
    }
    for (const statusbit& t : statusbits)
        EXPECT_EQ(control_key(t.box), t.name);
    EXPECT_EQ(bar_of_key("replant"), -1);
    EXPECT_EQ(bar_of_key("pest_resistance"), -1) << "a field's name, not a label";
    EXPECT_EQ(control_key(1), "") << "Exit has no label of its own";
}

}  // namespace
