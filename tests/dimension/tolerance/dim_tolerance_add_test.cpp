// Tolerance texts added to a standing dimension: the permission (a value record that lists no
// tolerance yet), the fit class with its plus-minus text and the one-sided form, the texts joining
// the value text's group, removal that remembers the width and adding again, the value text
// centred over its dimension line, and requests filled from the table.
#include <cmath>
#include <cstring>
#include <string>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/text/dim_value_group_records.h"
#include "dimension/tolerance/dim_tolerance_add.h"
#include "dimension/tolerance/dim_tolerance_read.h"
#include "dimension/tolerance/dim_tolerance_state.h"
#include "dimension/tolerance/dim_tolerance_test_support.h"
#include "geometry/geo_text.h"

namespace {

using namespace host_record;

// Bound for the positions and widths below, which come out of sums and text measuring; heights and
// kinds are compared without it.
constexpr double kTol = 1e-9;
const std::string kSign = kTestPlusMinusSign;

// The constructor builds one small dimension, a value text and its line in one group, and each
// test adds tolerance texts to it or asks whether it may. A request goes in through
// DimSetToleranceTexts, the new texts are found again through ReadBack, and their host records are
// then checked for kind, place, height and group. Most expected places are offsets from EndBase of
// the value text, so they do not depend on how wide its digits are.
class DimToleranceAdd : public DimToleranceTest {
protected:
    // The line runs from -10 to 10, so its middle is x = 0, which the centring test relies on.
    // DimWriteValueRecord has to run for value_: a text without a value record is refused every
    // tolerance. The size 8 lies in the table's second range, above 6 and up to 10.
    DimToleranceAdd() {
        WriteFile(SystemData("TolerDim.dat"), "FitToler 2 4 H7 h6 3 6 6 10 12 0 15 0 0 -8 0 -9");
        value_ = NewText("8", 114);
        line_ = NewLine({-10, -1}, {10, -1}, 112);
        group_ = Group({value_, line_}, 1);
        DimWriteValueRecord(value_, 0, 8, 0);
    }

    // Fields not passed in stay zero, among them mode, recentre and value, and tests set those
    // afterwards. The texts are copied without a length check, so they must fit the request's
    // fields. A lower text of "U" asks for the upper deviation alone.
    static DimToleranceRequest Request(int16_t type, const char* fitClass, const char* upper, const char* lower,
                                       int32_t symmetric = 0) {
        DimToleranceRequest r{};
        r.type = type;
        r.symmetric = symmetric;
        std::strcpy(r.fitClass, fitClass);
        std::strcpy(r.upper, upper);
        std::strcpy(r.lower, lower);
        return r;
    }
    // The set starts zeroed, so a tolerance text the dimension lacks reads as 0. The result code
    // is dropped here; it is 1 when no texts are found.
    DimToleranceTextSet ReadBack() {
        DimToleranceTextSet set{};
        DimReadToleranceTexts(value_, &set);
        return set;
    }
    // Fills the caller's buffer and also returns the record, so a read can stand inside Get or
    // Point and r can still be used afterwards. Each call overwrites the previous record in r.
    static uint8_t* Read(uint64_t e, uint8_t* r) {
        return static_cast<uint8_t*>(const_cast<void*>(HostReadEntity(e, 0, r)));
    }
    // The third corner is the end of the text on its base line; the gaps to the next text are
    // measured from it.
    static GeoPoint EndBase(uint64_t e) {
        uint8_t r[kHostEntityRecordBytes];
        Read(e, r);
        GeoPoint c1, c2, c3, c4;
        GeoTextEntityCorners(r, &c1, &c2, &c3, &c4);
        return c3;
    }

