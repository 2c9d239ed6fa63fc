/*
 * Checks the searches that find drawn elements at a point, at a line's ends or beside a text. A
 * test draws its geometry, calls a search and compares the returned count with the element id
 * written through the out pointer. For the interactive pick it also queues yes/no answers
 * beforehand and looks at what is left of them, which shows how many questions were asked.
 */
#include <cmath>
#include <cstring>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/dim_test_support.h"
#include "dimension/search/dim_pick_search.h"
#include "hostsim/sim_input.h"

namespace {

namespace hr = host_record;

class DimPickSearch : public DimTest {
protected:
    DimPickSearch() {
        SetSearchTolerance(0.5);  // a wide host tolerance: the picks must not use it
        Drawing().settings.scale = 1;
    }
};

// Three circles around the point: the user's answers decide, one question per candidate.
TEST_F(DimPickSearch, TheUserChoosesAmongCandidates) {
    const uint64_t first = NewCircle({0, 1}, 1);
    const uint64_t second = NewCircle({1, 0}, 1);
    NewCircle({-1, 0}, 1);
    uint64_t picked = 0;
    // The circles are offered in drawing order: the first is refused and the second accepted, so
    // the third is not asked about and both answers are used up.
    Answers("no\nyes\n");
    EXPECT_EQ(DimPickElementNearPoint({0, 0}, &picked, 0, 0.2), 1);
    EXPECT_EQ(picked, second);
    EXPECT_TRUE(Script().empty());

    // 77 is a marker: refusing all three candidates returns 0 and leaves the caller's variable
    // alone.
    picked = 77;
    Answers("no\nno\nno\n");
    EXPECT_EQ(DimPickElementNearPoint({0, 0}, &picked, 0, 0.2), 0);
    EXPECT_EQ(picked, 77u);
    EXPECT_TRUE(Script().empty());

    // Excluding one leaves two; in batch mode the first is taken without a question.
    Answers("no\nyes\n");
    EXPECT_EQ(DimPickElementNearPoint({0, 0}, &picked, second, 0.2), 1);
    EXPECT_NE(picked, first);
    DimBeginBatchMode();
    Answers("no\n");
    EXPECT_EQ(DimPickElementNearPoint({0, 0}, &picked, 0, 0.2), 1);
    EXPECT_EQ(picked, first);
    EXPECT_EQ(Script().size(), 1u);
    DimEndBatchMode();
    Script().clear();
}

TEST_F(DimPickSearch, OnlyCirclesArcsAndKind13LinesAreCandidates) {
    NewLine({-1, 0}, {1, 0}, 0);
    NewLine({0, -1}, {0, 1}, 112);
    const uint64_t circle = NewCircle({0, 1}, 1);
    Answers("no\n");
    uint64_t picked = 0;
    EXPECT_EQ(DimPickElementNearPoint({0, 0}, &picked, 0, 0.2), 1);
    EXPECT_EQ(picked, circle);
    EXPECT_EQ(Script().size(), 1u);  // no question asked
    Script().clear();
    // This line passes 0.1 from the point, inside the 0.2 reach, so together with the circle there
    // are now two candidates and the questions start.
    const uint64_t marked = NewLine({-1, 0.1}, {1, 0.1}, 13);
    Answers("no\nyes\n");
    EXPECT_EQ(DimPickElementNearPoint({0, 0}, &picked, 0, 0.2), 1);
    EXPECT_EQ(picked, marked);
}

TEST_F(DimPickSearch, LinesThroughAPointWithin1e5) {
    constexpr double kPi = 3.141592653589793;
    const uint64_t element = NewLine({-5, 5}, {5, 5}, 0);
    const uint64_t through = NewLine({-1, -1}, {1, 1}, 0);
    NewLine({-1, 2e-5}, {1, 2e-5}, 0);  // misses by 2e-5
    uint64_t found = 0;
    EXPECT_EQ(DimFindLinesThroughPoint(element, {0, 0}, &found, 0.2), 1);
    EXPECT_EQ(found, through);

    // For an arc only the lines along its radius at the point count.
    const uint64_t arc = NewCircle({10, 0}, 10, hr::kArc, kPi / 2, 3 * kPi / 2);
    const double off = 0.005 * kPi / 180;  // 90.005 degrees to the radius
    NewLine({-std::sin(off), -std::cos(off)}, {std::sin(off), std::cos(off)}, 0);
    const double back = 0.00005 * kPi / 180;
    const uint64_t radial = NewLine({2, 2 * std::sin(back)}, {-2, -2 * std::sin(back)}, 0);  // 180.00005
    // The diagonal found before still passes through the point, but at 45 degrees to the radius,
    // so it no longer counts.
    EXPECT_EQ(DimFindLinesThroughPoint(arc, {0, 0}, &found, 0.2), 1);
    EXPECT_EQ(found, radial);
}

TEST_F(DimPickSearch, AlignedLineAtTheEnds) {
    const uint64_t line = NewLine({0, 0}, {10, 0}, 0);
    const uint64_t onward = NewLine({10, 0}, {20, 0}, 0);
    NewLine({10, 0}, {10, 5}, 0);
    uint64_t found = 0;
    EXPECT_EQ(DimFindAlignedLineAtEnds(line, &found, 0.5, {30, 0}), 1);
    EXPECT_EQ(found, onward);
    // An element that is no line finds nothing.
    const uint64_t circle = NewCircle({50, 50}, 1);
    // Unlike the pick, this search writes 0 on a miss, so the 5 must be gone.
    found = 5;
    EXPECT_EQ(DimFindAlignedLineAtEnds(circle, &found, 0.5, {30, 0}), 0);
    EXPECT_EQ(found, 0u);
}

TEST_F(DimPickSearch, DimensionLinesNearAPointAndAText) {
    const uint64_t piece = NewLine({0, 0}, {10, 0}, 118);
    NewLine({0, 0}, {0, 10}, 113);
    uint64_t first = 0;
    EXPECT_EQ(DimFindDimensionLinesAtPoint({0, 0}, &first, 0, 0.2), 1);
    EXPECT_EQ(first, piece);
    EXPECT_EQ(DimFindDimensionLinesAtPoint({0, 0}, &first, piece, 0.2), 0);
    EXPECT_EQ(first, 0u);

    uint8_t record[kHostEntityRecordBytes] = {};
    hr::Set<uint16_t>(record, hr::kType, hr::kText);
    hr::SetPoint(record, hr::kOrigin, {5, 0.1});
    const char chars[] = "10";
    hr::SetText(record, chars);
    for (uint8_t alignment : {0, 5}) {
        // The text stands 0.1 above the piece, within the 0.2 tolerance, and the two records
        // differ in this byte alone, so alignment 5 is what makes the search return 0.
        record[hr::kAlignment] = alignment;
        const uint64_t text = NewEntity(record);
        EXPECT_EQ(DimFindDimensionLineAtText(text, 0.2), alignment == 5 ? 0u : piece) << int{alignment};
    }
}

}  // namespace
