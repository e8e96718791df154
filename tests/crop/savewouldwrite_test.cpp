// What Save would write, for the window title, the undo snapshot and the
// kept changes: the bars and toggles carried into a copy of the record,
// never into the editor's own, which keeps the values it was read with
// until a save.
#include <gtest/gtest.h>

#include <cstring>

#include "crop/cropfile.h"
#include "crop/hotboxes.h"
#include "crop/ondisk.h"
#include "cropdata/hotboxvalues.h"
#include "state/editorcrop.h"

namespace {

TEST(WhatSaveWouldWrite, CarriesTheBarsIntoACopyAndLeavesTheRecordAsRead) {
    std::memset(&editorcrop, 0, sizeof editorcrop);
    workcropdata.pest_resistance = 10;
    workcropdata.degree_days = 300;  // out of its bar's range: kept while the bar is not moved
    workcropdata.replant_status = 0x01;
    derive_hotbox_values(workcropdata);
    uint8_t asread[CROPFILE_SIZE];
    crop_to_file(editorcrop, asread);
    ondisk_saved(asread);
    EXPECT_FALSE(crop_differs_from_disk());

    hboxlist[14].bgvalue = uint16_t(99 * bar_divisor(14));  // a drag of the pest bar to 99
    hboxlist[34].bgvalue = 1;                               // toggle 34 on: bit 0 of replant_status clear
    const crop before = workcropdata;

    const crop_definition would = what_save_would_write();
    EXPECT_EQ(would.record.pest_resistance, 99);
    EXPECT_EQ(would.record.replant_status, 0x00);
    EXPECT_EQ(would.record.degree_days, 300);
    EXPECT_TRUE(crop_differs_from_disk());
    EXPECT_EQ(std::memcmp(&workcropdata, &before, sizeof before), 0) << "the record itself changed before a save";

    // Moving the bar back makes the crop the file's again.
    hboxlist[14].bgvalue = uint16_t(10 * bar_divisor(14));
    hboxlist[34].bgvalue = 0;
    EXPECT_FALSE(crop_differs_from_disk());
    EXPECT_EQ(std::memcmp(&workcropdata, &before, sizeof before), 0);
}

}  // namespace
