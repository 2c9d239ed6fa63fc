#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/dim_test_support.h"
#include "dimension/search/dim_circle_search.h"
#include "dimension/search/dim_search_state.h"
#include "host/host_search.h"
#include "hostsim/sim_input.h"
#include "hostsim/sim_search.h"

namespace {

namespace hr = host_record;

class DimCircleSearch : public DimTest {
protected:
    DimCircleSearch() {
        SetSearchTolerance(0.1);
        Drawing().settings.scale = 1;
    }
    // Whether the library's filter still stands in the host (its restore ends it).
    bool FilterLeftInForce() { return hostsim::SearchStateOf(host.Host()).filterInForce; }
};

constexpr double kPi = 3.141592653589793;

// How an element meets a circle of radius 5 at the origin, an arc of it, or a line along the x
// axis from 0 to 10.
TEST_F(DimCircleSearch, ClassifyContact) {
    const uint64_t circle = NewCircle({0, 0}, 5);
    const uint64_t line = NewLine({0, 0}, {10, 0});
    struct Case {
        const char* name;
        bool aroundCircle;
        std::function<uint64_t()> make;
        int32_t result, kind, end;
        GeoPoint point;
    } cases[] = {
        {"tangent line starting at the contact",
         true,
         [&] {
             return NewLine({5, 0}, {5, 4});
         },
         1,
         1,
         2,
         {5, 4}},
        {"tangent line ending at the contact",
         true,
         [&] {
             return NewLine({5, -4}, {5, 0});
         },
         1,
         1,
         1,
         {5, -4}},
        {"tangent line touching between its ends",
         true,
         [&] {
             return NewLine({5, -4}, {5, 4});
         },
         1,
         2,
         0,
         {5, 0}},
        {"line crossing twice without an end on it",
         true,
         [&] {
             return NewLine({-10, 0}, {10, 0});
         },
         0,
         0,
         0,
         {5, 0}},
        {"line leaving from the circle",
         true,
         [&] {
             return NewLine({5, 0}, {10, 0});
         },
         1,
         3,
         0,
         {5, 0}},
        {"chord with both ends on the circle",
         true,
         [&] {
             return NewLine({-5, 0}, {5, 0});
         },
         4,
         0,
         0,
         {5, 0}},
        {"line far away",
         true,
         [&] {
             return NewLine({10, 10}, {20, 10});
         },
         0,
         0,
         0,
         {}},
        {"circle crossing twice",
         true,
         [&] {
             return NewCircle({8, 0}, 5);
         },
         2,
         12,
         0,
         {}},
        {"arc crossing once",
         true,
         [&] {
             return NewCircle({8, 0}, 5, hr::kArc, kPi / 2, kPi);
         },
         1,
         11,
         0,
         {}},
        {"circle touching from outside",
         true,
         [&] {
             return NewCircle({10, 0}, 5);
         },
         1,
         1,
         3,
         {0, 0}},
        {"line starting on the line",
         false,
         [&] {
             return NewLine({10, 0}, {10, 5});
         },
         1,
         1,
         2,
         {10, 5}},
        {"line ending on the line",
         false,
         [&] {
             return NewLine({5, -3}, {5, 0});
         },
         1,
         1,
         1,
         {5, -3}},
        {"line crossing the line",
         false,
         [&] {
             return NewLine({5, -1}, {5, 1});
         },
         1,
         2,
         0,
         {}},
        {"lines meeting on extensions",
         false,
         [&] {
             return NewLine({20, -1}, {20, -3});
         },
         0,
         0,
         0,
         {}},
    };
    for (const Case& c : cases) {
        int32_t kind = -1, end = -1;
        GeoPoint point{-1, -1};
        const uint64_t other = c.make();
        EXPECT_EQ(DimClassifyContact(c.aroundCircle ? circle : line, other, &kind, &end, &point), c.result) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_EQ(end, c.end) << c.name;
        EXPECT_NEAR(point.x, c.point.x, 1e-9) << c.name;
        EXPECT_NEAR(point.y, c.point.y, 1e-9) << c.name;
    }
    int32_t kind = -1, end = -1;
    GeoPoint point{};
    EXPECT_EQ(DimClassifyContact(circle, 0, &kind, &end, &point), 0);  // nothing to read
    EXPECT_EQ(kind, 0);
}

// A radius dimension line from (0, 0) to (10, 0) with two circles through its end.
class DimCircleAtLineEnds : public DimCircleSearch {
protected:
    DimCircleAtLineEnds() {
        first = NewCircle({13, 0}, 3);
        second = NewCircle({7, 0}, 3);
        line = NewLine({0, 0}, {10, 0}, 120);
    }
    struct Found {
        int32_t result;
        double radius = -1;
        GeoPoint centre{};
        uint64_t circle = 0;
        int32_t type = 0;
    };
    Found Search(uint64_t element, double margin = 0.5) {
        Found f{};
        f.result = DimFindCircleAtLineEnds(element, &f.radius, &f.centre, &f.circle, &f.type, margin);
        EXPECT_EQ(DimGetNoCandidateChoice(), 0);
        EXPECT_FALSE(FilterLeftInForce());
        return f;
    }
    uint64_t first = 0, second = 0, line = 0;
};

TEST_F(DimCircleAtLineEnds, TwoCandidatesWithAndWithoutTheNoChoiceFlag) {
    Answers("no\n");
    DimSetNoCandidateChoice(1);
    Found f = Search(line);
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(f.circle, first);
    EXPECT_EQ(Script().size(), 1u);  // no question asked
    Script().clear();

    Answers("no\nyes\n");
    f = Search(line);
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(f.circle, second);
    EXPECT_EQ(f.type, hr::kCircle);
    EXPECT_DOUBLE_EQ(f.radius, 3);
    EXPECT_DOUBLE_EQ(f.centre.x, 7);
    EXPECT_TRUE(Script().empty());

    // Refusing both takes none; the outputs name the last candidate met.
    Answers("no\nno\n");
    f = Search(line);
    EXPECT_EQ(f.result, 1);
    EXPECT_EQ(f.circle, second);
    EXPECT_TRUE(Script().empty());

    DimBeginBatchMode();
    Answers("no\n");
    EXPECT_EQ(Search(line).circle, first);
    EXPECT_EQ(Script().size(), 1u);
    DimEndBatchMode();
}

TEST_F(DimCircleAtLineEnds, PassesAndHalfSizes) {
    // A circle met in both passes and both lists is one candidate, taken without a question.
    const uint64_t both = NewCircle({5, 100}, 5);
    Found f = Search(NewLine({0, 100}, {10, 100}, 121));
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(f.circle, both);

    // Kinds 127 and 321 look at the end only.
    const uint64_t atStart = NewCircle({-2, 20}, 2);
    for (uint16_t kind : {127, 321, 120, 0}) {
        f = Search(NewLine({0, 20}, {10, 20}, kind));
        EXPECT_EQ(f.result, kind == 127 || kind == 321 ? 1 : 0) << kind;
        EXPECT_EQ(f.circle, f.result == 0 ? atStart : 0u) << kind;
    }

    // An arc is searched with margin / scale plus the attribute set's extension gap, a line with
    // margin / scale alone.
    const double gap = 1;
    std::memcpy(HostBlock228() + 8, &gap, sizeof gap);
    const uint64_t near = NewCircle({31.2, 40}, 1);  // 0.2 from the arc's end point (30, 40)
    const uint64_t arc = NewCircle({20, 40}, 10, hr::kArc, kPi / 2, 0);
    EXPECT_EQ(Search(arc, 0.1).circle, near);
    NewCircle({31.2, 60}, 1);
    EXPECT_EQ(Search(NewLine({25, 60}, {30, 60}), 0.1).result, 1);

    // An element that is neither a line nor an arc finds nothing and clears the flag.
    DimSetNoCandidateChoice(1);
    EXPECT_EQ(Search(both).result, 1);
}

// A circle of radius 5 at the origin and what touches it.
TEST_F(DimCircleSearch, ContactsAroundACircle) {
    const uint64_t circle = NewCircle({0, 0}, 5);
    const uint64_t tangent = NewLine({5, 0}, {5, 3});  // inside the box: first list, kind 1
    const uint64_t leaving = NewLine({0, 5}, {0, 9});  // crosses the box: second list, kind 3
    NewLine({-9, 1}, {9, 1});                          // meets twice, no end on it
    NewLine({-5, 0}, {-5, 3}, 112);                    // a dimension part
    const uint64_t touching = NewCircle({0, 8}, 3);    // crosses the box, touches once
    std::vector<DimContactRecord> records(kDimContactRecords);
    std::memset(records.data(), 0xEE, records.size() * sizeof(DimContactRecord));

    EXPECT_EQ(DimFindContactsAroundCircle(circle, 1, records.data()), 0);
    EXPECT_EQ(records[0].first.element, tangent);
    EXPECT_EQ(records[0].first.kind, 1);
    EXPECT_EQ(records[0].first.end, 2);
    EXPECT_DOUBLE_EQ(records[0].first.point.y, 3);
    EXPECT_EQ(records[1].first.element, 0u);
    EXPECT_EQ(records[0].second.element, touching);
    EXPECT_EQ(records[1].second.element, 0u);
    EXPECT_EQ(records[199].first.element, 0u);  // every record cleared

    EXPECT_EQ(DimFindContactsAroundCircle(circle, -1, records.data()), 0);
    EXPECT_EQ(records[0].second.element, leaving);
    EXPECT_EQ(records[0].second.kind, 3);
    EXPECT_EQ(records[1].second.element, touching);
    EXPECT_EQ(records[2].second.element, 0u);
    EXPECT_FALSE(FilterLeftInForce());

    EXPECT_EQ(DimCollectAroundCircle(circle, 0, records.data()), 0);
    int held = 0;
    for (const DimContactRecord& r : records) held += (r.first.element != 0) + (r.second.element != 0);
    EXPECT_EQ(held, 5);

    EXPECT_EQ(DimFindContactsAroundCircle(tangent, 1, records.data()), 1);  // no circle
    EXPECT_EQ(DimCollectAroundCircle(tangent, 0, records.data()), 1);
    EXPECT_EQ(DimCollectAroundCircle(NewCircle({50, 50}, 1), 0, records.data()), 1);  // nothing near
}

TEST_F(DimCircleSearch, ContactsAlongALine) {
    const uint64_t line = NewLine({0, 0}, {10, 0});
    const uint64_t starting = NewLine({10, 0}, {10, 0.05});  // inside the frame
    const uint64_t crossing = NewLine({5, -3}, {5, 3});
    NewLine({2, -3}, {2, 3}, 110);  // a dimension part: collected only
    NewLine({0, 1}, {10, 1});       // beside the frame
    std::vector<DimContactRecord> records(kDimContactRecords);
    EXPECT_EQ(DimFindContactsAlongLine(line, 0, records.data()), 0);
    EXPECT_EQ(records[0].first.element, starting);
    EXPECT_EQ(records[0].first.kind, 1);
    EXPECT_EQ(records[0].first.end, 2);
    EXPECT_EQ(records[0].second.element, crossing);
    EXPECT_EQ(records[0].second.kind, 2);
    EXPECT_EQ(records[1].second.element, 0u);

    EXPECT_EQ(DimCollectAlongLine(line, 0, records.data()), 0);
    EXPECT_EQ(records[0].first.element, starting);
    EXPECT_EQ(records[2].second.element, 0u);
    EXPECT_NE(records[1].second.element, 0u);
    EXPECT_FALSE(FilterLeftInForce());

    const uint64_t circle = NewCircle({0, 0}, 1);
    EXPECT_EQ(DimFindContactsAlongLine(circle, 0, records.data()), 1);
    EXPECT_EQ(DimCollectAlongLine(circle, 0, records.data()), 1);
}

// Circles centred on the segment's start: at most the 20 places of the caller, with the
// conditions given back.
TEST_F(DimCircleSearch, CirclesAlongASegment) {
    std::vector<uint64_t> circles;
    for (int i = 1; i <= 25; ++i) circles.push_back(NewCircle({0, 0}, i));
    NewCircle({0.5, 0}, 2);                 // centre away from the start
    NewCircle({0, 0}, 3, hr::kArc, -1, 1);  // an arc
    HostSetConditionItem3(kHostSearchSet, 0xFFFF);
    uint64_t found[kDimSegmentCircles + 1] = {};
    found[kDimSegmentCircles] = 77;
    EXPECT_EQ(DimFindCirclesAlongSegment(3, {0, 0}, 100, found, {40, 0}), kDimSegmentCircles);
    EXPECT_EQ(found[0], circles[0]);
    EXPECT_EQ(found[19], circles[19]);
    EXPECT_EQ(found[kDimSegmentCircles], 77u);
    EXPECT_FALSE(FilterLeftInForce());
    EXPECT_EQ(HostGetConditionItem3(kHostSearchSet), 0xFFFF);

    EXPECT_EQ(DimFindCirclesAlongSegment(3, {0, 0}, 3.5, found, {40, 0}), 3);
    EXPECT_EQ(DimFindCirclesAlongSegment(4, {0, 0}, 100, found, {40, 0}), 1);
    EXPECT_EQ(DimFindCirclesAlongSegment(3, {60, 60}, 100, found, {70, 60}), 0);
}

// A chamfer dimension line from (0, 0) to (10, 0) and lines at its start.
TEST_F(DimCircleSearch, ChamferLineAtTheEnds) {
    const uint64_t dimLine = NewLine({0, 0}, {10, 0}, 140);
    uint64_t found = 77;
    EXPECT_EQ(DimFindChamferLine(dimLine, &found, 0.5, 0), 0);
    EXPECT_EQ(found, 0u);

    const uint64_t chamfer = NewLine({0, 0.1}, {0.2, 0.2}, 13);  // inside the box: first list
    EXPECT_EQ(DimFindChamferLine(dimLine, &found, 0.5, 0), 1);
    EXPECT_EQ(found, chamfer);
    const uint64_t plain = NewLine({0.1, 0}, {0.2, 0.1});  // no dimension part, first list
    EXPECT_EQ(DimFindChamferLine(dimLine, &found, 0.5, 1), 1);
    EXPECT_EQ(found, plain);  // the last one wins

    // A chamfer dimension line of the second list replaces the chamfer line of the first.
    const uint64_t chamferDim = NewLine({0, 0}, {-5, -5}, 142);
    EXPECT_EQ(DimFindChamferLine(dimLine, &found, 0.5, 0), 2);
    EXPECT_EQ(found, chamferDim);
    EXPECT_FALSE(FilterLeftInForce());

    // An element that is no line finds nothing.
    found = 77;
    EXPECT_EQ(DimFindChamferLine(NewCircle({0, 0}, 1), &found, 0.5, 0), 0);
    EXPECT_EQ(found, 0u);
}

}  // namespace
