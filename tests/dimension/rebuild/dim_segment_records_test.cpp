// Segment records and rebuild state: the terminator maps, direction codes, the text block of a
// text element (its own characters, the vertical face, the spacing rules), the creator text
// block, the 112-byte image of a text block and the rebuild-mode bracket around the host's search
// conditions and size mode.
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "dimension/dim_test_support.h"
#include "dimension/rebuild/dim_rebuild_state.h"
#include "dimension/rebuild/dim_text_block.h"
#include "dimension/search/dim_search_conditions.h"
#include "host/host_end_symbol.h"
#include "host/host_entity_ops.h"
#include "host/host_messages.h"
#include "host/host_search.h"

namespace {

using namespace host_record;

// Checks the helpers under the breaks and rebuilds one at a time, without making a whole
// dimension. The code maps and direction codes need no entities, while the later tests write
// entity records into a test host and look at what is read from them. Many helpers also leave a
// current value behind, such as a direction slot, text, attributes or saved search conditions, so
// a test often calls the setter first and then the getters. Reused or prefilled output blocks show
// that a helper really writes its empty values.
TEST(DimTerminatorCodes, MapsBothWays) {
    // Host codes outside 2 to 12 fall back to 9, as 0, 13 and -1 do here. The codes 7 and 8 share
    // the neutral code 5.
    const int32_t toNeutral[][2] = {{0, 9}, {1, 9}, {2, 7},  {3, 1},   {4, 2},   {5, 3},  {6, 4}, {7, 5},
                                    {8, 5}, {9, 6}, {10, 8}, {11, 10}, {12, 11}, {13, 9}, {-1, 9}};
    for (const auto& c : toNeutral) EXPECT_EQ(DimTerminatorToNeutral(c[0]), c[1]) << c[0];
    // Only 1 to 11 are translated; 0, 12 and -3 come back unchanged.
    const int32_t fromNeutral[][2] = {{1, 3},  {2, 4}, {3, 5},   {4, 6},   {5, 8}, {6, 9},   {7, 2},
                                      {8, 10}, {9, 1}, {10, 11}, {11, 12}, {0, 0}, {12, 12}, {-3, -3}};
    for (const auto& c : fromNeutral) EXPECT_EQ(DimTerminatorFromNeutral(c[0]), c[1]) << c[0];
    // Every host code 1 to 12 but 7 survives both maps; 7 comes back as 8.
    for (int32_t host = 1; host <= 12; ++host) {
        // For example 1 goes to 9 and back to 1, while 7 goes to 5 and 5 to 8. Code 0 is left out
        // of the loop because it would come back as 1.
        EXPECT_EQ(DimTerminatorFromNeutral(DimTerminatorToNeutral(host)), host == 7 ? 8 : host) << host;
    }
}

// Slot 1 classifies the opposite vector with the opposite codes, so both slots agree, on the
// bounds 90 and 270 too.
TEST(DimDirectionCode, BothSlotsGiveOneCodeForOneDirection) {
    // Code 1 stands for directions above 90 and up to 270 degrees, code 2 for the others;
    // `leftward` is 1 exactly where slot 0 gives 1.
    struct Case {
        GeoPoint p2;  // p1 is the origin
        uint16_t slot0;
        uint16_t slot1;
        int32_t leftward;
    };
    const Case cases[] = {
        {{-1, 0}, 1, 1, 1},  // 180
        {{0, 1}, 2, 2, 0},   // 90: not in (90, 270]
        {{0, -1}, 1, 1, 1},  // 270
        {{1, 0}, 2, 2, 0},   // 0
        {{-1, 1}, 1, 1, 1},  // 135
        {{1, -1}, 2, 2, 0},  // 315
        {{0, 0}, 2, 1, 0},   // no direction: taken as 90 in both slots
    };
    for (const Case& c : cases) {
        // The last argument picks the slot: 0 stores into slot 0, the 5 on the next call into slot
        // 1.
        EXPECT_EQ(DimStoreDirectionCode({0, 0}, c.p2, nullptr, 0, 0), c.slot0) << c.p2.x << "," << c.p2.y;
        EXPECT_EQ(DimStoreDirectionCode({0, 0}, c.p2, nullptr, 0, 5), c.slot1) << c.p2.x << "," << c.p2.y;
        // Read only after both stores, so a store into slot 1 that touched slot 0 would show. The
        // case without direction makes this plain, with 2 in one slot and 1 in the other.
        EXPECT_EQ(DimGetDirectionCode(0), c.slot0);
        EXPECT_EQ(DimGetDirectionCode(1), c.slot1);
        EXPECT_EQ(DimIsLeftward({0, 0}, c.p2), c.leftward);
    }
}

class DimRecords : public DimTest {
protected:
    // Adds a text of height 10 at (100, 50) with an upright base line. Spacing and flags are left
    // to the caller because the block treats them by rules of their own.
    uint64_t NewText(const char* text, double spacing, uint16_t flags = 0) {
        uint8_t record[kHostEntityRecordBytes] = {};
        Set<uint16_t>(record, kType, kText);
        Set<uint16_t>(record, kKind, 111);
        Set<uint16_t>(record, kLayer, 0x23);
        record[kAlignment] = 5;
        SetPoint(record, kOffsetX, {2, 0});
        SetPoint(record, kBaseCos, {0, 1});  // 90 degrees
        Set<double>(record, kHeight, 10);
        Set<double>(record, kWidthFactor, 1);
        Set<double>(record, kSpacing, spacing);
        // Seven bytes are the six letters and the closing zero.
        std::memcpy(record + kFontName, "Gothic", 7);
        Set<uint16_t>(record, kTextFlags, flags);
        SetPoint(record, kOrigin, {100, 50});
        // The count is in bytes, so a double-byte character would count as two.
        Set<uint16_t>(record, kCharCount, static_cast<uint16_t>(std::strlen(text)));
        SetText(record, text);
        return HostAddEntity(record);
    }
};

TEST_F(DimRecords, TextBlockOwnsItsCharactersAfterTheTextIsDeleted) {
    Drawing().settings.scale = 0.5;
    // Called after the scale is set and before the block is read, so that the block is worked out
    // with 0.5.
    DimRefreshRebuildDrawingScale();
    const uint64_t text = NewText("12.50", 1.0, 0x4);
    ASSERT_NE(text, 0u);
    DimTextBlock block;
    DimTextBlockOfElement(&block, text);
    ASSERT_GE(HostDeleteEntity(text, 0), 0);

    EXPECT_EQ(block.present, 1);
    EXPECT_STREQ(block.characters.Text(), "12.50");
    EXPECT_STREQ(block.fontName, "Gothic");
    EXPECT_EQ(block.direction, 1);
    EXPECT_NEAR(block.placement.x, 100, 1e-12);  // the offset (2, 0) turned by 90 degrees
    EXPECT_NEAR(block.placement.y, 52, 1e-12);
    // The height 10 divided by the scale 0.5; halves are exact in binary, so no tolerance is
    // needed.
    EXPECT_EQ(block.height, 20);
    EXPECT_EQ(block.spacing, 2);  // 1 / 0.5, then stored with group scale 1
    EXPECT_EQ(block.angle, 90);
    EXPECT_EQ(block.slant, 15);
    EXPECT_EQ(block.alignment, 5);

    // Copies are deep: the copy keeps its characters when the source block changes.
    DimTextBlock copy = block;
    block.characters.Assign("other");
    EXPECT_STREQ(copy.characters.Text(), "12.50");
}

TEST_F(DimRecords, ZeroAndNegativeSpacingAreNotDividedAndAVerticalFaceGetsTheAtSign) {
    Drawing().settings.scale = 0.5;
    DimRefreshRebuildDrawingScale();
    // Only a positive spacing is divided by the scale. If -1 were divided too, it would come back
    // as -2.
    for (double spacing : {0.0, -1.0}) {
        const uint64_t text = NewText("5", spacing);
        // Mode 3 makes the text vertical, which shows as the "@" before the font name and as
        // direction 2 instead of 1.
        HostSetEndSymbolMode(text, 3);
        DimTextBlock block;
        DimTextBlockOfElement(&block, text);
        EXPECT_EQ(block.spacing, spacing);
        EXPECT_STREQ(block.fontName, "@Gothic");
        EXPECT_EQ(block.direction, 2);
    }
    DimTextBlock missing;
    // A value other than 0 and 1 beforehand shows that the call for entity 0 clears the field
    // itself.
    missing.present = 7;
    DimTextBlockOfElement(&missing, 0);
    EXPECT_EQ(missing.present, 0);
    EXPECT_TRUE(missing.characters.Empty());
}

TEST_F(DimRecords, CreatorTextBlockCountsDecimalsAndBecomesTheCurrentText) {
    DimTextBlock block{};
    block.present = 1;
    block.characters.Assign("R12.345");
    std::strcpy(block.fontName, "@Mincho");
    block.height = 3.5;
    DimCreatorTextBlock creator;
    // With every byte filled beforehand, a field that the call forgot to write can't pass as zero
    // or as an empty string.
    std::memset(&creator, 0x5A, sizeof creator);
    const DimTextBlock* current = DimCreatorTextFromBlock(block, &creator);

    EXPECT_EQ(creator.unused[0], 0x5A);  // the first 68 bytes are left as they were
    EXPECT_EQ(creator.unused[67], 0x5A);
    // Counts the digits after the point in "R12.345"; the leading letter doesn't disturb the
    // count.
    EXPECT_EQ(creator.precision, 3);
    EXPECT_EQ(creator.formatMode, 1);
    // The OR is zero only if each of the joined fields is zero.
    EXPECT_EQ(creator.zero68 | creator.zero92 | creator.zero96 | creator.grouping | creator.unit | creator.zero112, 0);
    EXPECT_EQ(creator.zero72, 0);
    EXPECT_EQ(creator.zero80, 0);
    EXPECT_STREQ(creator.prefix, "");
    EXPECT_STREQ(creator.valueText, "R12.345");
    EXPECT_STREQ(creator.suffix, "");

    // The returned text must be a copy, so a later change to the caller's block may not reach it.
    block.characters.Assign("changed");
    EXPECT_STREQ(current->characters.Text(), "R12.345");
    // The call takes no size, so the caller has to bring a buffer large enough for a font name.
    char font[36];
    DimGetRecordFontName(font);
    EXPECT_STREQ(font, "@Mincho");
}

TEST_F(DimRecords, CreatorValueTextIsCutAt256BytesWithoutSplittingACharacter) {
    DimTextBlock block{};
    block.present = 1;
    // The character takes the bytes 255 and 256, so a plain cut after 256 bytes would keep its
    // first half alone. The digits are a separate literal because a hex escape would take the
    // following "1" as part of itself.
    const std::string text = std::string(255, 'a') + "\x82\xa0" + "1.25";  // a double-byte character at 255
    block.characters.Assign(text.c_str());
    DimCreatorTextBlock creator{};
    DimCreatorTextFromBlock(block, &creator);
    EXPECT_EQ(std::string(creator.valueText), std::string(255, 'a'));
    EXPECT_EQ(creator.precision, 2);  // counted on the whole text
    // The characters stay in the block, so the empty value text below comes from `present` alone;
    // the creator block still held the long text.
    block.present = 0;
    DimCreatorTextFromBlock(block, &creator);
    EXPECT_STREQ(creator.valueText, "");
}

TEST_F(DimRecords, TextBlockImageHoldsTheFieldsAndTheAddressOfItsOwnCharacters) {
    DimTextBlock block{};
    block.present = 1;
    std::strcpy(block.fontName, "F");
    block.characters.Assign("42");
    block.placement = {1.5, -2};
    block.angle = 270;
    block.alignment = 9;
    block.direction = 2;
    const DimTextBlockImage image = DimMakeTextBlockImage(block);
    EXPECT_EQ(Get<int32_t>(image.bytes, 0), 1);
    EXPECT_EQ(image.bytes[4], 'F');
    // The image holds the address and no copy of the characters, so the block has to outlive every
    // use of the image.
    EXPECT_EQ(Get<uint64_t>(image.bytes, 40), reinterpret_cast<uintptr_t>(block.characters.Text()));
    EXPECT_EQ(Get<double>(image.bytes, 48), 1.5);
    EXPECT_EQ(Get<double>(image.bytes, 56), -2);
    EXPECT_EQ(Get<double>(image.bytes, 88), 270);
    EXPECT_EQ(Get<int32_t>(image.bytes, 104), 9);
    EXPECT_EQ(Get<int32_t>(image.bytes, 108), 2);
}

// The block is packed: its points are read by value.
std::array<GeoPoint, 3> PointsOf(const DimExtensionBlock& block) {
    return {GeoPoint{block.origin.x, block.origin.y}, GeoPoint{block.firstEnd.x, block.firstEnd.y},
            GeoPoint{block.secondEnd.x, block.secondEnd.y}};
}

TEST_F(DimRecords, ExtensionBlockRunsFromTheGapBeforeItsStart) {
    DimExtensionBlock block;
    DimExtensionLineBlock(&block, NewLine({0, 0}, {0, 10}, 111), 2);
    std::array<GeoPoint, 3> p = PointsOf(block);
    // The braces make a copy, since the check takes its arguments by reference and a field of a
    // packed block can't be bound that way.
    EXPECT_EQ(int32_t{block.present}, 1);
    EXPECT_NEAR(p[0].x, 0, 1e-12);
    // The line runs upward from 0, so the gap of 2 is taken off its start: 0 - 2 = -2.
    EXPECT_NEAR(p[0].y, -2, 1e-12);
    EXPECT_EQ(p[1].y, 0);
    EXPECT_EQ(p[2].y, 10);
    // Angular kinds run from the end: the origin lies beyond it.
    DimExtensionLineBlock(&block, NewLine({0, 0}, {10, 0}, 135), 2);
    // PointsOf returns copies, so the points have to be fetched again after each call.
    p = PointsOf(block);
    // The line ends at 10 and the gap of 2 is added beyond it; the two ends then appear in swapped
    // order.
    EXPECT_NEAR(p[0].x, 12, 1e-12);
    EXPECT_EQ(p[1].x, 10);
    EXPECT_EQ(p[2].x, 0);
    // The block still says present from the call before, so the 0 must be written by this one.
    DimExtensionLineBlock(&block, 0, 2);
    EXPECT_EQ(int32_t{block.present}, 0);
}

TEST_F(DimRecords, RebuildModeSavesOnceAndGivesBackOnlyWhatItSaved) {
    host->Command().sizeMode = 1;
    HostSelectConditionSet(2);
    HostSetConditionItem3(4, 0x11);
    // Selected again after the write to set 4, so that set 2 is the one in force when the mode is
    // switched on.
    HostSelectConditionSet(2);
    // Drops the messages of the preparation, so that the empty lists below speak for
    // DimSetRebuildMode alone.
    host.Trace().Clear();

    DimSetRebuildMode(0);  // never on: conditions and size mode stay
    EXPECT_TRUE(host.Trace().Of(kMsgSelectConditionSet).empty());
    EXPECT_TRUE(host.Trace().Of(kMsgWriteItem).empty());
    EXPECT_TRUE(host.Trace().Of(kMsgSizeMode).empty());
    EXPECT_EQ(host->Command().sizeMode, 1);

    DimSetRebuildMode(1);
    EXPECT_EQ(DimIsRebuildMode(), 1);
    EXPECT_EQ(host->Command().sizeMode, 2);
    // A reference to the host's live state: the checks after the switch-off read the restored
    // values through it.
    const auto& items = host->State().search.items;
    EXPECT_EQ(items.at(6).at(13), 0x20);
    EXPECT_EQ(items.at(6).at(12), 2);
    EXPECT_EQ(items.at(6).at(31), 0x80);
    EXPECT_EQ(items.at(6).at(3), 0xA30001D);
    EXPECT_EQ(items.at(6).at(11), 3);
    EXPECT_EQ(DimSavedConditionSet(), 2);
    EXPECT_EQ(DimSavedConditionItem3(), 0x11);

    DimSetRebuildMode(1);  // a second switch-on saves nothing again
    // Saving again would take the values of the running mode for the caller's, and the switch-off
    // would then restore the wrong ones.
    EXPECT_EQ(DimSavedConditionSet(), 2);
    // One switch-off ends the mode after two switch-ons: it is a flag and doesn't count.
    DimSetRebuildMode(0);
    EXPECT_EQ(DimIsRebuildMode(), 0);
    EXPECT_EQ(host->Command().sizeMode, 1);
    EXPECT_EQ(host->State().search.selected, 2);
    EXPECT_EQ(items.at(4).at(3), 0x11);
    const auto set2 = items.find(2);  // the saved item went to set 4, not to the selected set
    EXPECT_TRUE(set2 == items.end() || set2->second.count(3) == 0);
}

TEST_F(DimRecords, CurrentRecordAttributesAndPaperLengths) {
    uint8_t record[kHostEntityRecordBytes] = {};
    Set<uint16_t>(record, kType, kLine);
    Set<uint16_t>(record, kLayer, 0x35);
    Set<int16_t>(record, kColour, 6);
    record[kLineType] = 2;
    record[kLineWidth] = 4;
    DimAttributeHead head;
    const DimAttributeHead* current = DimSetRecordAttributes(NewEntity(record), &head);
    EXPECT_EQ(uint16_t{current->layer}, 0x35);
    int32_t group = 0, layer = 0;
    // The layer word holds the group in its upper four bits and the layer in its lower four: 0x35
    // is layer 5 of group 3.
    EXPECT_EQ(DimGetRecordLayer(&group, &layer), 5);
    EXPECT_EQ(group, 3);
    int16_t colour = 0;
    uint8_t lineType = 0, width = 0;
    DimGetRecordColour(&colour);
    DimGetRecordLineType(&lineType);
    DimGetRecordLineWidth(&width);
    EXPECT_EQ(colour, 6);
    EXPECT_EQ(lineType, 2);
    EXPECT_EQ(width, 4);

    Drawing().settings.scale = 2;
    // Group 3 is the group of the current record's layer 0x35. With a group scale of 1 the length
    // below would be 6 instead of 1.5.
    host->Coordinates().groupScale[3] = 4;
    EXPECT_DOUBLE_EQ(DimRecordLengthFromPaper(3), 1.5);  // 3 x 2 from its stored form (/ 4)
    // Entity 0 gives a cleared head; the same variable held layer 0x35 and colour 6 before.
    DimSetRecordAttributes(0, &head);
    EXPECT_EQ(uint16_t{head.layer}, 0);
    EXPECT_EQ(int16_t{head.colour}, 0);
}

}  // namespace
