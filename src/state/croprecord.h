// The crop record, 128 bytes as the file holds it.
#pragma once
#include <cstddef>
#include <cstdint>

// 128 bytes, identical in memory and in the file (little-endian).
struct crop {
    char cropname[16];
    int16_t type;
    int8_t stage_loop;
    int8_t unit_harvest;
    int8_t tilesperunit;
    int8_t unittype;
    int8_t growthstage;
    int8_t sensitivity;
    int8_t dormant_tile_stage;
    uint8_t reserved25;
    uint16_t tilestart;
    uint16_t chill_hours;
    uint16_t degree_days;
    uint16_t harvest_yield_peracre;
    uint16_t market_value;
    uint8_t storage_tempmin;
    uint8_t storage_tempmax;
    uint16_t seed_price;
    uint16_t minwater;
    uint16_t maxwater;
    uint8_t minN, maxN, minP, maxP, minK, maxK;
    uint8_t stg_remove_n, stg_remove_p, stg_remove_k;
    uint8_t nitrogen, phosphorus, potassium;
    uint8_t growth_weeks;
    uint8_t harvest_method;
    uint8_t pest_resistance;
    uint8_t weed_resistance;
    uint8_t disease_resistance;
    uint8_t toxin_resistance;
    uint8_t replant_status;
    uint8_t special_status;
    uint16_t soilh2operweek;
    uint8_t numgrowtiles;
    uint8_t basetemperature;
    uint16_t manual_harvest_price;
    uint8_t market_flood, market_drought, market_other;
    uint8_t bgradedivisor, cgradedivisor, dgradedivisor;
    uint8_t fruitingweek;
    uint8_t tree0byte, tree1byte, tree2byte, tree3byte;
    uint8_t reserved81;
    uint16_t tree0word, tree1word, tree2word, tree3word;
    uint8_t pad0[38];
};

static_assert(sizeof(crop) == 128);
static_assert(offsetof(crop, type) == 16);
static_assert(offsetof(crop, stage_loop) == 18);
static_assert(offsetof(crop, unit_harvest) == 19);
static_assert(offsetof(crop, tilesperunit) == 20);
static_assert(offsetof(crop, unittype) == 21);
static_assert(offsetof(crop, growthstage) == 22);
static_assert(offsetof(crop, sensitivity) == 23);
static_assert(offsetof(crop, dormant_tile_stage) == 24);
static_assert(offsetof(crop, reserved25) == 25);
static_assert(offsetof(crop, tilestart) == 26);
static_assert(offsetof(crop, chill_hours) == 28);
static_assert(offsetof(crop, degree_days) == 30);
static_assert(offsetof(crop, harvest_yield_peracre) == 32);
static_assert(offsetof(crop, market_value) == 34);
static_assert(offsetof(crop, storage_tempmin) == 36);
static_assert(offsetof(crop, storage_tempmax) == 37);
static_assert(offsetof(crop, seed_price) == 38);
static_assert(offsetof(crop, minwater) == 40);
static_assert(offsetof(crop, maxwater) == 42);
static_assert(offsetof(crop, minN) == 44);
static_assert(offsetof(crop, maxK) == 49);
static_assert(offsetof(crop, stg_remove_n) == 50);
static_assert(offsetof(crop, stg_remove_k) == 52);
static_assert(offsetof(crop, nitrogen) == 53);
static_assert(offsetof(crop, potassium) == 55);
static_assert(offsetof(crop, growth_weeks) == 56);
static_assert(offsetof(crop, harvest_method) == 57);
static_assert(offsetof(crop, pest_resistance) == 58);
static_assert(offsetof(crop, weed_resistance) == 59);
static_assert(offsetof(crop, disease_resistance) == 60);
static_assert(offsetof(crop, toxin_resistance) == 61);
static_assert(offsetof(crop, replant_status) == 62);
static_assert(offsetof(crop, special_status) == 63);
static_assert(offsetof(crop, soilh2operweek) == 64);
static_assert(offsetof(crop, numgrowtiles) == 66);
static_assert(offsetof(crop, basetemperature) == 67);
static_assert(offsetof(crop, manual_harvest_price) == 68);
static_assert(offsetof(crop, market_flood) == 70);
static_assert(offsetof(crop, market_drought) == 71);
static_assert(offsetof(crop, market_other) == 72);
static_assert(offsetof(crop, bgradedivisor) == 73);
static_assert(offsetof(crop, cgradedivisor) == 74);
static_assert(offsetof(crop, dgradedivisor) == 75);
static_assert(offsetof(crop, fruitingweek) == 76);
static_assert(offsetof(crop, tree0byte) == 77);
static_assert(offsetof(crop, tree3byte) == 80);
static_assert(offsetof(crop, reserved81) == 81);
static_assert(offsetof(crop, tree0word) == 82);
static_assert(offsetof(crop, tree1word) == 84);
static_assert(offsetof(crop, tree2word) == 86);
static_assert(offsetof(crop, tree3word) == 88);
static_assert(offsetof(crop, pad0) == 90);

constexpr int NUM_CROPPICS = 15;  // eight growth phases, big, four fields, harvest, seed

constexpr int CROPFILE_SIZE = 5890;

constexpr int WORKFILENAME_MAX = 255;  // longest crop file path the editor keeps
