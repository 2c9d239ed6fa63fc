// Units, the output layer, the stopwatch, the text style refresh, and the search conditions
// saved and restored around an operation.
#include <windows.h>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/attributes/dim_units.h"
#include "dimension/dim_test_support.h"
#include "dimension/rebuild/dim_rebuild_state.h"
#include "dimension/search/dim_search_conditions.h"
#include "host/host_search.h"
#include "hostsim/sim_search.h"

namespace {

using namespace dim_set;

// Each test puts values into the host's state or attribute blocks, calls the function and checks
// its result or the changed block. A length conversion takes its unit from the attribute file and
// turns to the host's default when that code is negative. The output layer has several sources,
// and a rebuilt record goes before the batch layer. Saving and restoring the search conditions
// form a pair around an operation and must leave no memory behind.
class DimUnits : public DimTest {};

TEST_F(DimUnits, LengthsInEachUnit) {
    // Each entry is one unit expressed in millimetres, with the unit code as index: code 4 is the
    // inch, so 25.4 converts to 1.
    const double factors[] = {1, 10, 1000, 1000000, 25.4, 304.8, 914.4, 1609340};
    for (int32_t unit = 0; unit < 8; ++unit) {
        EXPECT_EQ(DimLengthToUnitCode(unit, factors[unit]), 1) << unit;
    }
    // Codes outside 0 to 7 return the length unchanged.
    EXPECT_EQ(DimLengthToUnitCode(8, 5), 5);
    EXPECT_EQ(DimLengthToUnitCode(-1, 5), 5);
    DimSetUnitCode(0, 4);  // the attribute file's length unit: inch
    EXPECT_DOUBLE_EQ(DimLengthToUnit(50.8), 2);
    EXPECT_DOUBLE_EQ(DimLengthFromUnit(2), 50.8);
    DimSetUnitCode(0, -1);  // negative: the host's default length unit
    // Unit code 2 divides by 1000, so 1500 becomes 1.5.
    host->Command().lengthUnit = 2;
    EXPECT_DOUBLE_EQ(DimLengthToUnit(1500), 1.5);
}

TEST_F(DimUnits, ArcLengthAngleGuardsAZeroRadius) {
    const GeoPoint centre{0, 0};
    // The angle is arc length over radius in radians: 3 / 2 = 1.5, and 2 / 4 = 0.5 in the next
    // line. A zero radius gives 0 and no division.
    EXPECT_DOUBLE_EQ(DimArcLengthToAngle(7, 2, &centre, 3), 1.5);
    EXPECT_DOUBLE_EQ(DimArcLengthAngle(nullptr, 4, &centre, 2), 0.5);
    EXPECT_EQ(DimArcLengthToAngle(0, 0, &centre, 3), 0);
    EXPECT_EQ(DimArcLengthAngle(nullptr, 0, &centre, 3), 0);
}

TEST_F(DimUnits, OutputLayerFromTheFixedLayerBitsBatchAndRebuild) {
    Drawing().layers->currentLayer = 0x35;
    // A layer code holds the group in its high four bits and the layer in its low four. With 0x35
    // current and 0x72 fixed, fixing only the group gives 0x75 and fixing only the layer gives
    // 0x32.
    Set<uint16_t>(HostBlock228(), kFixedLayer, 0x72);
    const struct {
        uint16_t flags;
        uint16_t layer;
    } cases[] = {
        {kFlagFixedGroup | kFlagFixedLayer, 0x72}, {kFlagFixedGroup, 0x75}, {kFlagFixedLayer, 0x32}, {0, 0x35}};
    for (const auto& c : cases) {
        Set<uint16_t>(HostBlock228(), kFlagWord, c.flags);
        EXPECT_EQ(DimGetOutputLayer(), c.layer) << c.flags;
    }
    DimBeginBatchMode();
    // Group 4 and layer 9 combine to 4 * 16 + 9 = 0x49, which replaces the current layer 0x35.
    DimSetBatchLayer(4, 9);
    EXPECT_EQ(DimGetOutputLayer(), 0x49);
    DimSetRebuildMode(1);
    DimAttributeHead head;
    uint8_t record[kHostEntityRecordBytes] = {};
    host_record::Set<uint16_t>(record, host_record::kType, host_record::kLine);
    host_record::Set<uint16_t>(record, host_record::kLayer, 0x2C);
    DimSetRecordAttributes(NewEntity(record), &head);
    EXPECT_EQ(DimGetOutputLayer(), 0x2C);  // rebuild mode takes the record's layer before the batch's
}

TEST_F(DimUnits, StopwatchCountsSecondsOfTheClock) {
    // With the manual clock the elapsed times are exact and the test does not wait.
    Win32UseManualClock();
    // Argument 0 starts the watch. The later calls with 1 and 7 only read it, so the second
    // reading is the total of 2500 and 500 milliseconds.
    EXPECT_EQ(DimStopwatch(0), 0);
    Win32AdvanceClock(2500);
    EXPECT_EQ(DimStopwatch(1), 2.5);
    Win32AdvanceClock(500);
    EXPECT_EQ(DimStopwatch(7), 3.0);
    Win32UseRealClock();
}

TEST_F(DimUnits, TextStyleRefreshCopiesTheStyleOfTheSet) {
    host.Trace().Clear();
    // Argument 3 is handed straight back with no message to the host; 10 makes the refresh happen.
    EXPECT_EQ(DimRefreshTextStyle(3), 3);
    EXPECT_TRUE(host.Trace().Messages().empty());

    HostTextStyleEntry style{};
    style.colour = 6;
    style.height = 3.5;
    style.widthFactor = 0.8;
    style.spacing = 0.25;
    std::strcpy(style.fontName, "Mincho");
    // The blank entry at index 0 makes the test fail if the style index of the set is ignored.
    Settings().textStyles = {HostTextStyleEntry{}, style};
    Set<uint16_t>(HostBlock144(), kTextStyle, 1);
    EXPECT_EQ(DimRefreshTextStyle(10), 1);
    EXPECT_EQ(Get<uint16_t>(HostBlock144(), kTextColour), 6);
    EXPECT_EQ(Get<double>(HostBlock144(), kTextHeight), 3.5);
    EXPECT_EQ(Get<double>(HostBlock144(), kTextWidthFactor), 0.8);
    EXPECT_EQ(Get<double>(HostBlock144(), kTextSpacing), 0.25);
    EXPECT_STREQ(reinterpret_cast<const char*>(HostBlock144() + kTextFont), "Mincho");
}

TEST_F(DimUnits, SearchConditionsComeBackAfterAnOperation) {
    // Compared again at the end: the restore has to free whatever blocks the save took from the
    // host.
    const size_t blocksBefore = host->Memory().LiveCount();
    HostSetConditionItem3(4, 0xBB);
    HostSelectConditionSet(9);
    DimSaveSearchConditions();
    // Saving itself changes the selection from 9 to 4, so the restore must bring back the 9 as
    // well as the items.
    EXPECT_EQ(host->State().search.selected, 4);
    // The operation's own filters.
    HostSetConditionItem3(4, 0x10);
    HostSetConditionItem3(6, 0x1);
    const uint16_t codes[] = {101, 105};
    HostSetConditionCodeList(6, 2, codes);
    DimRestoreSearchConditions();
    const auto& search = host->State().search;
    EXPECT_EQ(search.selected, 9);
    EXPECT_EQ(search.items.at(4).at(3), 0xBB);
    // Set 9 was selected but never given an item, and restoring must not create one for it.
    EXPECT_EQ(search.items.count(9), 0u);
    // Starting at -1 shows that the 0 was really read from the set.
    int16_t count = -1;
    std::memcpy(&count, search.sets.at(6).data() + hostsim::search_items::kCodeCount, sizeof count);
    EXPECT_EQ(count, 0);  // set 6's code list is empty again
    EXPECT_EQ(host->Memory().LiveCount(), blocksBefore);
}

}  // namespace
