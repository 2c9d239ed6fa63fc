// Masks behind dimension texts: the outline pulled to the carrying line, the parts marked with
// attribute 15, the refresh flags, replacing and deleting elements with the mask kept in step, and
// a refresh the host refuses that keeps the text marked for the next one.
#include <cmath>
#include <cstring>
#include <vector>

#include "dimension/parts/dim_element_ops.h"
#include "dimension/text/dim_hidden_string.h"
#include "dimension/text/dim_text_change_support.h"
#include "dimension/text/dim_text_mask.h"
#include "host/host_attached.h"
#include "host/host_ext_attr.h"
#include "host/host_messages.h"
#include "host/host_region.h"
#include "host/host_search.h"
#include "hostsim/sim_regions.h"

namespace {

namespace hr = host_record;

class DimTextMask : public DimTextChangeTest {
protected:
    hostsim::SimRegion* Mask(uint64_t owner) { return host->Regions().FindMask(owner); }
    void ExpectLoop(uint64_t owner, const Corners& want) {
        const std::vector<GeoPoint> got = MaskLoop(owner);
        ASSERT_EQ(got.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            ExpectPoint(got[i], want[i]);
        }
    }
    size_t Refreshes() {
        size_t count = 0;
        for (const auto& entry : host.Trace().Of(kMsgMasking)) count += entry.wparam == 0 ? 1 : 0;
        return count;
    }
};

struct OutlineCase {
    const char* what;
    uint16_t textKind, lineKind;
    double baseY;  // the text's base line; the carrier runs along y = 0
    bool pulled;
};

TEST_F(DimTextMask, TheOutlineReachesTheCarryingLineAndMarksTheParts) {
    const OutlineCase cases[] = {
        {"text above the line: the base edge goes down to it", 114, 114, 0.5, true},
        {"text below the line: the top edge goes up to it", 114, 114, -3, true},
        {"a chain line carries but does not pull", 172, 171, 0.5, false},
    };
    const double x = 0.25;  // the margin at drawing scale 1
    double at = 0;
    for (const OutlineCase& c : cases) {
        SCOPED_TRACE(c.what);
        at += 100;
        const uint64_t text = Text(c.textKind, 3, {at, c.baseY});
        const uint64_t line = NewLine({at - 10, 0}, {at + 10, 0}, c.lineKind);
        const uint64_t extension = NewLine({at - 10, -5}, {at - 10, 5}, 110);
        const uint64_t centre = NewLine({at + 10, -5}, {at + 10, 5}, 130);
        DimensionGroup({extension, text, line, centre}, 1, 0);  // a line out of reach is the next member
        const Corners box = TextCorners(text);

        ASSERT_EQ(DimApplyTextMask(text, x), 1);
        Corners want = box;
        if (c.pulled && c.baseY > 0) want[1].y = want[2].y = 0;
        if (c.pulled && c.baseY < 0) want[0].y = want[3].y = 0;
        want[0] = {want[0].x - x, want[0].y + x};
        want[1] = {want[1].x - x, want[1].y - x};
        want[2] = {want[2].x + x, want[2].y - x};
        want[3] = {want[3].x + x, want[3].y + x};
        ExpectLoop(text, want);
        EXPECT_EQ(IsHiddenString(text), 1);
        EXPECT_DOUBLE_EQ(GetHiddenStringMargin(text), x);
        EXPECT_EQ(HostGetNumberedAttribute15(text), kDimMaskStyle);
        EXPECT_EQ(HostGetNumberedAttribute15(line), kDimMaskStyle);
        EXPECT_EQ(HostGetNumberedAttribute15(extension), 0);  // extension lines and centre marks stay
        EXPECT_EQ(HostGetNumberedAttribute15(centre), 0);
    }
}

TEST_F(DimTextMask, TheHostRefreshWaitsWhileDeferredOrSuspended) {
    const uint64_t text = Text(114, 3, {0, 0.5});
    DimensionGroup({NewLine({-10, 0}, {10, 0}, 114), text}, 1, 0);
    const size_t before = Refreshes();
    ASSERT_EQ(DimApplyTextMask(text, 0.5), 1);  // deferred
    EXPECT_EQ(Refreshes(), before);
    EXPECT_EQ(DimGetMaskRefreshPending(), 1);
    EXPECT_EQ(DimApplyTextMask(text, 0.5), 0);  // the same margin: nothing to do
    EXPECT_EQ(DimSuspendMaskRefresh(0), 1);     // the pending refresh goes out now
    EXPECT_EQ(Refreshes(), before + 1);
    EXPECT_EQ(DimGetMaskRefreshPending(), 0);

    DimSetMaskRefreshSuspended(1);
    ASSERT_EQ(DimCreateTextMask(text, -2, 0), 1);  // a margin of 0 or less counts as 1
    EXPECT_DOUBLE_EQ(GetHiddenStringMargin(text), 1.0);
    EXPECT_EQ(Refreshes(), before + 1);
    EXPECT_EQ(DimSuspendMaskRefresh(0), 1);
    EXPECT_EQ(Refreshes(), before + 2);
    EXPECT_EQ(DimSuspendMaskRefresh(0), 0);  // nothing pending: the value comes back
}

TEST_F(DimTextMask, ReplacingAHiddenDimensionTextMasksItAgainWhereItNowStands) {
    const uint64_t line = NewLine({-10, 0}, {10, 0}, 114);
    const uint64_t text = Text(114, 3, {0, 0.5});
    const uint64_t plain = Text(114, 3, {0, 20});
    DimensionGroup({line, text, plain}, 1, 0);
    ASSERT_EQ(DimApplyTextMask(text, 0.5), 1);
    const double bottom = MaskLoop(text)[1].y;

    uint8_t record[kHostEntityRecordBytes];
    HostReadEntity(text, 0, record);
    hr::SetPoint(record, hr::kOrigin, {3, 0.8});
    ASSERT_EQ(DimReplaceElement(text, 0, record), text);
    const Corners box = TextCorners(text);
    ASSERT_NE(Mask(text), nullptr);
    EXPECT_NEAR(MaskLoop(text)[0].x, box[0].x - 0.5, 1e-9);  // the mask moved with the text
    EXPECT_NEAR(MaskLoop(text)[1].y, bottom, 1e-9);          // and still reaches the line
    EXPECT_DOUBLE_EQ(GetHiddenStringMargin(text), 0.5);

    HostReadEntity(plain, 0, record);
    ASSERT_EQ(DimReplaceElement(plain, 0, record), plain);
    EXPECT_EQ(Mask(plain), nullptr);  // a text that was not hidden stays unmasked
    EXPECT_EQ(DimRefreshTextMask(plain), 0);
}

TEST_F(DimTextMask, ARefusedRefreshKeepsTheMarkAndMarginAndSaysSo) {
    const uint64_t text = Text(114, 3, {0, 0.5});
    DimensionGroup({NewLine({-10, 0}, {10, 0}, 114), text}, 1, 0);
    ASSERT_EQ(DimApplyTextMask(text, 0.5), 1);

    host->SetAnswer(kMsgBuildRegionLoop, 0);  // the host refuses the mask's loop
    EXPECT_EQ(DimRefreshTextMask(text), -1);
    EXPECT_EQ(Mask(text), nullptr);
    EXPECT_EQ(IsHiddenString(text), 1);
    EXPECT_DOUBLE_EQ(GetHiddenStringMargin(text), 0.5);

    host->ClearAnswer(kMsgBuildRegionLoop);
    EXPECT_EQ(DimRefreshTextMask(text), 1);  // the next refresh builds it again
    EXPECT_NE(Mask(text), nullptr);
}

TEST_F(DimTextMask, DeletingAHiddenDimensionTextTakesItsMaskAwayFirst) {
    const uint64_t text = Text(114, 3, {0, 0.5});
    ASSERT_EQ(DimCreateTextMask(text, 0.5, 0), 1);
    const size_t before = Refreshes();
    EXPECT_EQ(DimDeleteElement(text, 0), 1);
    EXPECT_EQ(Mask(text), nullptr);
    EXPECT_EQ(Refreshes(), before + 1);

    const uint64_t other = Text(0, 3, {0, 10});  // hidden, but no dimension part
    ASSERT_EQ(ApplyHiddenString(other, 0.5), 1);
    EXPECT_EQ(DimDeleteElement(other, 0), 1);
    EXPECT_EQ(Refreshes(), before + 1);
}

TEST_F(DimTextMask, WhichElementsAreMaskedAndMarked) {
    const uint64_t value = Text(114, 3);
    const uint64_t tolerance = Text(101, 3);
    const uint64_t plain = Text(0, 3);
    const uint64_t angular = Text(133, 3);
    const uint64_t angularPart = Text(133, 3);
    DimensionGroup({NewLine({0, 0}, {1, 0}, 131), angular, angularPart}, 3, 0, 1);
    EXPECT_EQ(DimIsMaskableText(value, 1), 1);
    EXPECT_EQ(DimIsMaskableText(tolerance, 0), 0);
    EXPECT_EQ(DimIsMaskableText(plain, 0), 0);
    EXPECT_EQ(DimIsMaskableText(NewLine({0, 0}, {1, 0}, 114), 0), 0);
    EXPECT_EQ(DimIsMaskableText(angular, 0), 1);
    EXPECT_EQ(DimIsMaskableText(angular, 1), 0);  // a split value text

    DimMarkGroupTexts(angular);
    EXPECT_EQ(DimMaskParts().count, 2);
    EXPECT_EQ(HostGetNumberedAttribute15(angularPart), kDimMaskStyle);
    EXPECT_EQ(DimTakesMaskAttribute(NewLine({0, 0}, {1, 0}, 180)), 0);
    EXPECT_EQ(DimTakesMaskAttribute(NewLine({0, 0}, {1, 0}, 112)), 1);
    EXPECT_EQ(DimTakesMaskAttribute(Text(110, 3)), 1);  // a text always
}

TEST_F(DimTextMask, KindCode14IsKeptOutOfSet3OnlyWithTheHostsSwitch) {
    uint8_t set3[kHostSearchConditionsSize];
    EXPECT_EQ(DimFilterKind14Search(1), 0);  // switch 9 off: nothing written
    ASSERT_TRUE(HostCopyConditionSet(3, set3));
    EXPECT_EQ(hr::Get<int16_t>(set3, 56), 0);

    host.Host().Command().switches[9] = 1;
    EXPECT_EQ(DimGetHostSwitch9(), 1);
    EXPECT_EQ(DimFilterKind14Search(1), 1);
    ASSERT_TRUE(HostCopyConditionSet(3, set3));
    EXPECT_EQ(hr::Get<int16_t>(set3, 56), -1);
    EXPECT_EQ(hr::Get<int16_t>(set3, 68), 14);
    EXPECT_EQ(hr::Get<int16_t>(set3, 70), 14);
    EXPECT_EQ(DimFilterKind14Search(0), 1);
    ASSERT_TRUE(HostCopyConditionSet(3, set3));
    EXPECT_EQ(hr::Get<int16_t>(set3, 56), 0);
}

TEST_F(DimTextMask, TheEdgeOnAnArcIsTakenOnlyWhereTheLineMeetsIt) {
    const uint64_t arc = NewCircle({0, 0}, 10, hr::kArc, 0, 3.141592653589793);
    ExpectPoint(DimMaskEdgeOnArc({0, 12}, {0, 5}, arc), {0, 10});  // on the segment and the arc
    ExpectPoint(DimMaskEdgeOnArc({9, 9}, {2, 2}, arc), {std::sqrt(50.0), std::sqrt(50.0)});
    ExpectPoint(DimMaskEdgeOnArc({0, -20}, {0, -12}, arc), {0, -12});  // only the circle beyond the arc
    ExpectPoint(DimMaskEdgeOnArc({30, 5}, {30, 12}, arc), {30, 12});   // no meeting at all
}

}  // namespace
