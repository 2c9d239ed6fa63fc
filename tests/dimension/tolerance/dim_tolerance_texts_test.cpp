// Tolerance texts created beside a standing value text: the deviation pair below and above the
// value's base line, the fit-class text with its single plus-minus text, the one-sided forms that
// measuring asks for, the value record kept up to date, layout without entities, the nothing-to-
// show record, a refused text, and the widths and rewritten strings of measuring.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/text/dim_value_group_records.h"
#include "dimension/tolerance/dim_tolerance_common.h"
#include "dimension/tolerance/dim_tolerance_state.h"
#include "dimension/tolerance/dim_tolerance_test_support.h"
#include "dimension/tolerance/dim_tolerance_texts.h"
#include "geometry/geo_text.h"
#include "hostsim/sim_lists.h"

namespace {

using namespace host_record;

constexpr double kTol = 1e-9;
const std::string kSign = kTestPlusMinusSign;

struct TextInfo {
    uint16_t kind = 0;
    std::string text;
    GeoPoint base{};
    double height = 0;
};

class DimToleranceTexts : public DimToleranceTest {
protected:
    DimToleranceTexts() {
        value_ = NewText("25", 114);
        DimWriteValueRecord(value_, 0, 25, 0);
        DimSetCurrentText(value_);
        HostReadEntity(value_, 0, record_);
        GeoUpdateTextFrame(record_);
        GeoPoint c1, c2, c4;
        GeoTextEntityCorners(record_, &c1, &c2, &end_, &c4);
        std::memset(&set_, 0, sizeof set_);
    }

    static TextInfo Info(uint64_t element) {
        uint8_t r[kHostEntityRecordBytes];
        TextInfo info;
        if (element == 0 || HostReadEntity(element, 0, r) == nullptr) return info;
        info.kind = Get<uint16_t>(r, kKind);
        info.text = Text(r) != nullptr ? Text(r) : "";
        info.base = Point(r, kOrigin);
        info.height = Get<double>(r, kHeight);
        return info;
    }
    DimValueRecord ValueRecord() const {
        DimValueRecord r{};
        r.element = value_;
        DimReadValueRecord(&r);
        return r;
    }
    // Measures first, as the commands do, then creates in the given mode.
    int32_t Create(int32_t type, const char* upper, const char* lower, int32_t mode = 1) {
        char u[kDimDeviationTextBytes] = {}, l[kDimDeviationTextBytes] = {};
        std::strcpy(u, upper);
        std::strcpy(l, lower);
        int32_t flags[4];
        DimMeasureToleranceBoxes(type, record_, 2, u, l, flags);
        return DimCreateToleranceTexts(type, 0, 2, end_, upper, lower, mode, record_, &set_);
    }
    static void ExpectAt(GeoPoint p, GeoPoint expected) {
        EXPECT_NEAR(p.x, expected.x, kTol);
        EXPECT_NEAR(p.y, expected.y, kTol);
    }

