// The shared primitive array: a text primitive made from the working text record, the
// generation contract bounded by both arrays, and previews of primitives on the host.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dimension/dim_test_support.h"
#include "dimension/generate/dim_primitive.h"
#include "host/host_entity_record.h"
#include "hostsim/sim_input.h"

namespace {

using namespace host_record;

// Fills the working text record, from which the text tests make primitives in the shared array.
// Generation uses the same array in a fixed order: DimBeginGeneration takes over record 0 as a
// template, DimNextPrimitive hands out records from 1 on until either array is full, and
// DimFinishGeneration copies them to the caller and returns their count. The preview test passes
// an array of its own and checks what the simulated host was shown.
void FillWorkText(const char* text) {
    uint8_t* record = DimWorkTextRecord();
    std::memset(record, 0, kHostEntityRecordBytes);
    Set<uint16_t>(record, kType, kText);
    // The top bit is set so that a sign-extended copy would show as a different number.
    Set<uint16_t>(record, kKind, 0x8123);
    record[kAlignment] = 8;
    SetPoint(record, kOrigin, {3, 4});
    // Cosine 0 and sine -1: a text turned by -90 degrees, which the primitive holds as the angle
    // -pi / 2.
    SetPoint(record, kBaseCos, {0, -1});
    Set<double>(record, kHeight, 2.5);
    SetText(record, text);
}

TEST(DimPrimitives, TextFromTheWorkRecordKeepsTheOtherFields) {
    const std::string text(255, 't');
    FillWorkText(text.c_str());
    DimPrimitive& slot = DimSharedPrimitives().records[4];
    // A pattern in each byte, so fields the store does not write can be told from those it sets.
    std::memset(&slot, 0x5A, sizeof slot);
    DimStoreTextPrimitive(4);
    EXPECT_EQ(slot.type, 5);
    EXPECT_EQ(slot.kind, 0x8123);  // zero-extended
    EXPECT_EQ(slot.alignment, 8);
    // The record is packed: its fields are read by value.
    const GeoPoint base{slot.basePoint.x, slot.basePoint.y};
    const double height = slot.height, angle = slot.angle;
    EXPECT_EQ(base.x, 3);
    EXPECT_EQ(base.y, 4);
    EXPECT_EQ(height, 2.5);
    EXPECT_DOUBLE_EQ(angle, -M_PI / 2);
    EXPECT_EQ(std::string(slot.text), text);
    EXPECT_EQ(slot.startTerminator, 0x5A5A5A5A);  // fields of other types stay
    EXPECT_EQ(slot.precision, 0x5A5A5A5A);
}

TEST(DimPrimitives, LongTextsAreCutAt263BytesAndIndexesOutsideTheArrayChangeNothing) {
    // Bytes 263 and 264 form one two-byte character. A cut at 263 would keep only its first half,
    // so the character is dropped whole and 262 bytes remain.
    const std::string text = std::string(262, 'x') + "\x82\xa0" + "yy";
    FillWorkText(text.c_str());
    DimCopyTextToPrimitive(1);
    EXPECT_EQ(std::string(DimSharedPrimitives().records[1].text), std::string(262, 'x'));
    // The slot still holds the long text, so an empty work text has to overwrite it.
    FillWorkText(nullptr);
    DimCopyTextToPrimitive(1);
    EXPECT_STREQ(DimSharedPrimitives().records[1].text, "");
    const DimPrimitiveArray before = DimSharedPrimitives();
    DimCopyTextToPrimitive(-1);
    DimCopyTextToPrimitive(kDimPrimitiveCapacity);
    EXPECT_EQ(std::memcmp(&before, &DimSharedPrimitives(), sizeof before), 0);
}

TEST(DimPrimitives, GenerationFillsFromOneWithinBothArrays) {
    std::vector<DimPrimitive> caller(4);
    std::memset(caller.data(), 0, caller.size() * sizeof(DimPrimitive));
    caller[0].alignment = 2;  // the template's leader side
    DimBeginGeneration(caller.data());
    EXPECT_EQ(DimSharedPrimitives().records[0].alignment, 2);
    int32_t made = 0;
    // Record 0 is kept for the template, so the kinds 111 to 113 go to records 1 to 3.
    while (DimPrimitive* record = DimNextPrimitive(static_cast<int32_t>(caller.size()))) {
        record->type = 1;
        record->kind = 110 + ++made;
    }
    EXPECT_EQ(made, 3);  // records 1 to 3 fit the caller's four
    EXPECT_EQ(DimFinishGeneration(caller.data()), 3);
    EXPECT_EQ(caller[0].kind, 0);
    EXPECT_EQ(caller[3].kind, 113);

    // Now the shared array is the smaller one and sets the limit, again less record 0.
    std::vector<DimPrimitive> large(300);
    DimBeginGeneration(large.data());
    made = 0;
    while (DimNextPrimitive(300) != nullptr) ++made;
    EXPECT_EQ(made, kDimPrimitiveCapacity - 1);
}

TEST_F(DimTest, PreviewShowsLinesAndArcsAndSkipsTheRest) {
    DimPrimitive records[6] = {};
    // Types 1 and 9 are shown as lines, 4 and 10 as arcs, and 5 is passed over. The first entry
    // belongs to record 0.
    const uint16_t types[] = {1, 5, 9, 4, 10, 1};
    for (int i = 0; i < 6; ++i) {
        records[i].type = types[i];
        // Coordinates vary with the index, so a preview made from the wrong record would not
        // match.
        records[i].start = {1.0 + i, 2};
        records[i].end = {3, 4.0 + i};
        records[i].arcDirection = 1;  // previews always run counter-clockwise
        records[i].radius = 5.0 + i;
        records[i].centre = {6, 7.0 + i};
        records[i].startDirection = {1, 0};
        records[i].endDirection = {0, 1};
        std::strcpy(records[i].text, "12");
    }
    // The return value counts the records offered, the skipped text included: 5, against 4
    // previews.
    EXPECT_EQ(DimPreviewPrimitives(5, records), 5);  // records 1 to 5: the template is not offered
    // Held by reference, so the last check would see a preview added by the call with count 0.
    const auto& previews = hostsim::InteractionOf(host.Host()).previews;
    ASSERT_EQ(previews.size(), 4u);
    const struct {
        uint32_t subcode;
        uint16_t type;
        int record;
    } expected[] = {{0, kLine, 2}, {3, kArc, 3}, {3, kArc, 4}, {0, kLine, 5}};
    for (size_t i = 0; i < previews.size(); ++i) {
        SCOPED_TRACE(i);
        const uint8_t* shown = previews[i].bytes.data();
        const DimPrimitive source = records[expected[i].record];
        EXPECT_EQ(previews[i].subcode, expected[i].subcode);
        EXPECT_EQ(Type(shown), expected[i].type);
        EXPECT_EQ(Get<uint16_t>(shown, kKind), 0);
        EXPECT_EQ(Get<uint16_t>(shown, kLayer), 0);
        // The record is packed: its points are read by value.
        const auto expectPoint = [shown](size_t at, double x, double y) {
            EXPECT_EQ(Point(shown, at).x, x);
            EXPECT_EQ(Point(shown, at).y, y);
        };
        if (expected[i].type == kLine) {
            expectPoint(kLineStart, source.start.x, source.start.y);
            expectPoint(kLineEnd, source.end.x, source.end.y);
        } else {
            const double radius = source.radius;
            expectPoint(kCentre, source.centre.x, source.centre.y);
            EXPECT_EQ(Get<double>(shown, kRadius), radius);
            expectPoint(kArcStartCos, source.startDirection.x, source.startDirection.y);
            expectPoint(kArcEndCos, source.endDirection.x, source.endDirection.y);
            EXPECT_EQ(Get<uint16_t>(shown, kArcDirection), 0);
        }
    }
    EXPECT_EQ(DimPreviewPrimitives(0, records), 0);
    EXPECT_EQ(previews.size(), 4u);
}

}  // namespace
