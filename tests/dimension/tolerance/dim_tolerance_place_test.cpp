// Tolerance texts following their value text: laid out again after a move, refitted from the
// fit-tolerance table (plain and plus-minus upper texts, the host's switch, a table named by the
// value record only when it is a bare file name), placed along an arc and at a leader's end, and
// deleted with the value record's tolerance kind cleared.
#include <cmath>
#include <cstring>
#include <string>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/text/dim_value_group_records.h"
#include "dimension/tolerance/dim_tolerance_place.h"
#include "dimension/tolerance/dim_tolerance_state.h"
#include "dimension/tolerance/dim_tolerance_test_support.h"
#include "dimension/tolerance/dim_tolerance_texts.h"
#include "geometry/geo_text.h"

namespace {

using namespace host_record;

constexpr double kTol = 1e-9;
constexpr double kPi = 3.141592653589793;
const std::string kSign = kTestPlusMinusSign;

class DimTolerancePlace : public DimToleranceTest {
protected:
    DimTolerancePlace() {
        // The three bytes take in the terminator. The attribute set now names h6, so results for
        // H7 in the refit tests can come only from the value record.
        std::memcpy(HostBlock228() + dim_set::kFitClassText, "h6", 3);
        // The header gives 2 classes and 4 range limits, followed by the class names, the ranges 3
        // to 6 and 6 to 10, then an upper and lower deviation in thousandths per range, class by
        // class. For the value 8 the second range applies: H7 gives 15 and 0, h6 gives 0 and -9.
        WriteFile(SystemData("TolerDim.dat"), "FitToler 2 4 H7 h6 3 6 6 10 12 0 15 0 0 -8 0 -9");
        DimSetShowToleranceTexts(0);
        // With refitting off, placing only moves texts and leaves their strings as created; the
        // refit test turns it on itself.
        DimSetRefitOnPlace(0);
        value_ = NewText("8", 114);
    }

    bool Deleted(uint64_t e) { return host.Host().Entities().IsDeleted(e); }
    // An unreadable entity and one without text both give an empty string, so a lost text shows up
    // as a failed comparison.
    static std::string String(uint64_t e) {
        uint8_t r[kHostEntityRecordBytes];
        return Read(e, r) != nullptr && Text(r) != nullptr ? Text(r) : "";
    }
    // The entity must exist, as the result of the read is not checked. Origin and direction are
    // set before the frame is updated, so the stored record is consistent when corners are taken
    // from it.
    static void Move(uint64_t e, GeoPoint to, double degrees = 0) {
        uint8_t r[kHostEntityRecordBytes];
        Read(e, r);
        SetPoint(r, kOrigin, to);
        SetPoint(r, kBaseCos, {std::cos(degrees * kPi / 180), std::sin(degrees * kPi / 180)});
        GeoUpdateTextFrame(r);
        HostReplaceEntity(e, 0, r);
    }
    // Lays the texts out at angle 0 from the value text's end-base corner, so call it before the
    // value text is turned. Mode 1 adds real entities and lists them in the value record if there
    // is one.
    DimToleranceTextSet Create(int32_t type, const char* upper, const char* lower) {
        uint8_t r[kHostEntityRecordBytes];
        Read(value_, r);
        DimSetCurrentText(value_);
        DimToleranceTextSet set{};
        EXPECT_EQ(DimCreateToleranceTexts(type, 0, 2, Corner(value_, 2), upper, lower, 1, r, &set), 0);
        return set;
    }
    static void ExpectAt(GeoPoint p, GeoPoint expected) {
        EXPECT_NEAR(p.x, expected.x, kTol);
        EXPECT_NEAR(p.y, expected.y, kTol);
    }
    // Writes a record for the value 8, reads it back and changes only the tolerance fields, so the
    // rest keeps what the writer stored. Both strings are copied without a length check and must
    // fit their fields.
    void WriteRecord(const char* fitClass, const char* table) {
        DimWriteValueRecord(value_, 0, 8, 0);
        DimValueRecord r{};
        r.element = value_;
        DimReadValueRecord(&r);
        r.toleranceKind = 2;
        std::strcpy(r.fitClass, fitClass);
        std::strcpy(r.tableFile, table);
        DimStoreValueRecord(&r);
    }

