// Angular and arc-length dimensions drawn again from a broken arc segment: arcs, terminators,
// extension lines, layout and records, for both families from one table.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "dimension/generate/dim_create_angular.h"
#include "dimension/generate/dim_creator_test_support.h"
#include "dimension/rebuild/dim_anchor_records.h"

namespace {

constexpr uint8_t kArrow = 0x45;
constexpr double kDegree = kGeoPi / 180;
const GeoPoint kCentre{0, 0};
constexpr double kRadius = 10;

// Angles come in degrees. No centre is added, which is right only because kCentre is the origin.
GeoPoint Polar(double degrees, double r = kRadius) {
    return {r * std::cos(degrees * kDegree), r * std::sin(degrees * kDegree)};
}
// The angle at which the chord from the arc's point at `degrees` is `chord` long.
double ChordBack(double degrees, double chord) { return degrees - 2 * std::asin(chord / (2 * kRadius)) / kDegree; }
// An extension line along the ray at `degrees`, from beyond the arc (first end) to near the centre.
DimExtensionBlock Ray(double degrees) {
    // The origin at radius 1 lies apart from both ends of the line, so the A1 anchor can be told
    // from them when it is read back.
    return DimCreatorTest::Ext(Polar(degrees, 1), Polar(degrees, 12), Polar(degrees, 2));
}
// The final 0 marks the extension line as absent, so none is drawn. Its origin (3, 4) still
// matters: the A1 anchor must report it even without a line.
const DimExtensionBlock kNone = DimCreatorTest::Ext({3, 4}, {0, 0}, {0, 0}, 0);

// Both creators share one signature and draw the same geometry, so the expected parts are written
// once, in angular terms, and For() turns them into those of the family under test.
class DimCreateAngular : public DimCreatorTest {
protected:
    using Creator = uint64_t (*)(GeoPoint, double, double, double, DimExtensionBlock, DimExtensionBlock);
    struct Family {
        const char* name;
        Creator create;
        std::map<uint16_t, uint16_t> kinds;  // angular kind -> this family's
        bool reversed;                       // extension lines drawn from their second end
        uint16_t dimensionType, arcLength;
    };
    // The empty map leaves the kinds as they stand in the table, which is already written for this
    // family.
    const Family angular{"angular", DimCreateAngularFromRecord, {}, true, 3, 0};
    // The mapping is not one to one: arc 131 and its text 132 both become 182, and 133 and 134
    // both become 184. Expected parts can therefore be translated from angular kinds but not back.
    const Family arcLength{"arc length",
                           DimCreateArcLengthFromRecord,
                           {{130, 180}, {131, 182}, {132, 182}, {139, 183}, {133, 184}, {134, 184}, {135, 186}},
                           false,
                           8,
                           1};