    uint64_t value_ = 0;
    uint8_t record_[kHostEntityRecordBytes] = {};
    GeoPoint end_{};
    DimToleranceTextSet set_;
};

TEST_F(DimToleranceTexts, DeviationsAreLaidOutBelowAndAboveTheBaseLine) {
    ASSERT_EQ(Create(2, "+0.1", "-0.1"), 0);  // type 2 is never made symmetric
    const TextInfo lower = Info(set_.lowerText), upper = Info(set_.upperText);
    EXPECT_EQ(lower.kind, 102);
    EXPECT_EQ(upper.kind, 101);
    EXPECT_EQ(lower.text, "-0.1");
    EXPECT_EQ(upper.text, "+0.1");
    EXPECT_DOUBLE_EQ(lower.height, 1);  // factor 0.5 of the value height
    EXPECT_DOUBLE_EQ(upper.height, 1);
    ExpectAt(lower.base, {end_.x + 1, end_.y - 0.2});
    ExpectAt(upper.base, {end_.x + 1, end_.y - 0.2 + 1 + 0.5});
    EXPECT_EQ(set_.symmetric, 0);
    EXPECT_EQ((std::vector<int32_t>{set_.fitPresent, set_.upperPresent, set_.lowerPresent}),
              (std::vector<int32_t>{0, 1, 1}));
    EXPECT_GT(set_.lowerBox[2].x, lower.base.x);

    const DimValueRecord r = ValueRecord();
    EXPECT_EQ(r.toleranceKind, 1);
    EXPECT_EQ(r.toleranceFlag, 0);
    EXPECT_EQ(r.upperText, set_.upperText);
    EXPECT_EQ(r.lowerText, set_.lowerText);
    EXPECT_EQ(r.fitClassText, 0u);
}

TEST_F(DimToleranceTexts, AtDrawingScale2TheModesDivideHeightsAndOffsets) {
    Drawing().settings.scale = 2;  // the gaps come divided by it: 0.5 and 0.25
    struct Case {
        int32_t mode;
        double height;  // of the deviation texts
        double rise;    // of the upper text above the lower one
    };
    const Case cases[] = {{1, 1, 0.5 + 0.25}, {2, 0.5, 0.5 + 0.25}, {4, 1, 1 + 0.25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(Create(2, "+0.1", "-0.1", c.mode), 0);
        const TextInfo lower = Info(set_.lowerText), upper = Info(set_.upperText);
        EXPECT_DOUBLE_EQ(lower.height, c.height);
        EXPECT_DOUBLE_EQ(upper.height, c.height);
        ExpectAt(lower.base, {end_.x + 0.5, end_.y - 0.1});
        ExpectAt(upper.base, {end_.x + 0.5, end_.y - 0.1 + c.rise});
    }
    // Work entities for a preview leave the value record alone.
    const uint64_t recorded = ValueRecord().upperText;
    EXPECT_EQ(recorded, set_.upperText);
    ASSERT_EQ(Create(2, "+0.1", "-0.1", 3), 0);
    EXPECT_NE(set_.upperText, recorded);
    EXPECT_EQ(ValueRecord().upperText, recorded);
}

TEST_F(DimToleranceTexts, EqualFitDeviationsBecomeOnePlusMinusTextAfterTheFitClass) {
    SetFlags(2 | 4 | 0x4000);
    Set<int16_t>(HostBlock102(), dim_set::kFitClassShown, 1);
    ASSERT_EQ(Create(1, "+0.02", "-0.02"), 0);
    const TextInfo fit = Info(set_.fitText), upper = Info(set_.upperText);
    EXPECT_EQ(fit.kind, 105);
    EXPECT_EQ(fit.text, "H7");
    EXPECT_DOUBLE_EQ(fit.height, 2);
    ExpectAt(fit.base, {end_.x + 2, end_.y});
    EXPECT_EQ(upper.kind, 101);
    EXPECT_EQ(upper.text, kSign + "0.02");
    EXPECT_DOUBLE_EQ(upper.height, 2);                     // the value's height
    ExpectAt(upper.base, {set_.fitBox[2].x + 1, end_.y});  // no downward shift
    EXPECT_EQ(set_.lowerText, 0u);
    EXPECT_EQ(set_.symmetric, 1);

    const DimValueRecord r = ValueRecord();
    EXPECT_EQ(r.toleranceKind, 4);
    EXPECT_EQ(r.toleranceFlag, 1);
    EXPECT_STREQ(r.fitClass, "H7");
    EXPECT_EQ(r.fitClassText, set_.fitText);
    EXPECT_EQ(r.upperText, set_.upperText);
    EXPECT_EQ(r.lowerText, 0u);
}

TEST_F(DimToleranceTexts, MarkersChooseThePlusMinusAndOneSidedForms) {
    struct Case {
        const char* upper;
        const char* lower;
        uint16_t upperKind, lowerKind;  // 0: no text
        double upperHeight;
    };
    const Case cases[] = {
        {"+0.05", "T", 101, 0, 2},  // one text at the value's height, even for type 2
        {"+0.02", "U", 103, 0, 1},  // the upper deviation alone
        {"D", "-0.03", 0, 104, 1},  // the lower deviation alone
        {"+0.02", " ", 101, 0, 1},  // a blank deviation makes no text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.upper) + " " + c.lower);
        ASSERT_EQ(Create(2, c.upper, c.lower), 0);
        EXPECT_EQ(Info(set_.upperText).kind, c.upperKind);
        EXPECT_EQ(Info(set_.lowerText).kind, c.lowerKind);
        if (c.upperKind != 0) {
            EXPECT_DOUBLE_EQ(Info(set_.upperText).height, c.upperHeight);
        }
    }
}

TEST_F(DimToleranceTexts, LayoutOnlyAndTheNothingToShowRecord) {
    const size_t entities = host.Host().Entities().Count();
    ASSERT_EQ(Create(2, "+0.1", "-0.2", 0), 0);
    EXPECT_EQ(host.Host().Entities().Count(), entities);  // mode 0 adds nothing
    EXPECT_EQ(set_.upperText, 0u);
    EXPECT_EQ(set_.upperPresent, 1);
    EXPECT_NEAR(set_.lowerBox[1].y, end_.y - 0.2, kTol);  // the start-base corner of the lower text
    EXPECT_EQ(ValueRecord().toleranceKind, 0);            // no record written

    // Neither deviation shown: the record is written with the fit class and no deviation texts.
    SetFlags(0);
    Set<int16_t>(HostBlock102(), dim_set::kFitClassShown, 1);
    ASSERT_EQ(Create(1, "+0.1", "-0.2"), 0);
    const DimValueRecord r = ValueRecord();
    EXPECT_EQ(r.toleranceKind, 2);
    EXPECT_EQ(r.fitClassText, set_.fitText);
    EXPECT_EQ(r.upperText, 0u);
    EXPECT_EQ(r.lowerText, 0u);
}

TEST_F(DimToleranceTexts, ARefusedTextEndsCreationWithTheListFreed) {
    Set<int16_t>(HostBlock102(), dim_set::kFitClassShown, 1);
    std::memset(HostBlock228() + dim_set::kFitClassText, 0, 3);  // an empty fit-class text is refused
    const size_t lists = host->Lists().Count();
    EXPECT_EQ(Create(1, "+0.1", "-0.2"), 1);
    EXPECT_EQ(host->Lists().Count(), lists);
    EXPECT_EQ(set_.fitText, 0u);

    // A lower text ending in a lead byte is refused after the upper text was not yet made; the
    // record lists what stands.
    std::memcpy(HostBlock228() + dim_set::kFitClassText, "H7", 3);
    EXPECT_EQ(Create(2, "+0.1", "-0.2\x82"), 1);
    EXPECT_EQ(host->Lists().Count(), lists);
    EXPECT_EQ(set_.lowerText, 0u);
    EXPECT_EQ(set_.upperText, 0u);
    EXPECT_EQ(ValueRecord().lowerText, 0u);
}

TEST_F(DimToleranceTexts, MeasuringRewritesTheStringsAndGivesHalfTheWidth) {
    const std::pair<const char*, const char*> blanks[] = {
        {"1S", "1 "}, {"S05", " 05"}, {"S5", " 5"}, {"AS5X", "AS5X"}, {"S0S0", " 0 0"}};
    for (const auto& [in, out] : blanks) {
        char u[kDimDeviationTextBytes] = {}, l[kDimDeviationTextBytes] = "-1";
        std::strcpy(u, in);
        int32_t flags[4];
        DimMeasureToleranceBoxes(2, record_, 2, u, l, flags);
        EXPECT_STREQ(u, out) << in;
    }

    // The width: the gap and the wider deviation at the deviation height.
    char u[kDimDeviationTextBytes] = "+0.125", l[kDimDeviationTextBytes] = "-0.1";
    int32_t flags[4];
    const double half = DimMeasureToleranceBoxes(2, record_, 2, u, l, flags);
    EXPECT_EQ((std::vector<int32_t>(flags, flags + 4)), (std::vector<int32_t>{0, 0, 1, 1}));
    ASSERT_EQ(Create(2, "+0.125", "-0.1"), 0);
    EXPECT_NEAR(half, (1 + (set_.upperBox[2].x - set_.upperBox[1].x)) / 2, kTol);
    EXPECT_EQ(DimMeasureToleranceBoxes(0, record_, 2, u, l, flags), 0);

    // Symmetric forms: the plus-minus text of the whole lower value, bounded by its buffer; two
    // zero deviations become blanks.
    SetFlags(2 | 4 | 0x4000);
    struct Symmetric {
        const char* upper;
        const char* lower;
        std::string upperOut, lowerOut;
    };
    const Symmetric cases[] = {
        {"0.02", "0.02", kSign + "0.02", "0.02"},
        {"+0.02", "-0.02", kSign + "0.02", "-0.02"},
        {"+0.123456789012", "-0.123456789012", kSign + "0.12345678901", "-0.123456789012"},
        {"0", "-0", " ", " "},
    };
    for (const Symmetric& c : cases) {
        char buffer[2 * kDimDeviationTextBytes];
        std::memset(buffer, 'x', sizeof buffer);
        std::strcpy(buffer, c.upper);
        char lower[kDimDeviationTextBytes] = {};
        std::strcpy(lower, c.lower);
        DimMeasureToleranceBoxes(1, record_, 2, buffer, lower, flags);
        EXPECT_EQ(std::string(buffer), c.upperOut) << c.upper;
        EXPECT_EQ(lower, c.lowerOut) << c.lower;
        EXPECT_EQ(buffer[kDimDeviationTextBytes], 'x');  // nothing written past the text's buffer
    }
}

}  // namespace
