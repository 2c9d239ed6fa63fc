// Committing a primitive array: lines, arcs and texts become parts of one dimension group whose
// header carries the dimension's type, variant, tolerance mode and precision.
#include <cstring>
#include <vector>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_units.h"
#include "dimension/dim_test_support.h"
#include "dimension/generate/dim_commit.h"
#include "host/host_group.h"

namespace {

using namespace host_record;

// Fixture for the tests that hand primitive records to the commit functions. The three settings
// come first because the commits read them: for example, terminator type 5 is the byte later
// expected at a line's end.
class DimCommit : public DimTest {
protected:
    DimCommit() {
        HostBlock102()[dim_set::kPrecision] = 3;
        HostBlock228()[dim_set::kTerminatorType] = 5;
        SetSearchTolerance(0.01);
        // Five default records, of which the tests fill only indices 1 to 4. The count handed to
        // DimCommitPrimitives is therefore also the index of the last record.
        primitives_.assign(5, DimPrimitive{});
    }

    // Fills record i in place and returns a reference to it, so that a caller can add a terminator
    // in the same statement. Fields not set here keep the defaults from the constructor.
    DimPrimitive& Line(int i, GeoPoint a, GeoPoint b, int32_t kind) {
        DimPrimitive& p = primitives_[i];
        p.type = kLine;
        p.kind = kind;
        p.start = a;
        p.end = b;
        return p;
    }