    // The expected parts of the angular family as the given family makes them.
    static std::vector<Part> For(const Family& f, std::vector<Part> parts) {
        for (Part& p : parts) {
            if (f.kinds.count(p.kind) != 0) p.kind = f.kinds.at(p.kind);
            // The table lists extension lines as the angular creator draws them, so the ends are
            // swapped for the family that starts from the first end. Arcs keep their direction in
            // both families.
            if (p.type == host_record::kLine && !f.reversed) std::swap(p.a, p.b);
        }
        return parts;
    }
    // Runs from radius 2 out to 12, the reverse of the block Ray() builds, because the angular
    // creator starts at the second end.
    static Part ExtLine(double degrees) { return Line(130, Polar(degrees, 2), Polar(degrees, 12)); }
};

TEST_F(DimCreateAngular, ArcsTerminatorsLayoutAndRecordsOfBothFamilies) {
    struct Case {
        const char* name;
        DimExtensionBlock e1, e2;
        DimTerminatorPart t1, t2;
        std::vector<Part> parts;  // angular kinds, extension lines as the angular creator draws them
        uint16_t angularLayout;
    };
    // Chords on the radius of 10 turned into angles: 1.5 spans 2 asin(0.075), about 8.6 degrees,
    // so d15 is about 111.4; 0.8 spans about 4.6 degrees, so d08 is about 115.4. The negative
    // chord steps forward instead, which puts s15 at about 38.6.
    const double d15 = ChordBack(120, 1.5), d08 = ChordBack(120, 0.8), s15 = ChordBack(30, -1.5);
    // Expected arcs are given in radians, while the creators take their angles in degrees.
    const double a30 = 30 * kDegree, a120 = 120 * kDegree, a40 = 40 * kDegree, a110 = 110 * kDegree;
    const Case cases[] = {
        {"terminators at the ends",
         Ray(30),
         Ray(120),
         Term(3, 1, Polar(30)),
         Term(3, 1, Polar(120)),
         {ExtLine(30), ExtLine(120), Arc(131, a30, a120, kArrow, kArrow), TextPart(132)},
         1},
        {"0.8 off the end is at the end",
         Ray(30),
         Ray(d08),
         Term(3, 1, Polar(30)),
         Term(3, 1, Polar(120)),
         {ExtLine(30), ExtLine(d08), Arc(131, a30, a120, kArrow, kArrow), TextPart(132)},
         1},
        {"1.5 off the end cuts the arc",
         Ray(30),
         Ray(d15),
         Term(3, 1, Polar(30)),
         Term(3, 1, Polar(120)),
         {ExtLine(30), ExtLine(d15), Arc(139, a30, d15 * kDegree, kArrow, kArrow), TextPart(134),
          Arc(133, d15 * kDegree, a120)},
         99},
        // The mirror at the start: the dimension arc runs from the cut to the end, and slot 1 sits
        // at the cut on it (state 1) or on the piece beyond (state 2); slot 2 stays at the end.
        {"1.5 off the start cuts the arc",
         Ray(s15),
         Ray(120),
         Term(3, 1, Polar(30)),
         Term(3, 1, Polar(120)),
         {ExtLine(s15), ExtLine(120), Arc(139, s15 * kDegree, a120, kArrow, kArrow), TextPart(134),
          Arc(133, a30, s15 * kDegree)},
         99},
        {"1.5 off the start, terminator beyond the cut",
         Ray(s15),
         Ray(120),
         Term(3, 2, Polar(30)),
         Term(3, 1, Polar(120)),
         {ExtLine(s15), ExtLine(120), Arc(139, s15 * kDegree, a120, 0, kArrow), TextPart(134),
          Arc(133, a30, s15 * kDegree, 0, kArrow)},
         99},
        {"equal overhangs",
         Ray(40),
         Ray(110),
         Term(3, 1, Polar(30)),
         Term(3, 1, Polar(120)),
         {ExtLine(40), ExtLine(110), Arc(139, a40, a110, kArrow, kArrow), TextPart(134), Arc(133, a30, a40),
          Arc(135, a110, a120)},
         4},
        {"unequal overhangs, terminators outside",
         Ray(40),
         Ray(105),
         Term(3, 2, Polar(30)),
         Term(3, 2, Polar(120)),
         {ExtLine(40), ExtLine(105), Arc(139, a40, 105 * kDegree), TextPart(134), Arc(133, a30, a40, 0, kArrow),
          Arc(135, 105 * kDegree, a120, kArrow, 0)},
         1},
        {"no extension line and no terminator at the start",
         kNone,
         Ray(120),
         Term(0, 0, {}),
         Term(3, 1, Polar(120)),
         {ExtLine(120), Arc(131, a30, a120, 0, kArrow), TextPart(132)},
         1},
    };
    for (const Family* family : {&angular, &arcLength}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(family->name) + ": " + c.name);
            // The creators receive no terminators as arguments and take them from slots 1 and 2,
            // so both must be stored before each call. They are stored anew for each family too,
            // since a creator may change slot 1, as checked below.
            DimStoreTerminatorPart(1, c.t1);
            DimStoreTerminatorPart(2, c.t2);
            const uint64_t group = family->create(kCentre, kRadius, 30, 120, c.e1, c.e2);
            // The arc-length family reports layout 1 in every row, whether the arc is cut or not.
            const uint16_t layout = family == &angular ? c.angularLayout : 1;
            ExpectGroup(group, For(*family, c.parts), {301, family->dimensionType, 0, family->arcLength, layout},
                        "A1 A2 B1 B2 DelInfoAfterChange1 DelInfoAfterChange2");
            GeoPoint base{}, at{};
            int32_t first = 0, second = 0;
            double value = 0;
            ASSERT_EQ(DimReadAnchorRecord(group, &base, &at, &first, &second, &value, "A1", 1), 1);
            EXPECT_NEAR(at.x, c.e1.origin.x, 1e-12);
            EXPECT_NEAR(at.y, c.e1.origin.y, 1e-12);
            // A start without terminator takes the arc's start point and counts as present.
            const DimTerminatorPart& start = DimGetTerminatorSlot(1).current;
            // Read after the creator has run: the row stored state 0 and an empty point, so the
            // state 1 and the point at 30 degrees seen here were written by the creator.
            if (c.t1.state == 0) {
                EXPECT_EQ(start.state, 1);
                EXPECT_EQ(start.code, 0);
                EXPECT_NEAR(start.at.x, Polar(30).x, 1e-12);
            }
        }
    }
}

// With both angles at 45 an arc would have no extent, so the drawn arc stops 0.001 radians short
// of its start, at about 0.7844 instead of 0.7854. The true angles survive only in the record
// attached to the arc.
TEST_F(DimCreateAngular, EqualAnglesMakeAFullCircleCarryingTheDimensionArc) {
    for (auto create : {DimCreateAngularFromRecord, DimCreateArcLengthFromRecord}) {
        DimStoreTerminatorPart(1, Term(0, 0, {}));
        DimStoreTerminatorPart(2, Term(0, 0, {}));
        const uint64_t group = create({5, 5}, kRadius, 45, 45, kNone, kNone);
        // Called for its side effect: it fills the fixture's member list that the following lines
        // read.
        Members(group);
        // No extension lines and no cut pieces, so the arc has just one companion.
        ASSERT_EQ(members.size(), 2u);
        const uint8_t* arc = host->Entities().Record(members[0]);
        ASSERT_EQ(host_record::Type(arc), host_record::kArc);
        EXPECT_NEAR(std::atan2(host_record::Get<double>(arc, host_record::kArcEndSin),
                               host_record::Get<double>(arc, host_record::kArcEndCos)),
                    45 * kDegree - 0.001, 1e-12);
        DimArcLineRecord data{};
        ASSERT_EQ(DimReadArcLineRecord(members[0], &data), 1);
        EXPECT_EQ(data.centre.x, 5);
        EXPECT_EQ(data.radius, kRadius);
        // The record keeps the angles as passed, in degrees and without the 0.001 gap. The sweep
        // is their difference, 0, so a reader has to take 0 here as the full circle.
        EXPECT_EQ(data.startAngle, 45);
        EXPECT_EQ(data.endAngle, 45);
        EXPECT_EQ(data.sweep, 0);
        // The name is looked up on the arc entity itself, not on the group.
        EXPECT_EQ(RecordNames(members[0], kHostOwnerEntity), "SxfArcDimLine");
    }
}

}  // namespace
