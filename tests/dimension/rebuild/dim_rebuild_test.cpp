// Each family created from a record, broken and rebuilt: the parts come back the same (kinds,
// ends, terminator bytes, text places) and so do the anchors on the group; every break and
// rebuild closes its rebuild-mode bracket.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dimension/rebuild/dim_anchor_records.h"
#include "dimension/rebuild/dim_break.h"
#include "dimension/rebuild/dim_break_test_support.h"
#include "dimension/rebuild/dim_rebuild.h"

namespace {

namespace hr = host_record;

// Proves that breaking a dimension loses nothing that a rebuild needs. Each test fills a record by
// hand, makes a group from it, breaks that group into a second record and rebuilds from the second
// one. The two groups are then compared with each other through snapshots of their members and
// anchors, so the tests write out little expected geometry. Both groups must still stand in the
// drawing when they are compared, and the breaks here leave the first one in place.
class DimRebuildTest : public DimBreakFixture {
protected:
    // A member as compared: type, kind, line ends or arc centre with start and end directions,
    // text base point, terminator bytes.
    struct Part {
        uint16_t type, kind;
        GeoPoint a, b, c;
        uint8_t startEnd, endEnd;
    };
    // Keeps the host's member order, which lets two groups be compared index by index. A member
    // that can't be read is left out, so the size counts readable members only.
    static std::vector<Part> Parts(uint64_t group) {
        std::vector<Part> parts;
        for (uint64_t m = HostFirstGroupMember(group); m != 0; m = HostNextGroupMember(m)) {
            uint8_t r[kHostEntityRecordBytes];
            if (HostReadEntity(m, 0, r) == nullptr) continue;
            // Points and bytes that a type doesn't use stay zero, so the comparison can go over
            // all fields without asking for the type.
            Part p{hr::Type(r), hr::Get<uint16_t>(r, hr::kKind), {}, {}, {}, 0, 0};
            if (p.type == hr::kLine) {
                p.a = hr::Point(r, hr::kLineStart);
                p.b = hr::Point(r, hr::kLineEnd);
            } else if (p.type == hr::kArc) {
                p.a = hr::Point(r, hr::kCentre);
                // A direction is read as a point of cosine and sine: 30 degrees gives about
                // (0.866, 0.5). The radius is not part of the snapshot.
                p.b = hr::Point(r, hr::kArcStartCos);
                p.c = hr::Point(r, hr::kArcEndCos);
            } else if (p.type == hr::kText) {
                p.a = hr::Point(r, hr::kOrigin);
            }
            if (p.type != hr::kText) {
                p.startEnd = r[hr::kStartLineEnd];
                p.endEnd = r[hr::kEndLineEnd];
            }
            parts.push_back(p);
        }
        return parts;
    }
    static void ExpectSameParts(uint64_t first, uint64_t second) {
        const std::vector<Part> a = Parts(first), b = Parts(second);
        // Two groups without readable members would otherwise count as the same.
        ASSERT_FALSE(a.empty());
        // Has to end the helper on a mismatch, because the loop indexes both vectors with the size
        // of the first.
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(a[i].type, b[i].type);
            EXPECT_EQ(a[i].kind, b[i].kind);
            for (const auto& [p, q] : {std::pair{a[i].a, b[i].a}, {a[i].b, b[i].b}, {a[i].c, b[i].c}}) {
                EXPECT_NEAR(p.x, q.x, 1e-6);
                EXPECT_NEAR(p.y, q.y, 1e-6);
            }
            EXPECT_EQ(a[i].startEnd, b[i].startEnd);
            EXPECT_EQ(a[i].endEnd, b[i].endEnd);
        }
    }
    // The anchors of the group, one text each ("" for a missing one).
    static std::string Anchors(uint64_t group) {
        std::string all;
        for (const auto& [name, code] : {std::pair{"A1", 1}, {"A2", 2}, {"B1", 1}, {"B2", 2}, {"C1", 1}, {"C9", 1}}) {
            GeoPoint base{}, point{1e9, 1e9};
            // The value -1 in `first` survives when no record is found, and that is how a missing
            // anchor is told from a present one below.
            int32_t first = -1, second = -1;
            double value = -1;
            DimReadAnchorRecord(group, &base, &point, &first, &second, &value, name, static_cast<uint16_t>(code));
            char line[160];
            // Anchors are compared as text, so two numbers agree when they print the same six
            // decimals. The base point is read but not printed and takes no part.
            std::snprintf(line, sizeof line, "%s %.6f %.6f %d %d %.6f\n", name, point.x, point.y, first, second, value);
            all += first == -1 ? std::string(name) + " -\n" : line;
        }
        return all;
    }
    static DimTextBlock Text(const char* characters, GeoPoint at) {
        DimTextBlock block{};
        block.present = 1;
        std::strcpy(block.fontName, "Gothic");
        block.characters.Assign(characters);
        block.placement = at;
        block.height = 2.5;
        block.boxLength = 6;
        block.alignment = 2;
        block.direction = 1;
        return block;
    }
    static DimTerminatorPart Term(GeoPoint at) { return DimTerminatorPart{3, 1, at, 1.0}; }
    static DimAttributeHead Head() { return DimAttributeHead{0x12, 3, 0, 0}; }
    // Callers pass the second rebuild as an argument, so it has finished before the bracket is
    // checked here. The handles must differ, or a group would be compared with itself.
    void Rebuilt(uint64_t first, uint64_t second) {
        ExpectBracketClosed();
        ASSERT_NE(first, 0u);
        ASSERT_NE(second, 0u);
        EXPECT_NE(first, second);
        ExpectSameParts(first, second);
        EXPECT_EQ(Anchors(first), Anchors(second));
    }
};