    std::vector<DimPrimitive> primitives_;
};

TEST_F(DimCommit, ToleranceOnlyModeBeforeAnyTextCreatesNothing) {
    // A result of 0 alone would not show that the drawing stayed untouched, so the number of
    // entities is compared as well.
    const size_t before = host->Entities().Handles(drawing).size();
    primitives_[1].type = kText;
    std::strcpy(primitives_[1].text, "12");
    // An upper tolerance is present, so the 0 below does not come from having no tolerance to
    // write.
    std::strcpy(DimGetTextInput().upper, "+0.1");
    EXPECT_EQ(DimCommitTextPrimitive(1, primitives_.data(), 0, 3), 0u);
    EXPECT_EQ(host->Entities().Handles(drawing).size(), before);
}

TEST_F(DimCommit, CommitsTheHostRefusesAnswerZeroAndAddNothing) {
    SetSearchTolerance(-1);  // a line of length 0 passes the length test and reaches the host
    Line(1, {5, 5}, {5, 5}, 180);
    DimPrimitive& arc = primitives_[2];
    arc.type = kArc;
    arc.kind = 120;
    arc.radius = 0;  // the host takes no arc without a radius
    arc.startDirection = {1, 0};
    arc.endDirection = {0, 1};
    const size_t before = host->Entities().Handles(drawing).size();
    // The list starts empty and has to stay empty: a refused entity must not be added to it as a
    // handle of 0.
    const uint64_t list = HostCreateEntityList();
    EXPECT_EQ(DimCommitLinePrimitive(1, primitives_.data(), list), 0);
    EXPECT_EQ(DimCommitArcPrimitive(2, primitives_.data(), list), 0);
    EXPECT_EQ(HostCountListEntities(list), 0);
    HostFreeEntityList(list);
    EXPECT_EQ(host->Entities().Handles(drawing).size(), before);
}

TEST_F(DimCommit, ArrayBecomesOneGroupWithTheRadiusHeader) {
    Line(1, {5, 5}, {5, 5}, 180);  // length 0: skipped
    Line(2, {0, 0}, {10, 0}, 180).endTerminator = 1;
    DimPrimitive& arc = primitives_[3];
    arc.type = kArc;
    arc.kind = 120;
    arc.radius = 10;
    arc.centre = {0, 0};
    arc.startDirection = {1, 0};
    arc.endDirection = {0, 1};
    DimPrimitive& text = primitives_[4];
    text.type = kText;
    text.kind = 181;
    text.alignment = 7;
    text.basePoint = {2, 1};
    text.height = 2.5;
    text.angle = 0;
    text.value = 10;
    text.precision = 2;
    std::strcpy(text.text, "R10");

    const uint64_t list = HostCreateEntityList();
    // Committed alone first to see its return value. It adds nothing to the list, so the same
    // record can go through again with the whole array below.
    EXPECT_EQ(DimCommitLinePrimitive(1, primitives_.data(), list), 0);
    DimCommitPrimitives(primitives_.data(), 4, 0, true, list);
    const uint64_t group = DimMakeDimensionGroup(DimFillRadiusGroupHeader(1, 3, 2), list);
    ASSERT_NE(group, 0u);

    const std::vector<uint64_t> members = Members(group);
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(Get<uint16_t>(Stored(members[0]), kType), kLine);
    EXPECT_EQ(Get<uint16_t>(Stored(members[0]), kKind), 180);
    EXPECT_EQ(Stored(members[0])[kEndLineEnd], 5);  // the request takes the set's terminator
    EXPECT_EQ(Stored(members[0])[kStartLineEnd], 0);
    EXPECT_EQ(Get<uint16_t>(Stored(members[1]), kType), kArc);
    EXPECT_EQ(Get<double>(Stored(members[1]), kRadius), 10);
    EXPECT_EQ(Get<uint16_t>(Stored(members[2]), kType), kText);
    EXPECT_EQ(Get<uint16_t>(Stored(members[2]), kKind), 181);
    EXPECT_EQ(Stored(members[2])[kAlignment], 7);
    // The three characters of "R10", without the terminating zero.
    EXPECT_EQ(Get<uint16_t>(Stored(members[2]), kCharCount), 3);

    // The header bytes as the group keeps them.
    const uint8_t* g = Stored(group);
    // Pairs of byte offset and expected 16-bit value. Plain offsets are used so that the stored
    // layout itself is checked, not just the agreement of named constants.
    const uint16_t expected[][2] = {{16, kGroup}, {18, 0}, {20, 0}, {22, DimGetOutputLayer()},
                                    {32, 2},      {34, 2}, {36, 0}, {38, 1},
                                    {40, 3},      {42, 2}, {44, 0}, {46, 3}};
    for (const auto& e : expected) EXPECT_EQ(Get<uint16_t>(g, e[0]), e[1]) << "byte " << e[0];
}

TEST_F(DimCommit, HeaderFillersSetSubtypeAndUnit) {
    EXPECT_EQ(Get<uint16_t>(DimFillDiameterGroupHeader(0, 1, 0), dim_group_header::kSubtype), 1);
    const uint8_t* angular = DimFillAngularGroupHeader(4, 2, 2);
    // The first argument, 4, comes back as the subtype, while the dimension type is 3 for the
    // angular filler.
    EXPECT_EQ(Get<uint16_t>(angular, dim_group_header::kDimensionType), 3);
    EXPECT_EQ(Get<uint16_t>(angular, dim_group_header::kSubtype), 4);
    EXPECT_EQ(Get<uint16_t>(angular, dim_group_header::kTextFlag), 0);
}

TEST_F(DimCommit, ToleranceModeFollowsTheTextInput) {
    struct Case {
        const char* fit;
        const char* upper;
        const char* lower;
        int32_t mode;
    };
    // A fit class counts from two characters on and then wins over the deviations: "H7" with
    // "+0.1" gives 1, "H" with "+0.1" gives 2. A deviation that is only a sign does not count, so
    // "+" and "-" give 0, while one real deviation on either side is enough for 2.
    const Case cases[] = {
        {"", "", "", 0}, {"H7", "+0.1", "", 1}, {"H", "+0.1", "", 2}, {"", "", "-0.1", 2}, {"", "+", "-", 0}};
    for (const Case& c : cases) {
        // The text input is shared state that outlives a row, so it is emptied before the next
        // strings are copied in.
        DimClearTextInput();
        std::strcpy(DimGetTextInput().fitClass, c.fit);
        std::strcpy(DimGetTextInput().upper, c.upper);
        std::strcpy(DimGetTextInput().lower, c.lower);
        EXPECT_EQ(DimTextInputToleranceMode(), c.mode) << c.fit << c.upper << c.lower;
    }
}

}  // namespace
