// Hidden strings: the mask region under a text or a masked composite as the host keeps it, the
// marks and margins, the default margin of STRING.INI and the replace that keeps a mask.
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "dimension/dim_test_support.h"
#include "dimension/text/dim_hidden_string.h"
#include "geometry/geo_text.h"
#include "host/host_ext_attr.h"
#include "host/host_group.h"
#include "host/host_region.h"
#include "hostsim/sim_memory.h"
#include "hostsim/sim_regions.h"

namespace {

using namespace host_record;

// Runs the hidden-string functions against the simulated host and then reads back what they left
// there: a mask region under an owner, a numbered mark on the text and a margin kept as an
// extended attribute. The owner of the region is the text itself, or its composite when that is
// masked as a whole; mark and margin stay on the texts in both cases. The helpers ask the host and
// not the functions under test, so an answer of 1 with nothing written still fails.
class HiddenString : public DimTest {
protected:
    uint64_t Text(const char* text, GeoPoint origin, GeoPoint direction = {1, 0}) {
        return NewText(text, 0, origin, direction);
    }
    uint64_t Composite(const std::vector<uint64_t>& members, uint16_t kind, uint16_t type = kHostCompositeType) {
        return MakeGroup(members, {.kind = kind}, type);
    }
    // The start points of the owner's mask loop, read back through the host; every item a segment.
    static std::vector<GeoPoint> MaskLoop(uint64_t owner) {
        // Hides the base class's reader of the same name and checks the item kinds on the way, so
        // a caller only has to compare points.
        std::vector<int16_t> kinds;
        std::vector<GeoPoint> points = DimTest::MaskLoop(owner, &kinds);
        for (int16_t kind : kinds) EXPECT_EQ(kind, kHostLoopSegment);
        return points;
    }
    // The owner's mask description, byte-exact but for the start point's last bits.
    static void ExpectHeader(uint64_t owner, int16_t style, GeoPoint start) {
        // The 34 bytes are the style, 1 and -1 as 16-bit words, two bytes of 255, a 1 at byte 8,
        // the start point at bytes 10 to 25 and zeros to the end.
        std::vector<uint8_t> want(34, 0);
        const int16_t words[] = {style, 1, -1};
        std::memcpy(want.data(), words, sizeof words);
        want[6] = want[7] = 255;
        want[8] = 1;
        // Filled with 0xCC so that a byte the host leaves unwritten shows up as a difference from
        // the expected zeros.
        std::vector<uint8_t> got(34, 0xCC);
        ASSERT_EQ(HostGetRegionInfoC0(owner, got.data()), 1);
        GeoPoint point;
        // Copied out because byte 10 is no aligned address for a double. Once compared with a
        // tolerance, the point is zeroed in the buffer, which lets the rest be compared byte for
        // byte.
        std::memcpy(&point, got.data() + 10, sizeof point);
        EXPECT_NEAR(point.x, start.x, 1e-9);
        EXPECT_NEAR(point.y, start.y, 1e-9);
        std::memset(got.data() + 10, 0, sizeof point);
        EXPECT_EQ(got, want);
    }
    hostsim::SimRegion* Mask(uint64_t owner) { return host->Regions().FindMask(owner); }
    // Answers -1 when the record is missing or can't be read. The margins used here are 0 or more,
    // so -1 can't be mistaken for a stored one.
    static double Stored(uint64_t owner, uint32_t id, const char* name) {
        double value = -1;
        return HostReadExtAttr(kHostOwnerEntity, owner, id, name, &value, sizeof value) ? value : -1;
    }
    // 21 on a text that is hidden, 0 on one without the mark.
    static int64_t Mark(uint64_t element) { return HostGetNumberedAttribute(element, 0, kHiddenStringAttribute); }
    // Compares corner by corner, so the loop must also start at the expected corner and run the
    // same way round. The size is asserted first because the loop indexes four points.
    static void ExpectPoints(const std::vector<GeoPoint>& got, const Corners& want) {
        ASSERT_EQ(got.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
        }
    }
};

TEST_F(HiddenString, MaskingATextRecordsItsGrownBoxAndMarksIt) {
    const struct {
        double scale, margin;
        uint16_t flags;
        double groupScale;  // stored = plug-in coordinates x this, when flag bit 0 is set
    } cases[] = {{1, 0, 0, 1}, {2, 1, 0, 1}, {1, 0.5, 1, 3}};
    // Every case sets scale, flags and group scale anew, so nothing carries over from the one
    // before.
    for (const auto& c : cases) {
        Drawing().settings.scale = c.scale;
        host->Coordinates().flags = c.flags;
        host->Coordinates().groupScale[0] = c.groupScale;
        const uint64_t text = Text("AB", {4, 3});
        const Corners box = TextCorners(text);  // start-top, start-base, end-base, end-top
        // The margin is divided by the drawing scale: margin 1 at scale 2 grows the box by 0.5 on
        // each side. The group scale then multiplies the grown corners, so in the third case the
        // margin of 0.5 ends up as 1.5 in the stored loop.
        const double m = c.margin / c.scale, k = c.groupScale;
        const Corners want = {GeoPoint{(box[0].x - m) * k, (box[0].y + m) * k},
                              {(box[1].x - m) * k, (box[1].y - m) * k},
                              {(box[2].x + m) * k, (box[2].y - m) * k},
                              {(box[3].x + m) * k, (box[3].y + m) * k}};
        // Counted after the text is made, so that only blocks taken while masking can change the
        // number.
        const size_t blocksBefore = host->Memory().LiveCount();

        ASSERT_EQ(ApplyHiddenString(text, c.margin), 1) << c.scale << c.margin;
        ASSERT_NE(Mask(text), nullptr);
        EXPECT_EQ(Mask(text)->loops.size(), 1u);
        // Four segments of 18 bytes each and two bytes more: 4 * 18 + 2 = 74.
        EXPECT_EQ(Mask(text)->loops[0].size(), 74u);
        EXPECT_TRUE(Mask(text)->committed);
        ExpectPoints(MaskLoop(text), want);
        ExpectHeader(text, 10, want[0]);
        EXPECT_EQ(Mark(text), 21);
        EXPECT_EQ(Stored(text, kHiddenStringId, "HIDDEN_STRING"), c.margin);
        EXPECT_EQ(IsHiddenString(text), 1);
        // The margin comes back as it was given, not divided by the scale: 1 in the second case,
        // although the box grew by 0.5.
        EXPECT_EQ(GetHiddenStringMargin(text), c.margin);
        EXPECT_EQ(host->Memory().LiveCount(), blocksBefore);  // the loop's block went back
    }
    EXPECT_EQ(ApplyHiddenString(0, 1), 0);
}

TEST_F(HiddenString, MaskingAgainReplacesTheMaskAndRemovingClearsEverything) {
    const uint64_t text = Text("AB", {0, 0});
    const Corners box = TextCorners(text);
    ASSERT_EQ(ApplyHiddenString(text, 0.5), 1);
    // The host refuses a second mask under the same owner: the old one must be dropped first.
    ASSERT_EQ(ApplyHiddenString(text, 1), 1);
    EXPECT_EQ(Mask(text)->loops.size(), 1u);
    // Measured from the text's own box and not from the old mask: the margins 0.5 and 1 don't add
    // up to 1.5.
    EXPECT_NEAR(MaskLoop(text)[0].x, box[0].x - 1, 1e-9);
    EXPECT_EQ(GetHiddenStringMargin(text), 1);
    // A refresh answers 0 when the text is hidden and -1, as at the end of this test, when it
    // isn't.
    EXPECT_EQ(RefreshHiddenString(text), 0);
    EXPECT_NE(Mask(text), nullptr);

    EXPECT_EQ(RemoveHiddenString(text), 1);
    EXPECT_EQ(Mask(text), nullptr);
    EXPECT_EQ(Mark(text), 0);  // 0 clears the mark
    EXPECT_EQ(Stored(text, kHiddenStringId, "HIDDEN_STRING"), -1);
    EXPECT_EQ(IsHiddenString(text), 0);
    EXPECT_EQ(RemoveHiddenString(text), 0);
    EXPECT_EQ(RefreshHiddenString(text), -1);
}

TEST_F(HiddenString, TheMarginComesFromTheRecordElseFromStringIni) {
    const double stored = 0.75;
    // Only its size matters: four bytes can't hold the margin's double.
    const uint32_t four = 7;
    const struct {
        const char* ini;  // null: no file
        const void* data;
        int32_t length;
        double want;
    } cases[] = {
        {nullptr, nullptr, -1, 0},
        {"[HiddenString]\nHiddenString_Sp=1.5\n", nullptr, -1, 1.5},
        {"[HiddenString]\nHiddenString_Sp=1.5\n", &four, 4, 1.5},  // too short for a double
        {"[HiddenString]\nHiddenString_Sp=\n", nullptr, -1, 0},
        {"[HiddenString]\nHiddenString_Sp=1.5\n", &stored, 8, 0.75},
    };
    std::filesystem::create_directories(SystemData(""));
    for (const auto& c : cases) {
        // The file of the previous case must go first, or a case without a file would read the old
        // one.
        std::filesystem::remove(SystemData("STRING.INI"));
        if (c.ini) WriteFile(SystemData("STRING.INI"), c.ini);
        const uint64_t text = Text("A", {0, 0});
        // The mark and the record are written by hand and no mask region is made, so the margin
        // has to come from the record or the file alone.
        HostSetNumberedAttribute(text, 0, kHiddenStringAttribute, kHiddenStringMark);
        // A length of -1 stands for no record at all, which is a different case from a record that
        // is too short.
        if (c.length >= 0) {
            HostExtAttrRecord record = HostMakeExtAttrRecord(kHiddenStringId, "HIDDEN_STRING");
            record.length = c.length;
            record.data = reinterpret_cast<uint64_t>(c.data);
            ASSERT_NE(HostSetExtAttr(kHostOwnerEntity, text, &record), 0u);
        }
        EXPECT_EQ(GetHiddenStringMargin(text), c.want) << (c.ini ? c.ini : "no file") << c.length;
    }
    // The file of the last case is still there. The default ignores the 0.75 in that text's record
    // and gives the 1.5 of the file.
    EXPECT_EQ(GetHiddenStringDefaultMargin(), 1.5);
}

// For the direction {0, 1} the text runs up the page, so its left is the low y and its top the low
// x. The box from (-3, -4) to (20, 9) is the same in both cases, but its left-top corner moves
// from (-3, 9) to (-3, -4).
TEST_F(HiddenString, ATextOfAMaskedCompositeMasksTheWholeCompositeInItsDirection) {
    // The lines reach past both texts on every side: the box is theirs, taken along the text.
    const struct {
        GeoPoint direction;
        Corners want;  // left-top, left-bottom, right-bottom, right-top in the text's frame
    } cases[] = {
        {{1, 0}, {GeoPoint{-3, 9}, {-3, -4}, {20, -4}, {20, 9}}},
        {{0, 1}, {GeoPoint{-3, -4}, {20, -4}, {20, 9}, {-3, 9}}},
    };
    for (const auto& c : cases) {
        const uint64_t first = Text("A", {0, 0}, c.direction);
        const uint64_t second = Text("BC", {10, 5}, c.direction);
        const uint64_t composite = Composite({NewLine({-3, -4}, {20, 9}), first, NewLine({0, 9}, {1, 8}), second}, 290);
        ASSERT_EQ(IsMaskedComposite(composite), 1);

        // Asked for through one text, the mask goes under the composite and not under that text,
        // while both texts get the mark and the margin.
        ASSERT_EQ(ApplyHiddenString(second, 0), 1);
        EXPECT_EQ(Mask(second), nullptr);
        ASSERT_NE(Mask(composite), nullptr);
        ExpectPoints(MaskLoop(composite), c.want);
        for (uint64_t text : {first, second}) {
            EXPECT_EQ(Mark(text), 21);
            EXPECT_EQ(Stored(text, kHiddenStringId, "HIDDEN_STRING"), 0);
        }
        EXPECT_EQ(Stored(composite, kHiddenStringGroupId, "HIDDEN_STRING_GROUP"), 0);
        EXPECT_EQ(IsHiddenString(composite), 1);

        // Masking the other text replaces the composite's mask; the composite operations go
        // through its first text that takes them.
        EXPECT_EQ(ApplyHiddenStringToComposite(composite, 2), 1);
        // Corner 1 has the lowest y in both directions, so a margin of 2 takes it from -4 to -6 in
        // either case. Its x wouldn't serve: it goes down in one direction and up in the other.
        EXPECT_NEAR(MaskLoop(composite)[1].y, c.want[1].y - 2, 1e-9);
        EXPECT_EQ(GetHiddenStringMargin(composite), 2);
        // The composite's refresh answers 1 on success, where the refresh of a single text answers
        // 0.
        EXPECT_EQ(RefreshCompositeHiddenString(composite), 1);

        // Removing through either text clears the whole composite: the region, both marks and the
        // group record.
        EXPECT_EQ(RemoveHiddenString(second), 1);
        EXPECT_EQ(Mask(composite), nullptr);
        EXPECT_EQ(Mark(first), 0);
        EXPECT_EQ(Mark(second), 0);
        EXPECT_EQ(Stored(composite, kHiddenStringGroupId, "HIDDEN_STRING_GROUP"), -1);
        EXPECT_EQ(IsHiddenString(composite), 0);
        EXPECT_EQ(RemoveHiddenStringFromComposite(composite), 0);
    }
}

TEST_F(HiddenString, OnlySixCompositeKindsAreMaskedAsAWhole) {
    const uint64_t text = Text("A", {0, 0});
    // Each composite gets a text of its own, because the text made above must stay free for the
    // composite of kind 280 further down.
    for (uint16_t kind : {279, 281, 290, 291, 300, 299}) {
        const uint64_t composite = Composite({Text("A", {0, 0})}, kind);
        EXPECT_EQ(IsMaskedComposite(composite), 1) << kind;
    }
    // The kind alone doesn't decide: 290 on a plain group is not masked as a whole.
    EXPECT_EQ(IsMaskedComposite(Composite({Text("A", {0, 0})}, 290, kHostGroupType)), 0);
    EXPECT_EQ(IsMaskedComposite(text), 0);
    EXPECT_EQ(IsMaskedComposite(0), 0);
    EXPECT_EQ(IsMaskedComposite(static_cast<uint64_t>(-1)), 0);

    // Texts of another kind of composite are masked one by one.
    const uint64_t other = Composite({text, Text("B", {9, 9})}, 280);
    EXPECT_EQ(IsMaskedComposite(other), 0);
    EXPECT_EQ(ApplyHiddenStringToComposite(other, 1), 0);
    // The region now belongs to the text itself. With margin 0 it is exactly the text's box, and
    // the composite doesn't count as hidden although one of its members is.
    ASSERT_EQ(ApplyHiddenString(text, 0), 1);
    EXPECT_EQ(Mask(other), nullptr);
    ExpectPoints(MaskLoop(text), TextCorners(text));
    EXPECT_EQ(IsHiddenString(other), 0);

    EXPECT_EQ(HasDecoRecord(text), 0);
    // The record gets no data here, so its presence alone has to be enough.
    const HostExtAttrRecord deco = HostMakeExtAttrRecord(kDecoId, "DECO");
    HostSetExtAttr(kHostOwnerEntity, text, &deco);
    EXPECT_EQ(HasDecoRecord(text), 1);
}

TEST_F(HiddenString, AnOutlineKeepsTheCallersItemsAndStyle) {
    const uint64_t text = Text("A", {0, 0});
    const GeoPoint points[] = {{0, 0}, {4, 0}, {4, 2}, {0, 2}};
    HostRegionLoopItem items[4] = {};
    for (auto& item : items) item.kind = kHostLoopSegment;
    // The third item runs as an arc from (4, 2) to (0, 2). Both ends lie 2 from the centre (2, 2),
    // which agrees with the radius.
    items[2].kind = kHostLoopArc;
    items[2].centre[0] = 2;
    items[2].centre[1] = 2;
    items[2].radiusOrAxis[0] = 2;
    ASSERT_EQ(ApplyHiddenStringOutline(text, 4, points, items, 12, 0.25), 1);
    // Counted in 16-bit words: three segments of 9 and one arc of 22, then two bytes more, 100
    // bytes in all.
    EXPECT_EQ(Mask(text)->loops[0].size(), 2u * (9 * 3 + 22) + 2);
    ExpectHeader(text, 12, points[0]);
    GeoPoint start{};
    HostRegionLoopItem arc{};
    HostReadRegionLoopItem(HostGetRegionLoopC0(text, 0), 2, &start, &arc);
    const int16_t kind = arc.kind;
    const double radius = arc.radiusOrAxis[0];  // the item is packed: read by value
    EXPECT_EQ(kind, kHostLoopArc);
    EXPECT_EQ(radius, 2);
    EXPECT_EQ(GetHiddenStringMargin(text), 0.25);

    // A loop the host cannot encode leaves the text as it was and gives its block back.
    const uint64_t plain = Text("B", {0, 0});
    // One item of a kind that can't be encoded is enough to refuse the whole outline; the other
    // three are still valid.
    items[1].kind = 5;
    host.ExpectDiagnostic("loop does not encode");
    // Taken after the text is made and before the call, so a loop block that isn't given back on
    // failure shows as a higher count.
    const size_t blocks = host->Memory().LiveCount();
    EXPECT_EQ(ApplyHiddenStringOutline(plain, 4, points, items, 12, 0.25), 0);
    EXPECT_EQ(Mask(plain), nullptr);
    EXPECT_EQ(IsHiddenString(plain), 0);
    EXPECT_EQ(host->Memory().LiveCount(), blocks);
}

TEST_F(HiddenString, ReplacingAHiddenTextMasksItWhereItNowStands) {
    const uint64_t text = Text("AB", {0, 0});
    ASSERT_EQ(ApplyHiddenString(text, 0.5), 1);
    uint8_t record[kHostEntityRecordBytes];
    HostReadEntity(text, 0, record);
    // Only the origin changes in the copy; the entity in the drawing stays where it is until the
    // replace.
    SetPoint(record, kOrigin, {30, 40});
    const uint64_t replaced = ReplaceKeepingHiddenString(text, record);
    ASSERT_EQ(replaced, text);
    // Read after the replace, so the mask is compared with the box at (30, 40). A mask left at the
    // old place would fail here.
    const Corners box = TextCorners(text);
    EXPECT_NEAR(MaskLoop(text)[0].x, box[0].x - 0.5, 1e-9);
    EXPECT_NEAR(MaskLoop(text)[0].y, box[0].y + 0.5, 1e-9);
    EXPECT_EQ(GetHiddenStringMargin(text), 0.5);

    const uint64_t plain = Text("C", {0, 0});
    HostReadEntity(plain, 0, record);
    // A text that wasn't hidden is replaced in the ordinary way and gains no mask.
    EXPECT_EQ(ReplaceKeepingHiddenString(plain, record), plain);
    EXPECT_EQ(Mask(plain), nullptr);

    const uint64_t composite = Composite({Text("D", {0, 0})}, 290);
    HostReadEntity(composite, 0, record);
    // A composite is refused with -1, even one of a kind that is masked as a whole.
    EXPECT_EQ(ReplaceKeepingHiddenString(composite, record), static_cast<uint64_t>(-1));
}

}  // namespace