TEST_F(DimRebuildTest, Linear) {
    // Terminators at the line's ends; a line that runs on past its second extension line to 34,
    // drawn as a main piece and an overhang piece.
    for (double end : {30.0, 34.0}) {
        SCOPED_TRACE(end);
        DimSegmentRecord record{};
        record.line = {Head(), {0, 0}, {end, 0}};
        // The points are the origin, the start and the end of the extension line. The origin at
        // -10 lies the fixture's gap of 1 before the start at -9.
        record.firstExtension = {1, {0, -10}, {0, -9}, {0, 2}};
        record.secondExtension = {1, {30, -10}, {30, -9}, {30, 2}};
        record.firstTerminator = Term({0, 0});
        record.secondTerminator = Term({end, 0});
        record.text = Text("30", {15, 1});
        const uint64_t made = DimRebuildLinearDimension(record);
        ExpectBracketClosed();
        // The break hands out the records through this pointer and the caller has to free them
        // with DimFreeSegmentRecords, after the rebuild has read them.
        DimSegmentRecord* broken = nullptr;
        ASSERT_EQ(DimBreakLinearDimension(made, &broken), 1);
        ExpectBracketClosed();
        const uint64_t again = DimRebuildLinearDimension(broken[0]);
        DimFreeSegmentRecords(broken);
        Rebuilt(made, again);
        // Line, two extension lines and text make 4; with the end at 34 the piece from 30 to 34 is
        // the fifth. Terminators add no member, they are bytes on the line.
        EXPECT_EQ(Parts(made).size(), end == 30 ? 4u : 5u);
    }
}

