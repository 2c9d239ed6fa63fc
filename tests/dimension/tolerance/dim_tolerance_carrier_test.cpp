// Tolerance texts beside a value text that stands on its carrier: room made by lengthening the
// carrier (and moving a text on the start side back), the mask grown over the tolerance texts,
// and the mask built again when they are removed.
#include <cstring>
#include <vector>

#include "dimension/text/dim_hidden_string.h"
#include "dimension/text/dim_text_mask.h"
#include "dimension/text/dim_value_group_records.h"
#include "dimension/tolerance/dim_tolerance_add.h"
#include "dimension/tolerance/dim_tolerance_read.h"
#include "dimension/tolerance/dim_tolerance_test_support.h"
#include "host/host_region.h"

namespace {

using namespace host_record;

class DimToleranceCarrier : public DimToleranceTest {
protected:
    DimToleranceCarrier() { SetSearchTolerance(0.1); }

    // The value text at (-8, 0.5) on its carrier from (-12, 0) to the fixed end (0, 0).
    void Dimension(uint16_t kind) {
        value = NewText("8", kind, {-8, 0.5});
        uint8_t r[kHostEntityRecordBytes];
        Read(value, r);
        r[kAlignment] = 3;
        HostReplaceEntity(value, 0, r);
        carrier = NewLine({-12, 0}, {0, 0}, 114);
        Group({value, carrier}, 1);
        DimWriteValueRecord(value, 0, 8, 0);
    }
    static GeoPoint Start(uint64_t line) {
        uint8_t r[kHostEntityRecordBytes];
        Read(line, r);
        return Point(r, kLineStart);
    }
    uint64_t value = 0, carrier = 0;
};

TEST_F(DimToleranceCarrier, RoomIsMadeByLengtheningTheCarrier) {
    struct Case {
        uint16_t kind;
        double textX;  // where the text's base point goes
    };
    for (const Case c : {Case{114, -11}, Case{116, -8}}) {
        SCOPED_TRACE(c.kind);
        Dimension(c.kind);
        DimToleranceRequest request{};
        EXPECT_EQ(DimMakeRoomForTolerance(value, 1.5, &request), 1);
        EXPECT_NEAR(Start(carrier).x, -15, 1e-9);   // the start goes out by the whole width
        EXPECT_NEAR(Base(value).x, c.textX, 1e-9);  // a text on side -1 moves back by it
        EXPECT_NEAR(Base(value).y, 0.5, 1e-9);
    }
}

TEST_F(DimToleranceCarrier, TheMaskCoversAnUpperDeviationAndShrinksWhenItIsRemoved) {
    Dimension(116);
    DimToleranceRequest request{};
    request.type = 2;
    std::strcpy(request.upper, "+0.02");
    std::strcpy(request.lower, "U");
    ASSERT_EQ(DimSetToleranceTexts(value, &request), 1);
    DimToleranceTextSet set{};
    ASSERT_EQ(DimReadToleranceTexts(value, &set), 0);
    ASSERT_NE(set.upperText, 0u);
    const double w = DimMeasureExistingTolerance(value);
    ASSERT_GT(w, 0);

    const double x = 0.5;
    ASSERT_EQ(DimCreateTextMask(value, x, 0), 1);
    const GeoPoint top = Corner(set.upperText, 3);
    std::vector<GeoPoint> loop = MaskLoop(value);
    ASSERT_EQ(loop.size(), 4u);
    EXPECT_NEAR(loop[0].x, Corner(value, 0).x - x, 1e-9);
    EXPECT_NEAR(loop[0].y, top.y + x, 1e-9);  // the top rises to the upper text's top
    EXPECT_NEAR(loop[1].y, -x, 1e-9);         // the bottom reaches the carrier
    EXPECT_NEAR(loop[2].x, Corner(value, 2).x + 2 * w + x, 1e-9);
    EXPECT_NEAR(loop[3].y, top.y + x, 1e-9);

    ASSERT_EQ(DimRemoveToleranceTexts(value), 1);
    loop = MaskLoop(value);
    ASSERT_EQ(loop.size(), 4u);
    EXPECT_NEAR(loop[2].x, Corner(value, 2).x + x, 1e-9);  // masked again without them
    EXPECT_NEAR(loop[3].y, Corner(value, 3).y + x, 1e-9);
    EXPECT_EQ(IsHiddenString(value), 1);
}

}  // namespace