    uint64_t value_ = 0, line_ = 0, group_ = 0;
};

TEST_F(DimToleranceAdd, OnlyATextWhoseRecordListsNoToleranceMayGetOne) {
    const uint64_t bare = NewText("9", 114);  // no value record: refused even though no search finds texts
    DimToleranceRequest request = Request(2, "", "+0.1", "-0.1");
    EXPECT_EQ(DimCanAddToleranceTexts(bare, 2), 0);
    EXPECT_EQ(DimSetToleranceTexts(bare, &request), 0);
    EXPECT_EQ(DimCanAddToleranceTexts(0, 2), 0);
    EXPECT_EQ(DimCanAddToleranceTexts(line_, 2), 0);
    const uint64_t upper = NewText("+0.1", 101);
    DimWriteValueRecord(upper, 0, 1, 0);
    EXPECT_EQ(DimCanAddToleranceTexts(upper, 2), 0);
    const uint64_t radius = NewText("R5", 130);  // category 3: no fit class
    DimWriteValueRecord(radius, 0, 5, 0);
    EXPECT_EQ(DimCanAddToleranceTexts(radius, 1), 0);
    // The same radius text is refused type 1 but allowed type 2, so the answer depends on the type
    // asked for and not on the text alone.
    EXPECT_EQ(DimCanAddToleranceTexts(radius, 2), 1);

    EXPECT_EQ(DimCanAddToleranceTexts(value_, 2), 1);
    ASSERT_EQ(DimSetToleranceTexts(value_, &request), 1);
    EXPECT_EQ(DimCanAddToleranceTexts(value_, 2), 0);  // it has one now
    // The request is built anew because DimSetToleranceTexts takes it by pointer and may write to
    // it, as it does with the type in mode 1.
    request = Request(2, "", "+0.1", "-0.1");
    EXPECT_EQ(DimSetToleranceTexts(value_, &request), 0);
}

// With symmetric set, "+0.01" and "-0.01" become one text: the sign of the upper deviation gives
// way to the plus-minus sign and no lower text is made. The texts line up as value, gap 2, fit
// class, gap 1, deviation.
TEST_F(DimToleranceAdd, AFitClassWithEqualDeviationsGetsOnePlusMinusText) {
    DimToleranceRequest request = Request(1, "H7", "+0.01", "-0.01", 1);
    ASSERT_EQ(DimSetToleranceTexts(value_, &request), 1);
    const DimToleranceTextSet set = ReadBack();
    uint8_t r[kHostEntityRecordBytes];
    ASSERT_NE(Read(set.fitText, r), nullptr);
    EXPECT_EQ(Get<uint16_t>(r, kKind), 105);
    EXPECT_STREQ(Text(r), "H7");
    const GeoPoint end = EndBase(value_);
    EXPECT_NEAR(Point(r, kOrigin).x, end.x + 2, kTol);
    ASSERT_NE(Read(set.upperText, r), nullptr);
    EXPECT_EQ(Get<uint16_t>(r, kKind), 101);
    EXPECT_EQ(std::string(Text(r)), kSign + "0.01");
    EXPECT_DOUBLE_EQ(Get<double>(r, kHeight), 2);
    EXPECT_NEAR(Point(r, kOrigin).x, EndBase(set.fitText).x + 1, kTol);
    EXPECT_NEAR(Point(r, kOrigin).y, end.y, kTol);
    EXPECT_EQ(set.lowerText, 0u);
    EXPECT_EQ(HostGetOwnerGroup(set.fitText), group_);
    EXPECT_EQ(HostGetOwnerGroup(set.upperText), group_);

    DimValueRecord record{};
    // The element has to be set before the read, since it tells DimReadValueRecord whose record to
    // fetch.
    record.element = value_;
    ASSERT_EQ(DimReadValueRecord(&record), 1);
    EXPECT_EQ(record.toleranceKind, 4);
    EXPECT_EQ(record.toleranceFlag, 1);
    EXPECT_STREQ(record.fitClass, "H7");
}

TEST_F(DimToleranceAdd, AnUpperDeviationAloneIsOneSided) {
    DimToleranceRequest request = Request(2, "", "+0.02", "U");
    ASSERT_EQ(DimSetToleranceTexts(value_, &request), 1);
    const DimToleranceTextSet set = ReadBack();
    uint8_t r[kHostEntityRecordBytes];
    ASSERT_NE(Read(set.upperText, r), nullptr);
    // A lone upper deviation has kind 103, not the 101 that the plus-minus text gets, and half
    // that text's height.
    EXPECT_EQ(Get<uint16_t>(r, kKind), 103);
    EXPECT_DOUBLE_EQ(Get<double>(r, kHeight), 1);
    EXPECT_EQ(set.lowerText, 0u);
}

TEST_F(DimToleranceAdd, AddedRemovedAndAddedAgain) {
    DimToleranceRequest request = Request(2, "", "+0.1", "-0.25");
    // Measured before anything is added, so that the forecast for the request can be compared with
    // the width of the real texts and with the width remembered on removal.
    const double half = DimMeasureToleranceRequest(value_, &request);
    ASSERT_EQ(DimSetToleranceTexts(value_, &request), 1);
    DimToleranceTextSet set = ReadBack();
    uint8_t r[kHostEntityRecordBytes];
    EXPECT_EQ(Get<uint16_t>(Read(set.lowerText, r), kKind), 102);
    const GeoPoint end = EndBase(value_);
    EXPECT_NEAR(Point(Read(set.lowerText, r), kOrigin).y, end.y - 0.2, kTol);
    // The lower text starts 0.2 below the value text's base line and the upper one 1.5 above the
    // lower, so the upper base line is 1.3 above that of the value.
    EXPECT_NEAR(Point(Read(set.upperText, r), kOrigin).y, end.y - 0.2 + 1 + 0.5, kTol);
    EXPECT_NEAR(DimMeasureExistingTolerance(value_), half, kTol);

    EXPECT_EQ(DimRemoveToleranceTexts(value_), 1);
    EXPECT_NEAR(DimGetRemovedToleranceWidth(), half, kTol);
    // The set was read before the removal, so its handles still name the texts that must now be
    // deleted. The group is back to the value text and its line.
    EXPECT_TRUE(host.Host().Entities().IsDeleted(set.upperText));
    EXPECT_TRUE(host.Host().Entities().IsDeleted(set.lowerText));
    EXPECT_EQ(HostCountGroupMembers(group_, 0), 2);
    DimToleranceTextSet none{};
    EXPECT_EQ(DimReadToleranceTexts(value_, &none), 1);
    EXPECT_EQ(DimRemoveToleranceTexts(value_), 0);  // nothing left to remove
    // A removal that finds nothing sets the remembered width back to 0, so the width has to be
    // fetched before the next removal.
    EXPECT_EQ(DimGetRemovedToleranceWidth(), 0);

    // Added again in mode 1: the type follows from the empty fit class.
    request = Request(0, "", "+0.3", "-0.3");
    request.mode = 1;
    ASSERT_EQ(DimSetToleranceTexts(value_, &request), 1);
    EXPECT_EQ(request.type, 2);
    // Read again, because the handles in the old set belong to deleted texts.
    set = ReadBack();
    ASSERT_NE(set.upperText, 0u);
    ASSERT_NE(set.lowerText, 0u);
    EXPECT_STREQ(Text(Read(set.upperText, r)), "+0.3");
    EXPECT_EQ(HostGetOwnerGroup(set.lowerText), group_);
}

TEST_F(DimToleranceAdd, AValueTextIsCentredOverItsDimensionLine) {
    uint8_t r[kHostEntityRecordBytes];
    Read(value_, r);
    SetPoint(r, kOrigin, {7, 3});
    // The frame is worked out again from the moved origin before the record goes back to the host;
    // otherwise the text's corners would still describe the old place.
    GeoUpdateTextFrame(r);
    HostReplaceEntity(value_, 0, r);
    DimToleranceRequest request = Request(2, "", "+0.1", "-0.1");
    request.recentre = 1;
    EXPECT_EQ(DimMakeRoomForTolerance(value_, 1.5, &request), 0);
    EXPECT_NEAR(Point(Read(value_, r), kOrigin).x, 0 - 1.5, kTol);  // the middle, then back by the width
    EXPECT_NEAR(Point(r, kOrigin).y, 3, kTol);                      // its distance from the line kept
    request.mode = 1;
    // The text now stands at -1.5 and ends at 0, the line's middle: mode 1 centres it without the
    // step back by the width, and the result does not build on the earlier position.
    DimMakeRoomForTolerance(value_, 1.5, &request);
    EXPECT_NEAR(Point(Read(value_, r), kOrigin).x, 0, kTol);
}

TEST_F(DimToleranceAdd, RequestsFilledFromTheTable) {
    DimToleranceRequest request = Request(1, "h6", "", "");
    request.value = 8;
    EXPECT_EQ(DimFillRequestFromFitTable(&request), 1);
    // Size 8 picks the pair 0 and -9 of class h6, in thousandths: a zero gets a leading space in
    // place of a sign, and -9 becomes "-0.009".
    EXPECT_STREQ(request.upper, " 0");
    EXPECT_STREQ(request.lower, "-0.009");
    request = Request(1, "g6", "", "");
    request.value = 8;
    EXPECT_EQ(DimFillRequestFromFitTable(&request), 0);
    // Type 2 is refused although h6 is in the table; Request has also left the size at 0, which is
    // in no range.
    request = Request(2, "h6", "", "");
    EXPECT_EQ(DimFillRequestFromFitTable(&request), 0);
    EXPECT_EQ(DimToleranceStub(1, 2, 3, 4), 1);
}

}  // namespace