// The text of a rebuilt dimension stands as high on the drawing as the text it was broken from,
// at any drawing scale: the record keeps the height divided by the scale, the text is made in
// paper units and the host takes them to the drawing once.
TEST_F(DimRebuildTest, TheTextKeepsItsHeightOnTheDrawingAtEveryScale) {
    for (double denominator : {1.0, 50.0, 200.0}) {
        SCOPED_TRACE(denominator);
        Drawing().settings.scale = 1 / denominator;
        const double d = denominator;
        DimSegmentRecord record{};
        // All lengths grow with the denominator, so the picture on paper stays the same: at 50 the
        // line is 1500 long and the text 125 high.
        record.line = {Head(), {0, 0}, {30 * d, 0}};
        record.firstExtension = {1, {0, -10 * d}, {0, -9 * d}, {0, 2 * d}};
        record.secondExtension = {1, {30 * d, -10 * d}, {30 * d, -9 * d}, {30 * d, 2 * d}};
        record.firstTerminator = Term({0, 0});
        record.secondTerminator = Term({30 * d, 0});
        record.text = Text("30", {15 * d, d});
        record.text.height = 2.5 * d;
        record.text.boxLength = 6 * d;
        const uint64_t made = DimRebuildLinearDimension(record);
        DimSegmentRecord* broken = nullptr;
        ASSERT_EQ(DimBreakLinearDimension(made, &broken), 1);
        EXPECT_NEAR(broken[0].text.height, 2.5 * d, 1e-9 * d);
        const uint64_t again = DimRebuildLinearDimension(broken[0]);
        DimFreeSegmentRecords(broken);
        ExpectBracketClosed();  // size mode 1: heights read in drawing units
        // The first group is checked as well, so a wrong height there can't be hidden by a break
        // that undoes it.
        for (uint64_t group : {made, again}) {
            bool text = false;
            for (uint64_t m = HostFirstGroupMember(group); m != 0; m = HostNextGroupMember(m)) {
                uint8_t r[kHostEntityRecordBytes];
                if (HostReadEntity(m, 0, r) == nullptr || hr::Type(r) != hr::kText) continue;
                text = true;
                EXPECT_NEAR(hr::Double(r, hr::kHeight), 2.5 * d, 1e-9 * d);
                // The box length 6 is spread over two characters of half the height 2.5 each,
                // giving 2.4; the scale cancels out.
                EXPECT_NEAR(hr::Double(r, hr::kWidthFactor), 6.0 / (2 * 0.5 * 2.5), 1e-9);
            }
            // Without the flag, a group that lost its text would pass, since the loop would check
            // nothing.
            EXPECT_TRUE(text);
        }
    }
}

TEST_F(DimRebuildTest, Diameter) {
    DimDiameterRecord record{};
    record.line = {Head(), {-5, 0}, {5, 0}};
    record.firstTerminator = Term({-5, 0});
    record.secondTerminator = Term({5, 0});
    record.text = Text("D10", {0, 1});
    const uint64_t made = DimRebuildDiameterDimension(record);
    ExpectBracketClosed();
    // Unlike the linear break, this one fills a record owned by the caller, so there is nothing to
    // free.
    DimDiameterRecord broken{};
    ASSERT_EQ(DimBreakDiameterDimension(made, &broken), 1);
    Rebuilt(made, DimRebuildDiameterDimension(broken));
}

TEST_F(DimRebuildTest, Radius) {
    DimRadiusRecord record{};
    record.line = {Head(), {0, 0}, {5, 0}};
    record.terminator = Term({5, 0});
    record.text = Text("R5", {2, 1});
    const uint64_t made = DimRebuildRadiusDimension(record);
    ExpectBracketClosed();
    DimRadiusRecord broken{};
    ASSERT_EQ(DimBreakRadiusDimension(made, &broken), 1);
    Rebuilt(made, DimRebuildRadiusDimension(broken));
}

TEST_F(DimRebuildTest, AngularAndArcLength) {
    for (bool arcLength : {false, true}) {
        SCOPED_TRACE(arcLength);
        DimArcSegmentRecord record{};
        record.arc = {Head(), {0, 0}, {}, 10, 30, 120};
        // With the radius 10 and the gap 1, each extension line starts at 3, one gap after its
        // origin at 2, and runs 1 past the arc to 11.
        record.startExtension = {1, At(2, 30), At(3, 30), At(11, 30)};
        record.endExtension = {1, At(2, 120), At(3, 120), At(11, 120)};
        record.startTerminator = Term(At(10, 30));
        record.endTerminator = Term(At(10, 120));
        record.text = Text("90", At(12, 75));
        // Both kinds share one record type, so the same flag must choose the rebuild and the
        // break.
        const auto rebuild = arcLength ? DimRebuildArcLengthDimension : DimRebuildAngularDimension;
        const auto breakDimension = arcLength ? DimBreakArcLengthDimension : DimBreakAngularDimension;
        const uint64_t made = rebuild(record);
        ExpectBracketClosed();
        DimArcSegmentRecord broken{};
        ASSERT_EQ(breakDimension(made, &broken), 1);
        // Compared with the angles put in, in degrees, because the comparison of the two groups
        // only shows that they agree with each other.
        EXPECT_NEAR(broken.arc.startAngle, 30, 1e-6);
        EXPECT_NEAR(broken.arc.endAngle, 120, 1e-6);
        Rebuilt(made, rebuild(broken));
    }
}

}  // namespace
