// The header's accessors: an index out of range takes the fallback and changes nothing, a
// refused value is not stored, and setters answer 1 only when they stored.
#include "jw/jw_header.h"

#include "jw_test_support.h"

namespace {

// Entry 0 first gets values that a new header does not have, which tells a fallback to entry 0
// apart from a fixed default: a new header's group state is 2, yet index -1 has to answer the 3
// just stored in group 0.
TEST(JwHeaderAccessors, GettersOutOfRangeGiveTheirFallbacks) {
    CJwHeader header;
    header.SetGroupState(0, 3);
    header.SetWriteLayer(0, 7);
    header.SetGroupProtect(0, 1);
    header.SetLayerState(0, 0, 1);
    header.SetLayerProtect(0, 0, 1);
    // Pens end at 356 and line types at 62, so 357 and 63 are the first indexes past the end.
    // These fallbacks are fixed values and differ by field: a colour for the pen, 0 for its width
    // and for the pattern, but 1 for the pitch.
    EXPECT_EQ(header.GetPenColor(-1), 0x00FF00u);
    EXPECT_EQ(header.GetPenColor(357), 0x00FF00u);
    EXPECT_EQ(header.GetPenWidth(357), 0u);
    EXPECT_EQ(header.GetLineTypePattern(63), 0u);
    EXPECT_EQ(header.GetLineTypePitch(-1), 1u);
    // Group indexes end at 15. For 16 or -1 the write layer, state and protection come from group
    // 0, while the scale and the name below fall back to 1.0 and an empty text.
    EXPECT_EQ(header.GetWriteLayer(16), 7);
    EXPECT_EQ(header.GetGroupState(-1), 3);
    EXPECT_EQ(header.GetGroupProtect(16), 1);
    EXPECT_EQ(header.GetGroupScale(16), 1.0);
    EXPECT_TRUE(header.GetGroupName(16).IsEmpty());
    EXPECT_EQ(header.GetLayerState(0, 16), 1);
    // One bad index of the pair is enough: layer 0 exists, but group 16 does not, so the answer is
    // that of layer 0 in group 0.
    EXPECT_EQ(header.GetLayerProtect(16, 0), 1);
    EXPECT_TRUE(header.GetLayerName(0, -1).IsEmpty());
    // The SXF getters take a line type number from 31, so 30 is already out of range. In the next
    // line the number is good and the pitch index 10 is one past the last, 9.
    EXPECT_EQ(header.GetSxfLineTypeSegmentCount(30), 0u);
    EXPECT_EQ(header.GetSxfLineTypePitch(31, 10), 0.0);
}

// The setters take an entry from 0 to 32, the getters a line type number, which is the entry plus
// 30. Entry 1 is read as 31 and entry 32 as 62. Entry 0 can be stored, but its number 30 answers
// an empty name.
TEST(JwHeaderAccessors, SxfLineTypesAreReachedByNumberMinus30From31) {
    CJwHeader header;
    ASSERT_EQ(header.SetSxfLineTypeName(0, "zero"), 1);
    ASSERT_EQ(header.SetSxfLineTypeName(1, "one"), 1);
    ASSERT_EQ(header.SetSxfLineTypeName(32, "last"), 1);
    EXPECT_TRUE(header.GetSxfLineTypeName(30).IsEmpty());
    EXPECT_EQ(header.GetSxfLineTypeName(31), CString("one"));
    EXPECT_EQ(header.GetSxfLineTypeName(62), CString("last"));
    EXPECT_TRUE(header.GetSxfLineTypeName(63).IsEmpty());
    // Bit 16 is dropped before the count is checked and stored, so 0x10004 is kept as 4.
    ASSERT_EQ(header.SetSxfLineTypeSegmentCount(1, 0x10004), 1);
    EXPECT_EQ(header.GetSxfLineTypeSegmentCount(31), 4u);
    // 1000 is the largest pitch taken; the setter cases below have 1000.5 refused.
    ASSERT_EQ(header.SetSxfLineTypePitch(1, 9, 1000), 1);
    EXPECT_EQ(header.GetSxfLineTypePitch(31, 9), 1000.0);
}

// One call on a new header and the number it has to give. The name becomes part of the test's
// name, so it must be unique and hold just letters, digits or underscores.
struct SetterCase {
    const char* name;
    std::function<int(CJwHeader&)> set;
    // A plain setter case expects 1 for stored or 0 for refused. Where the call also adds the
    // value read back, the expected number is the sum, as 4 for 1 plus a width of 3.
    int result;
};

class JwHeaderSetters : public testing::TestWithParam<SetterCase> {};

TEST_P(JwHeaderSetters, StoreOnlyWhatTheyAccept) {
    CJwHeader header;
    EXPECT_EQ(GetParam().set(header), GetParam().result);
}

// Most limits are tested from both sides, as a dot count of 32 and 33. Values are cut to their low
// bits before the check: print pitch 0x100 has a low byte of 0 and is refused as 0 would be.
INSTANTIATE_TEST_SUITE_P(
    Setters, JwHeaderSetters,
    testing::Values(
        SetterCase{"PenColorLast", [](CJwHeader& h) { return h.SetPenColor(356, 5); }, 1},
        SetterCase{"PenColorOut", [](CJwHeader& h) { return h.SetPenColor(357, 5); }, 0},
        SetterCase{"PenWidthLowByte", [](CJwHeader& h) { return h.SetPenWidth(1, 0x103) + int(h.GetPenWidth(1)); }, 4},
        SetterCase{"PenWidthZeroLowByte", [](CJwHeader& h) { return h.SetPenWidth(1, 0x100); }, 0},
        SetterCase{"PrintWidth", [](CJwHeader& h) { return h.SetPrintPenWidth(2, 0x10000); }, 0},
        SetterCase{"PrintWidthMm", [](CJwHeader& h) { return h.SetPrintPenWidthMm(2, 0.0); }, 0},
        SetterCase{"DotCount32", [](CJwHeader& h) { return h.SetLineTypeDotCount(2, 32); }, 1},
        SetterCase{"DotCount33", [](CJwHeader& h) { return h.SetLineTypeDotCount(2, 33); }, 0},
        SetterCase{"Pitch16", [](CJwHeader& h) { return h.SetLineTypePitch(62, 16); }, 1},
        SetterCase{"Pitch17", [](CJwHeader& h) { return h.SetLineTypePitch(2, 17); }, 0},
        SetterCase{"PrintPitch160", [](CJwHeader& h) { return h.SetLineTypePrintPitch(2, 160); }, 1},
        SetterCase{"PrintPitch0", [](CJwHeader& h) { return h.SetLineTypePrintPitch(2, 0x100); }, 0},
        SetterCase{"Random4", [](CJwHeader& h) { return h.SetRandomLineParam(4, 16); }, 1},
        SetterCase{"Random5", [](CJwHeader& h) { return h.SetRandomLinePrintParam(5, 1); }, 0},
        SetterCase{"SxfColorEmpty", [](CJwHeader& h) { return h.SetSxfColorName(0, ""); }, 0},
        SetterCase{"SxfColor256", [](CJwHeader& h) { return h.SetSxfColorName(256, "c"); }, 1},
        SetterCase{"SegmentCount3", [](CJwHeader& h) { return h.SetSxfLineTypeSegmentCount(0, 3); }, 0},
        SetterCase{"SxfPitchOver", [](CJwHeader& h) { return h.SetSxfLineTypePitch(0, 0, 1000.5); }, 0},
        SetterCase{"SxfEntry33", [](CJwHeader& h) { return h.SetSxfLineTypeName(33, "x"); }, 0},
        SetterCase{"WriteGroup15", [](CJwHeader& h) { return h.SetWriteGroup(0x1000F) + h.GetWriteGroup(); }, 16},
        SetterCase{"WriteGroup16", [](CJwHeader& h) { return h.SetWriteGroup(16); }, 0},
        SetterCase{"GroupScaleZero", [](CJwHeader& h) { return h.SetGroupScale(0, 0.0); }, 0},
        SetterCase{"GroupNameNull", [](CJwHeader& h) { return h.SetGroupName(0, nullptr); }, 0},
        SetterCase{"LayerState",
                   [](CJwHeader& h) { return h.SetLayerState(15, 15, 0x10003) + h.GetLayerState(15, 15); }, 4},
        SetterCase{"LayerOut", [](CJwHeader& h) { return h.SetLayerName(0, 16, "x"); }, 0}),
    [](const testing::TestParamInfo<SetterCase>& info) { return std::string(info.param.name); });

// With a white background in use (the rule's default) a white print pen stays white.
TEST(JwHeaderAccessors, AWhitePrintPenOnAWhitePenStaysWhiteOnAWhiteBackground) {
    CJwHeader header;
    // The print colour depends on this rule, so the test stops here if the application object does
    // not hold the default.
    ASSERT_EQ(ConvGetApp()->GetIsWhiteBgUsed(), 1);
    header.SetPenColor(3, 0xFFFFFF);
    ASSERT_EQ(header.SetPrintPenColor(3, 0xFFFFFF), 1);
    EXPECT_EQ(header.GetPrintPenColor(3), 0xFFFFFFu);
    EXPECT_EQ(header.SetPrintPenColor(357, 1), 0);
}

// These defaults have to agree with the bytes written out by hand in the header's golden test:
// text kinds count from 0, so kind 9 is the last row there, of width 10, and a print width of 18
// stands beside 0.18 mm.
TEST(JwHeaderAccessors, ANewHeaderHoldsTheDefaults) {
    CJwHeader header;
    EXPECT_EQ(header.GetVersion(), 700);
    EXPECT_EQ(header.GetGroupState(5), 2);
    EXPECT_EQ(header.GetLayerState(5, 5), 2);
    EXPECT_EQ(header.GetPrintPenWidth(200), 18u);
    EXPECT_EQ(header.GetPrintPenWidthMm(0), 0.18);
    EXPECT_EQ(header.GetTextKindWidth(9), 10.0);
    EXPECT_EQ(header.GetTextKindSpacing(2), 0.5);
    EXPECT_EQ(header.GetTextKindColor(4), 3);
    EXPECT_EQ(header.GetCodedExtendedFlag(), 1);
    EXPECT_EQ(header.GetMode(), 300);
    EXPECT_EQ(header.GetHalfValue(), 15.0);
}

}  // namespace