    uint64_t value_ = 0;
};

TEST_F(DimTolerancePlace, TextsFollowTheMovedValueText) {
    DimToleranceTextSet set = Create(2, "+0.1", "-0.2");
    Move(value_, {30, 40});
    DimPlaceToleranceTexts(value_, &set);
    const GeoPoint end = Corner(value_, 2);
    ExpectAt(Base(set.lowerText), {end.x + 1, end.y - 0.2});
    // One gap of 1 to the right as for the lower text, then up by that text's height 1 and the gap
    // of 0.5 between the two.
    ExpectAt(Base(set.upperText), {end.x + 1, end.y - 0.2 + 1 + 0.5});

    // A plus-minus text after a fit-class text: at full height, without the downward shift.
    set.fitText = NewText("h6", 105);
    set.symmetric = 1;
    Move(value_, {-10, 5}, 90);
    DimPlaceToleranceTexts(value_, &set);
    const GeoPoint turned = Corner(value_, 2);
    // At 90 degrees the reading direction is up, so the fit gap of 2 is added to y, and the
    // deviation gap of 1 then counts from the end of the fit-class text.
    ExpectAt(Base(set.fitText), {turned.x, turned.y + 2});
    const GeoPoint afterFit = Corner(set.fitText, 2);
    ExpectAt(Base(set.upperText), {afterFit.x, afterFit.y + 1});
    uint8_t r[kHostEntityRecordBytes];
    // The text was created at height 1 (factor 0.5 of 2), so placing must also restore the value's
    // full height. This read fills the record that the next check uses.
    EXPECT_DOUBLE_EQ(Get<double>(Read(set.upperText, r), kHeight), 2);
    EXPECT_NEAR(Get<double>(r, kBaseSin), 1, kTol);
}

TEST_F(DimTolerancePlace, RefittingFromTheTable) {
    host.Host().Command().switches[3] = 1;
    DimToleranceTextSet set = Create(2, "+0.1", "-0.2");
    const uint64_t symmetric = NewText((kSign + "0.02").c_str(), 101);
    WriteRecord("H7", "");
    DimFillToleranceFromFitTable(value_, &set);
    EXPECT_EQ(String(set.upperText), "+0.015");
    EXPECT_EQ(String(set.lowerText), " 0");
    EXPECT_EQ(set.symmetric, 0);

    // The form follows from the text itself: one that begins with the plus-minus sign keeps it,
    // gets only the number replaced, and marks the set symmetric.
    set.upperText = symmetric;
    DimFillToleranceFromFitTable(value_, &set);
    EXPECT_EQ(String(symmetric), kSign + "0.015");
    EXPECT_EQ(set.symmetric, 1);

    // A missing upper deviation leaves the sign alone in a plus-minus text.
    WriteFile(SystemData("TolerDim.dat"), "FitToler 1 2 k5 0 10 * -3");
    WriteRecord("k5", "");
    DimFillToleranceFromFitTable(value_, &set);
    EXPECT_EQ(String(symmetric), kSign);
    EXPECT_EQ(String(set.lowerText), "-0.003");
    WriteFile(SystemData("TolerDim.dat"), "FitToler 2 4 H7 h6 3 6 6 10 12 0 15 0 0 -8 0 -9");

    // The host says that tolerance texts do not follow the table: nothing changes.
    host.Host().Command().switches[3] = 0;
    WriteRecord("h6", "");
    // 7 is a value that refitting would not store, so finding it again proves that the set was not
    // touched.
    set.symmetric = 7;
    DimFillToleranceFromFitTable(value_, &set);
    EXPECT_EQ(String(symmetric), kSign);
    EXPECT_EQ(set.symmetric, 7);

    // Without a value record the number of the text and the fit-class text's string are used.
    host.Host().Command().switches[3] = 1;
    const uint64_t bare = NewText("8", 114);
    DimToleranceTextSet other{};
    other.fitText = NewText("h6", 105);
    other.lowerText = NewText("x", 102);
    DimFillToleranceFromFitTable(bare, &other);
    EXPECT_EQ(String(other.lowerText), "-0.009");

    // Placing refits first while the switch is on.
    DimSetRefitOnPlace(1);
    WriteRecord("h6", "");
    // A plain upper text takes the place of the plus-minus one, so the h6 pair 0 and -9 appears in
    // full as " 0" and "-0.009".
    set.upperText = NewText("+1", 101);
    DimPlaceToleranceTexts(value_, &set);
    EXPECT_EQ(String(set.upperText), " 0");
    EXPECT_EQ(String(set.lowerText), "-0.009");
}

TEST_F(DimTolerancePlace, OnlyABareTableNameFromARecordIsUsed) {
    host.Host().Command().switches[3] = 1;
    DimToleranceTextSet set = Create(2, "+0.1", "-0.2");
    // Each table has its own lower deviation for H7, which tells which file was read; the default
    // table gives " 0". The files in other folders do exist, so " 0" there means the name was
    // refused, not that opening failed.
    WriteFile(SystemData("Other.dat"), "FitToler 1 2 H7 0 10 33 -44");
    WriteFile(SystemData("../Up.dat"), "FitToler 1 2 H7 0 10 55 -66");
    std::filesystem::create_directories(SystemData("sub"));
    WriteFile(SystemData("sub/Evil.dat"), "FitToler 1 2 H7 0 10 66 -77");
    const std::pair<const char*, const char*> cases[] = {
        {"Other.dat", "-0.044"}, {"..\\Up.dat", " 0"},  {"sub\\Evil.dat", " 0"},
        {"sub/Evil.dat", " 0"},  {"C:Other.dat", " 0"}, {"", " 0"},
    };
    for (const auto& [table, lower] : cases) {
        WriteRecord("H7", table);
        DimFillToleranceFromFitTable(value_, &set);
        EXPECT_EQ(String(set.lowerText), lower) << table;
        char current[20];
        EXPECT_STREQ(DimGetFitTableFileName(current), "TolerDim.dat") << table;  // restored
    }
}

TEST_F(DimTolerancePlace, AlongAnArcOutsideTheCircle) {
    uint8_t arc[kHostEntityRecordBytes] = {};
    Set<uint16_t>(arc, kType, kArc);
    SetPoint(arc, kCentre, {0, 0});
    Set<double>(arc, kRadius, 10);
    SetPoint(arc, kArcStartCos, {1, 0});
    SetPoint(arc, kArcEndCos, {0, 1});
    const uint64_t circle = NewEntity(arc);
    Move(value_, {0, 20}, 180);  // reads along the circle, outside it
    const GeoPoint end = Corner(value_, 2);
    const double rho = std::hypot(end.x, end.y), phi = std::atan2(end.y, end.x);
    DimToleranceTextLists lists{};
    lists.fitCount = 1;
    lists.fit[0] = NewText("h6", 105);
    lists.lowerCount = 1;
    lists.lower[0] = NewText("-0.2", 102);
    DimPlaceToleranceTextsOnArc(value_, circle, &lists);
    // The gap is divided by the arc's radius 10, not by the text's distance rho: 2 / 10 = 0.2
    // radians, which is a step of about 4 units out at the text.
    const double angle = phi - 2.0 / 10;  // clockwise by the fit gap on the arc's radius
    ExpectAt(Base(lists.fit[0]), {rho * std::cos(angle), rho * std::sin(angle)});
    uint8_t r[kHostEntityRecordBytes];
    Read(lists.fit[0], r);
    EXPECT_NEAR(std::atan2(Get<double>(r, kBaseSin), Get<double>(r, kBaseCos)), angle - kPi / 2, kTol);
    const GeoPoint lower = Base(lists.lower[0]);
    // The drop of 0.2 below the base line becomes a step of 0.2 towards the centre.
    EXPECT_NEAR(std::hypot(lower.x, lower.y), rho - 0.2, kTol);
    // The exact angle depends on the width of the fit-class text, so only the order is checked:
    // the lower text lies further clockwise.
    EXPECT_LT(std::atan2(lower.y, lower.x), angle);
}

TEST_F(DimTolerancePlace, AtTheLeadersEnd) {
    struct Case {
        double leaderDegrees;  // of the line from its second to its first point
        double textDegrees;
        double reference;
        uint8_t alignment;
        GeoPoint base;
    };
    dim_set::Set<double>(HostBlock228(), 0, 0.5);   // across the leader
    dim_set::Set<double>(HostBlock228(), 48, 1.5);  // along it
    const Case cases[] = {
        {90.0005, 0, 0, 9, {100, 10 - 1.5 - 2 * 3}},  // vertical: the tolerance's width lower
        {90.002, 0, 200, 3, {0, 0}},                  // not vertical: measured below
        {0, 180, 0, 3, {100 - 1.5, 10 - 0.5}},        // upside down to the right: 3 instead of 9
        {0, 0, 0, 9, {100 - 1.5 - 6, 10 + 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaderDegrees);
        const double a = c.leaderDegrees * kPi / 180;
        const uint64_t leader = NewLine({100 + 50 * std::cos(a), 10 + 50 * std::sin(a)}, {100, 10}, 0);
        Move(value_, {100, 10}, c.textDegrees);
        DimToleranceTextSet set{};
        set.lowerText = NewText("-0.1", 102);
        // The 2 is the gap by which the leader's first point is carried past the given point, and
        // the 3 is half the tolerance's width, hence the shifts of 2 * 3 = 6 in the expected
        // bases.
        DimPlaceTextAtLeaderEnd(c.reference, leader, value_, {100, 10}, 0, 2, 3, &set);
        uint8_t r[kHostEntityRecordBytes];
        Read(value_, r);
        EXPECT_EQ(r[kAlignment], c.alignment);
        uint8_t line[kHostEntityRecordBytes];
        Read(leader, line);
        // This case checks only the line: its start lies 2 beyond the point along the leader's
        // true angle, so x differs from 100 by about 0.00007, far more than kTol. Its base in the
        // table is a filler.
        if (c.leaderDegrees == 90.002) {
            ExpectAt(Point(line, kLineStart), {100 - 2 * std::cos(a), 10 - 2 * std::sin(a)});
            continue;
        }
        ExpectAt(Point(r, kOrigin), c.base);
        // A level leader has its gap along x, so y would show nothing.
        if (c.leaderDegrees != 0) {
            EXPECT_NEAR(Point(line, kLineStart).y, 10 - 2, kTol);  // the gap below the point
        }
    }
}

TEST_F(DimTolerancePlace, DeletingClearsTheToleranceKind) {
    DimToleranceTextSet set = Create(2, "+0.1", "-0.2");
    const uint64_t first = set.upperText;
    // The result tells whether a value record was found, not whether texts were deleted: here it
    // is 0 although the texts go.
    EXPECT_EQ(DimDeleteToleranceTexts(&set), 0);  // the text has no value record
    EXPECT_TRUE(Deleted(first));

    DimWriteValueRecord(value_, 0, 8, 0);
    set = Create(2, "+0.1", "-0.2");
    // Copied first, because deleting sets the set's fields to 0.
    const uint64_t upper = set.upperText, lower = set.lowerText;
    EXPECT_EQ(DimDeleteToleranceTexts(&set), 1);
    EXPECT_EQ(set.upperText, 0u);
    EXPECT_TRUE(Deleted(upper));
    EXPECT_TRUE(Deleted(lower));
    DimValueRecord record{};
    record.element = value_;
    ASSERT_EQ(DimReadValueRecord(&record), 1);
    EXPECT_EQ(record.toleranceKind, 0);
    EXPECT_EQ(DimDeleteToleranceTexts(&set), 1);  // the kind is 0 already

    set = Create(2, "+0.1", "-0.2");
    DimToleranceTextLists lists{};
    lists.upperCount = 1;
    lists.upper[0] = set.upperText;
    lists.lowerCount = 1;
    lists.lower[0] = set.lowerText;
    const uint64_t group = Group({value_, set.upperText, set.lowerText}, 1);
    // The list form clears the lists and not the set, so the set's numbers can still be used
    // below.
    EXPECT_EQ(DimDeleteToleranceTextLists(value_, &lists), 1);
    EXPECT_EQ(lists.upperCount, 0);
    EXPECT_TRUE(Deleted(set.lowerText));
    // The deleted texts have also left the group, and only the value text remains of its three
    // members.
    EXPECT_EQ(HostCountGroupMembers(group, 0), 1);
}

}  // namespace
