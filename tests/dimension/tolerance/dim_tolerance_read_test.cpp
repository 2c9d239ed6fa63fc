// Tolerance texts found again: by the value record, by the members of the dimension group, by the
// strip search beyond the value text (with the second search beyond a fit-class text, the older
// and the turned texts left out, a text turned by 180 degrees) and along a dimension line; and the
// widths of a tolerance part in its set and list forms.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/text/dim_value_group_records.h"
#include "dimension/tolerance/dim_tolerance_read.h"
#include "dimension/tolerance/dim_tolerance_state.h"
#include "dimension/tolerance/dim_tolerance_test_support.h"
#include "dimension/tolerance/dim_tolerance_texts.h"
#include "geometry/geo_text.h"

namespace {

using namespace host_record;

const std::string kSign = kTestPlusMinusSign;

class DimToleranceRead : public DimToleranceTest {
protected:
    DimToleranceRead() { DimSetShowToleranceTexts(0); }

    // A value text at `at` turned by `degrees`.
    uint64_t Value(GeoPoint at, double degrees = 0, uint16_t kind = 114) {
        const uint64_t text = NewText("25", kind);
        uint8_t r[kHostEntityRecordBytes];
        HostReadEntity(text, 0, r);
        const double a = degrees * 3.141592653589793 / 180;
        SetPoint(r, kOrigin, at);
        SetPoint(r, kBaseCos, {std::cos(a), std::sin(a)});
        GeoUpdateTextFrame(r);
        HostReplaceEntity(text, 0, r);
        return text;
    }
    // Creates tolerance texts beside the text (its value record, when it has one, lists them).
    DimToleranceTextSet Tolerance(uint64_t text, int32_t type, const char* upper, const char* lower) {
        uint8_t r[kHostEntityRecordBytes];
        HostReadEntity(text, 0, r);
        GeoPoint c1, c2, c3, c4;
        GeoTextEntityCorners(r, &c1, &c2, &c3, &c4);
        DimSetCurrentText(text);
        DimToleranceTextSet set{};
        EXPECT_EQ(DimCreateToleranceTexts(type, DimTextAngle(r), 2, c3, upper, lower, 1, r, &set), 0);
        return set;
    }
    static double DimTextAngle(const uint8_t* r) {
        return std::atan2(Get<double>(r, kBaseSin), Get<double>(r, kBaseCos));
    }
    static std::vector<uint64_t> Elements(const DimToleranceTextSet& s) {
        return {s.fitText, s.upperText, s.lowerText};
    }
};

TEST_F(DimToleranceRead, ByTheValueRecord) {
    const uint64_t text = Value({0, 0});
    DimWriteValueRecord(text, 0, 25, 0);
    DimToleranceTextSet read{};
    EXPECT_EQ(DimReadToleranceTexts(text, &read), 1);  // the record lists none

    const DimToleranceTextSet made = Tolerance(text, 2, "+0.1", "-0.2");
    DimSetCurrentText(0);
    EXPECT_EQ(DimReadToleranceTexts(text, &read), 0);
    EXPECT_EQ(Elements(read), Elements(made));
    EXPECT_EQ((std::vector<int32_t>{read.fitPresent, read.upperPresent, read.lowerPresent}),
              (std::vector<int32_t>{0, 1, 1}));
    EXPECT_EQ(DimGetCurrentText(), text);
    EXPECT_EQ(DimReadToleranceTexts(made.upperText, &read), 0);  // a tolerance text has no record either
    const uint64_t line = NewLine({0, 0}, {1, 0}, 120);
    EXPECT_EQ(DimReadToleranceTexts(line, &read), 2);
}

TEST_F(DimToleranceRead, ByTheGroupsMembers) {
    const uint64_t text = Value({0, 0}, 0, 124);
    const uint64_t line = NewLine({-5, -1}, {10, -1}, 120);
    const uint64_t upper = NewText("+0.1", 101), lower = NewText("-0.1", 102);
    const uint64_t symmetric = NewText((kSign + "0.3").c_str(), 101);
    Group({text, line, lower, upper, symmetric}, 1);
    DimToleranceTextSet read{};
    EXPECT_EQ(DimCollectToleranceTexts(text, 0, 0, &read), 0);
    EXPECT_EQ(read.upperText, upper);  // the first of a kind stays
    EXPECT_EQ(read.lowerText, lower);
    EXPECT_EQ(read.symmetric, 0);

    // A group without tolerance texts; then one whose record lists none.
    const uint64_t bare = Value({0, 20}, 0, 124);
    Group({bare, NewLine({-5, 19}, {10, 19}, 120)}, 1);
    EXPECT_EQ(DimCollectToleranceTexts(bare, 0, 0, &read), 1);
    DimWriteValueRecord(bare, 0, 25, 0);
    EXPECT_EQ(DimCollectToleranceTexts(bare, 0, 0, &read), 0);
    EXPECT_EQ(DimReadToleranceTexts(bare, &read), 1);
}

TEST_F(DimToleranceRead, ByTheStripBeyondTheText) {
    struct Case {
        double degrees;
        int32_t type;
        bool fit;
    };
    const Case cases[] = {{0, 2, false}, {90, 2, false}, {180, 2, false}, {30, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        Set<int16_t>(HostBlock102(), dim_set::kFitClassShown, c.fit ? 1 : 0);
        const GeoPoint at{100 * c.degrees, 50};
        // An older deviation text where the strip will lie, and a turned one, are passed over.
        const uint64_t older = NewText("+9", 101);
        const uint64_t text = Value(at, c.degrees);
        const DimToleranceTextSet made = Tolerance(text, c.type, "+0.1", "-0.2");
        uint8_t r[kHostEntityRecordBytes];
        HostReadEntity(made.upperText, 0, r);
        HostReadEntity(older, 0, r);
        SetPoint(r, kOrigin, made.upperBox[1]);
        SetPoint(r, kBaseCos,
                 {std::cos(c.degrees * 3.141592653589793 / 180), std::sin(c.degrees * 3.141592653589793 / 180)});
        HostReplaceEntity(older, 0, r);
        const uint64_t turned = Value(made.lowerBox[1], c.degrees + 1, 102);

        DimToleranceTextSet read{};
        EXPECT_EQ(DimReadToleranceTexts(text, &read), 0);
        EXPECT_EQ(Elements(read), Elements(made));
        EXPECT_NE(read.upperText, older);
        EXPECT_NE(read.lowerText, turned);
        EXPECT_EQ(read.upperPresent, 0);  // the search leaves the presence flags alone
        EXPECT_STREQ(read.fitClass, c.fit ? "H7" : "");
    }
}

TEST_F(DimToleranceRead, TheStripTakesOnlyTextsOfTheValueTextsGroup) {
    const uint64_t text = Value({0, 0});
    const DimToleranceTextSet made = Tolerance(text, 2, "+0.1", "-0.2");
    const uint64_t stranger = NewText("+7", 101);  // newer than the value text, at the same place
    uint8_t r[kHostEntityRecordBytes];
    HostReadEntity(stranger, 0, r);
    SetPoint(r, kOrigin, made.upperBox[1]);
    HostReplaceEntity(stranger, 0, r);
    Group({stranger}, 1);  // an earlier group: met first by the search
    Group({text, made.upperText, made.lowerText}, 1);
    DimToleranceTextSet read{};
    EXPECT_EQ(DimReadToleranceTexts(text, &read), 0);
    EXPECT_EQ(read.upperText, made.upperText);
    EXPECT_EQ(read.lowerText, made.lowerText);
}

TEST_F(DimToleranceRead, APlusMinusTextMakesTheSetSymmetric) {
    const uint64_t text = Value({0, 0});
    SetFlags(2 | 4 | 0x4000);
    const DimToleranceTextSet made = Tolerance(text, 1, "+0.02", "-0.02");
    ASSERT_NE(made.upperText, 0u);
    DimToleranceTextSet read{};
    EXPECT_EQ(DimReadToleranceTexts(text, &read), 0);
    EXPECT_EQ(read.upperText, made.upperText);
    EXPECT_EQ(read.symmetric, 1);

    uint8_t r[kHostEntityRecordBytes];
    HostReadEntity(made.upperText, 0, r);
    Set<uint16_t>(r, kKind, 103);  // a one-sided text never is
    DimToleranceTextSet one{};
    DimAssignToleranceText(r, made.upperText, &one);
    EXPECT_EQ(one.upperText, made.upperText);
    EXPECT_EQ(one.symmetric, 0);
}

TEST_F(DimToleranceRead, AlongTheDimensionLine) {
    // A text whose line is of category 7: the texts are searched along the line.
    const uint64_t text = Value({0, 1});
    const uint64_t line = NewLine({10, 0}, {-10, 0}, 170);
    const DimToleranceTextSet made = Tolerance(text, 2, "+0.1", "-0.2");
    const uint64_t far = NewText("+5", 101);  // beyond the line's end
    uint8_t r[kHostEntityRecordBytes];
    HostReadEntity(far, 0, r);
    SetPoint(r, kOrigin, {40, 1});
    HostReplaceEntity(far, 0, r);
    Group({text, line}, 1);
    DimToleranceTextSet read{};
    EXPECT_EQ(DimCollectToleranceTexts(text, 0, 0, &read), 0);
    EXPECT_EQ(read.upperText, made.upperText);
    EXPECT_EQ(read.lowerText, made.lowerText);
}

TEST_F(DimToleranceRead, WidthsOfTheSetAndTheLists) {
    const uint64_t fit = NewText("H7", 105), upper = NewText("+0.125", 101), lower = NewText("-0.1", 102);
    const auto width = [](uint64_t e) {
        uint8_t r[kHostEntityRecordBytes];
        HostReadEntity(e, 0, r);
        GeoPoint c1, c2, c3, c4;
        GeoTextEntityCorners(r, &c1, &c2, &c3, &c4);
        return c4.x - c1.x;
    };
    double w = 0;
    EXPECT_EQ(DimToleranceSetWidth(fit, 0, 0, &w), 0);
    EXPECT_DOUBLE_EQ(w, 2 + width(fit));  // no deviation gap
    DimToleranceSetWidth(fit, upper, lower, &w);
    EXPECT_DOUBLE_EQ(w, 2 + 1 + width(fit) + width(upper));
    DimToleranceSetWidth(0, 0, lower, &w);
    EXPECT_DOUBLE_EQ(w, 1 + width(lower));

    DimToleranceTextLists lists{};
    lists.fitCount = 1;
    lists.fit[0] = fit;
    lists.upperCount = 1;
    lists.upper[0] = upper;
    lists.lowerCount = 2;
    lists.lower[0] = lower;
    lists.lower[1] = lower;
    char text[16] = "=";
    DimToleranceTextWidth(&lists, &w, text, sizeof text);
    EXPECT_DOUBLE_EQ(w, 2 + 1 + width(fit) + 2 * width(lower));
    EXPECT_STREQ(text, "=H7-0.1-0.1");
    char small[8] = "";
    DimToleranceTextWidth(&lists, &w, small, sizeof small);
    EXPECT_STREQ(small, "H7-0.1-");
}

}  // namespace
