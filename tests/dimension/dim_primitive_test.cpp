// The shared primitive array: a text primitive made from the working text record, and the
// generation contract bounded by both arrays.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dimension/dim_primitive.h"
#include "host/host_entity_record.h"

namespace {

using namespace host_record;

// Clearing the whole record first keeps values of an earlier test out of it. A null text stands
// for an empty one.
void FillWorkText(const char* text) {
    uint8_t* record = DimWorkTextRecord();
    std::memset(record, 0, kHostEntityRecordBytes);
    Set<uint16_t>(record, kType, kText);
    // The top bit is set, so a sign-extending copy into a wider field would turn the kind
    // negative.
    Set<uint16_t>(record, kKind, 0x8123);
    record[kAlignment] = 8;
    SetPoint(record, kOrigin, {3, 4});
    // The direction is a cosine and sine pair; (0, -1) must come out as the angle -pi/2.
    SetPoint(record, kBaseCos, {0, -1});
    Set<double>(record, kHeight, 2.5);
    SetText(record, text);
}

TEST(DimPrimitives, TextFromTheWorkRecordKeepsTheOtherFields) {
    const std::string text(255, 't');
    FillWorkText(text.c_str());
    DimPrimitive& slot = DimSharedPrimitives().records[4];
    // The fill pattern makes each field that the store leaves alone recognisable afterwards.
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
    // The double-byte character takes bytes 263 and 264. A cut at 263 would split it, so the whole
    // character goes and 262 bytes remain.
    const std::string text = std::string(262, 'x') + "\x82\xa0" + "yy";
    FillWorkText(text.c_str());
    DimCopyTextToPrimitive(1);
    EXPECT_EQ(std::string(DimSharedPrimitives().records[1].text), std::string(262, 'x'));
    FillWorkText(nullptr);
    DimCopyTextToPrimitive(1);
    EXPECT_STREQ(DimSharedPrimitives().records[1].text, "");
    // A copy of the whole array is compared byte by byte, so a write into any slot by the two
    // indexes just outside would show.
    const DimPrimitiveArray before = DimSharedPrimitives();
    DimCopyTextToPrimitive(-1);
    DimCopyTextToPrimitive(kDimPrimitiveCapacity);
    EXPECT_EQ(std::memcmp(&before, &DimSharedPrimitives(), sizeof before), 0);
}

TEST(DimPrimitives, GenerationFillsFromOneWithinBothArrays) {
    std::vector<DimPrimitive> caller(4);
    std::memset(caller.data(), 0, caller.size() * sizeof(DimPrimitive));
    // Record 0 carries the template into the shared array, which is why generated records start at
    // 1.
    caller[0].alignment = 2;  // the template's leader side
    DimBeginGeneration(caller.data());
    EXPECT_EQ(DimSharedPrimitives().records[0].alignment, 2);
    int32_t made = 0;
    // A null return ends the loop once the next index would reach the caller's size of four.
    while (DimPrimitive* record = DimNextPrimitive(static_cast<int32_t>(caller.size()))) {
        record->type = 1;
        record->kind = 110 + ++made;
    }
    EXPECT_EQ(made, 3);  // records 1 to 3 fit the caller's four
    // Finishing returns the number made and copies records 1 to 3 back; the caller's record 0
    // keeps its kind of 0.
    EXPECT_EQ(DimFinishGeneration(caller.data()), 3);
    EXPECT_EQ(caller[0].kind, 0);
    EXPECT_EQ(caller[3].kind, 113);

    // The caller now has more room than the shared array, so the shared capacity sets the limit,
    // less the template's slot.
    std::vector<DimPrimitive> large(300);
    DimBeginGeneration(large.data());
    made = 0;
    while (DimNextPrimitive(300) != nullptr) ++made;
    EXPECT_EQ(made, kDimPrimitiveCapacity - 1);
}

}  // namespace
