// Record builders against the substitute host: the header every builder writes, the current
// attributes and the exceptions of each type, the body of each type at its offsets, the
// infinite line's extension, the text's frame request and the image's box.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "host/host_entity_builders.h"
#include "host/host_entity_record.h"
#include "host/host_messages.h"
#include "hostsim/test_host.h"

namespace {

namespace hr = host_record;
using hostsim::RequestValue;
using hostsim::TestHost;

// The fixture gives the host one drawing with known layer, command id and attributes, so a
// builder's output can be checked byte by byte. A test calls a builder on the shared record, then
// the two helpers check the common part and the test reads the body at its offsets.
class HostEntityBuilders : public ::testing::Test {
protected:
    void SetUp() override {
        drawing = host->Drawings().Create("a");
        host->Drawings().Find(drawing)->layers->currentLayer = 0x25;
        host->Command().commandId = 77;
        const uint8_t attributes[8] = {0x34, 0x12, 5, 0, 7, 3, 2, 4};  // colour 5, type 7, width 3, ends 2 / 4
        std::memcpy(host->Attributes().entity, attributes, sizeof attributes);
        // The fill makes unwritten bytes visible: a field expected to be 0 passes only if the
        // builder wrote it, and a byte past the record's end must still read 0xCC.
        std::memset(record, 0xCC, sizeof record);
        // Creating the drawing may leave messages in the trace; clearing it lets a test treat the
        // first recorded message as the builder's own.
        host.Trace().Clear();
    }
    // The header that every builder writes.
    void ExpectHeader(uint16_t type) {
        // These bytes held 0xCC, so the builder has to clear them itself and cannot rely on a
        // zeroed buffer from its caller.
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(record[i], 0) << "byte " << i;
        }
        EXPECT_EQ(hr::Type(record), type);
        EXPECT_EQ(hr::Get<uint16_t>(record, hr::kKind), 0);
        EXPECT_EQ(hr::Get<uint16_t>(record, hr::kCommandId), 77);
        EXPECT_EQ(hr::Layer(record), 0x25);
    }
    // Attribute word and colour as the host gives them; line type, width and ends as given.
    void ExpectAttributes(uint8_t lineType, uint8_t width, uint8_t startEnd, uint8_t endEnd) {
        // The host's bytes 0x34, 0x12 read as a little-endian word give 0x1234. Word and colour
        // are fixed here because no tested type overrides them; the other four vary by type.
        EXPECT_EQ(hr::Get<uint16_t>(record, hr::kAttributeWord), 0x1234);
        EXPECT_EQ(hr::Get<int16_t>(record, hr::kColour), 5);
        EXPECT_EQ(record[hr::kLineType], lineType);
        EXPECT_EQ(record[hr::kLineWidth], width);
        EXPECT_EQ(record[hr::kStartLineEnd], startEnd);
        EXPECT_EQ(record[hr::kEndLineEnd], endEnd);
    }
    TestHost host;
    uint64_t drawing = 0;
    uint8_t record[kHostEntityRecordBytes];
};

TEST_F(HostEntityBuilders, LineCarriesItsPointsAndTheCurrentAttributes) {
    EXPECT_EQ(HostBuildLineRecord({1, 2}, {3, 4}, record), 1);
    ExpectHeader(hr::kLine);
    ExpectAttributes(7, 3, 2, 4);
    EXPECT_EQ(hr::Point(record, 32).x, 1);
    EXPECT_EQ(hr::Point(record, 32).y, 2);
    // A point takes 16 bytes, so the first one fills 32 to 47 and a separate zero word follows at
    // 48. That word is why the second point starts at 50 and not at 48.
    EXPECT_EQ(hr::Get<uint16_t>(record, 48), 0);
    EXPECT_EQ(hr::Point(record, 50).x, 3);
    EXPECT_EQ(hr::Point(record, 50).y, 4);
    EXPECT_EQ(hr::Get<uint16_t>(record, 66), 0);
    const std::vector<UINT> sent = host.Trace().Messages();
    EXPECT_EQ(sent.front(), 1766u);  // command id, then the current layer, then the attributes
    EXPECT_EQ(sent.back(), 1826u);
    EXPECT_EQ(host.Trace().Of(kMsgGetCurrentAttributes).size(), 1u);
}

TEST_F(HostEntityBuilders, InfiniteLineReachesFiveDrawingWidthsBeyondBothPoints) {
    // Five widths are 5 * 420 = 2100. The direction is straight up, so the start moves from 0 to
    // -2100 and the end from 10 to 2110, while x stays 0.
    host->Drawings().Find(drawing)->settings.drawingWidth = 420;
    HostBuildInfiniteLineRecord({0, 0}, {0, 10}, record);
    EXPECT_EQ(hr::Point(record, hr::kLineStart).y, -2100);
    EXPECT_EQ(hr::Point(record, hr::kLineEnd).y, 2110);
    EXPECT_EQ(hr::Point(record, hr::kLineEnd).x, 0);
    ExpectAttributes(7, 3, 15, 15);
}

TEST_F(HostEntityBuilders, InfiniteLineOfCoincidentPointsKeepsThemButStillEndsInfinite) {
    host->Drawings().Find(drawing)->settings.drawingWidth = 420;
    // Points 1e-7 apart count as coincident and give no direction to extend along. The width of
    // 420 is set so that an extension, if one happened, would show as a shift of 2100.
    HostBuildInfiniteLineRecord({1, 1}, {1 + 1e-7, 1}, record);
    EXPECT_EQ(hr::Point(record, hr::kLineStart).x, 1);
    EXPECT_EQ(hr::Point(record, hr::kLineEnd).x, 1 + 1e-7);
    ExpectAttributes(7, 3, 15, 15);
}

TEST_F(HostEntityBuilders, PointCircleAndEllipseOverrideTheirAttributes) {
    HostBuildPointRecord({5, 6}, record);
    ExpectHeader(hr::kPoint);
    // The host offers type 7, width 3 and ends 2 and 4, but a point stores zeros for all four.
    // Circle and ellipse below keep type and width and clear just the ends.
    ExpectAttributes(0, 0, 0, 0);
    EXPECT_EQ(hr::Point(record, 32).y, 6);
    EXPECT_EQ(hr::Get<uint16_t>(record, 48), 0);

    HostBuildCircleRecord({1, 2}, 3, record);
    ExpectHeader(hr::kCircle);
    ExpectAttributes(7, 3, 0, 0);
    EXPECT_EQ(hr::Double(record, 50), 3);
    EXPECT_EQ(hr::Get<uint16_t>(record, 58), 0);

    HostBuildEllipseRecord({1, 1}, 4, 2, M_PI / 2, record);
    ExpectHeader(hr::kEllipse);
    ExpectAttributes(7, 3, 0, 0);
    // The stored point is the end of the major axis in drawing coordinates, not an offset: centre
    // (1, 1) plus 4 along 90 degrees gives (1, 5). The tolerance covers the rounding of the cosine
    // of M_PI / 2.
    EXPECT_NEAR(hr::Point(record, 50).x, 1, 1e-12);
    EXPECT_NEAR(hr::Point(record, 50).y, 5, 1e-12);
    // The minor axis is kept as a ratio to the major one, 2 / 4 = 0.5.
    EXPECT_EQ(hr::Double(record, 68), 0.5);
    EXPECT_EQ(hr::Get<uint16_t>(record, 66), 0);
    EXPECT_EQ(hr::Get<uint16_t>(record, 76), 0);
}

TEST_F(HostEntityBuilders, ArcsStoreDirectionsAndKeepTheHostsLineEnds) {
    HostBuildArcRecord({0, 0}, 2, 0, M_PI / 2, 1, record);
    ExpectHeader(hr::kArc);
    ExpectAttributes(7, 3, 2, 4);
    // Angles are stored as cosine and sine pairs: start 0 gives (1, 0) at 58 and 66, end M_PI / 2
    // gives (0, 1) at 74 and 82. The word at 90 is the last argument before the record.
    EXPECT_EQ(hr::Double(record, 58), 1);
    EXPECT_EQ(hr::Double(record, 66), 0);
    EXPECT_NEAR(hr::Double(record, 74), 0, 1e-15);
    EXPECT_EQ(hr::Double(record, 82), 1);
    EXPECT_EQ(hr::Get<uint16_t>(record, 90), 1);

    HostBuildEllipticArcRecord({0, 0}, 2, 1, 0, M_PI, 0, 0, record);
    ExpectHeader(hr::kEllipticArc);
    EXPECT_EQ(hr::Double(record, 68), 0.5);
    // The start angle is M_PI, so its cosine at 76 is -1; the end angle 0 gives (1, 0) at 92 and
    // 100.
    EXPECT_EQ(hr::Double(record, 76), -1);
    EXPECT_EQ(hr::Double(record, 92), 1);
    EXPECT_EQ(hr::Double(record, 100), 0);
    EXPECT_EQ(hr::Get<uint16_t>(record, 108), 0);
}

TEST_F(HostEntityBuilders, SplineSetsOnlyItsTwoFlagBitsAndStoresTheArrays) {
    const double knots[4] = {0, 0, 1, 1};
    const double weights[2] = {1, 1};
    const GeoPoint points[2] = {{0, 0}, {1, 1}};
    // Bit 0x10 stands for flags the builder does not own and must survive. The arguments 3, 0 then
    // set bit 0 alone, giving 0x11; the second build with 0, 1 clears it and sets bit 1, giving
    // 0x12.
    hr::Set<uint16_t>(record, hr::kSplineFlags, 0x10);
    HostBuildSplineRecord(-1, 1, 4, 2, 1, 3, 0, 0.0, 1.0, knots, weights, points, record);
    ExpectHeader(hr::kSpline);
    EXPECT_EQ(hr::Get<uint16_t>(record, hr::kSplineFlags), 0x11);
    EXPECT_EQ(hr::Get<int16_t>(record, 32), -1);
    EXPECT_EQ(hr::Get<uint16_t>(record, 34), 1);
    EXPECT_EQ(hr::Get<uint16_t>(record, 36), 4);
    EXPECT_EQ(hr::Get<uint16_t>(record, 38), 2);
    EXPECT_EQ(hr::Get<uint16_t>(record, 40), 1);
    EXPECT_EQ(hr::Double(record, 52), 1.0);
    // The record holds the addresses of the caller's arrays, so they must outlive every use of the
    // record.
    EXPECT_EQ(hr::Get<uint64_t>(record, 60), reinterpret_cast<uint64_t>(knots));
    EXPECT_EQ(hr::Get<uint64_t>(record, 68), reinterpret_cast<uint64_t>(weights));
    EXPECT_EQ(hr::Get<uint64_t>(record, 76), reinterpret_cast<uint64_t>(points));
    HostBuildSplineRecord(2, 3, 8, 4, 1, 0, 1, 0.0, 1.0, knots, nullptr, points, record);
    EXPECT_EQ(hr::Get<uint16_t>(record, hr::kSplineFlags), 0x12);
    EXPECT_EQ(host.Trace().Messages().back(), 1826u);  // attributes before the body
}

TEST_F(HostEntityBuilders, TextTakesTheTextAttributesCountAndFrame) {
    uint8_t* text = host->Attributes().text;
    // The host's text attribute block is laid out like the record from byte 24 on, hence the
    // subtraction from each record offset.
    hr::Set<double>(text, hr::kHeight - 24, 2.0);
    hr::Set<double>(text, hr::kWidthFactor - 24, 1.0);
    hr::Set<double>(text, hr::kBaseCos - 24, 1.0);
    text[hr::kAlignment - 24] = 3;
    // The literal is split because a hex escape would otherwise swallow the following "ab", which
    // are hex digits too. The two escaped bytes count as one character, so four bytes give a count
    // of 3.
    const char* string =
        "\x82\xA0"
        "ab";
    EXPECT_EQ(HostBuildTextRecord(string, {10, 20}, record), 1);
    ExpectHeader(hr::kText);
    EXPECT_EQ(record[hr::kAlignment], 3);
    EXPECT_EQ(hr::Double(record, hr::kHeight), 2.0);
    EXPECT_EQ(hr::Point(record, hr::kOrigin).y, 20);
    EXPECT_EQ(hr::Get<uint16_t>(record, 168), 0);
    EXPECT_EQ(hr::Get<uint16_t>(record, hr::kCharCount), 3);
    EXPECT_EQ(hr::Text(record), string);  // the address, not a copy
    const auto frame = host.Trace().Of(kMsgComputeTextFrame);
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(RequestValue<uint64_t>(frame[0], 0), reinterpret_cast<uint64_t>(string));
    // The request points into the record itself: attributes are read from byte 24 and the frame is
    // written to byte 170, so the attributes must be in place before the message is sent.
    EXPECT_EQ(RequestValue<uint64_t>(frame[0], 16), reinterpret_cast<uint64_t>(record + 24));
    EXPECT_EQ(RequestValue<uint64_t>(frame[0], 24), reinterpret_cast<uint64_t>(record + 170));
    // The substitute's frame: the advance (2 + 1 + 1) by the height, its lower left corner at the
    // origin (alignment 3); upper left corner first, lower right second.
    EXPECT_EQ(hr::Double(record, 170), 10);
    // The top is the origin's 20 plus the height 2, and the right edge below is 10 plus the
    // advance 4.
    EXPECT_EQ(hr::Double(record, 178), 22);
    EXPECT_EQ(hr::Double(record, 186), 14);
    EXPECT_EQ(hr::Double(record, 194), 20);
}

TEST_F(HostEntityBuilders, ImageBoxComesFromTheTwoPointsWithoutAttributes) {
    const double crop[4] = {0, 0, 10, 5};
    const char* name = "n";
    const char* path = "p";
    const char* resolved = "r";
    // The arguments 46 and 42 are chosen to equal the offsets they end up at, which shows that the
    // later argument is stored first.
    EXPECT_EQ(
        HostBuildImageRecord(9, crop, 46, 42, {0, 0}, {10, 5}, 0x1122334455667788ull, {name, path, resolved}, record),
        1);
    ExpectHeader(hr::kImage);
    for (int i = 24; i < 32; ++i) {
        EXPECT_EQ(record[i], 0) << i;
    }
    EXPECT_EQ(hr::Get<uint16_t>(record, 32), 9);
    EXPECT_EQ(hr::Get<uint64_t>(record, 34), 0x1122334455667788ull);
    EXPECT_EQ(hr::Get<int32_t>(record, 42), 42);
    EXPECT_EQ(hr::Get<int32_t>(record, 46), 46);
    // The box turns the corners (0, 0) and (10, 5) into upper left (0, 5) and lower right (10, 0).
    // Ten doubles from 50 end at 130, where the string addresses begin.
    const double expected[] = {0, 0, 10, 5, /* box */ 0, 5, 10, 0, 1.0, 0.0};
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(hr::Double(record, 50 + 8 * i), expected[i]) << "double " << i;
    }
    // The stored order is path, resolved, name, unlike the order name, path, resolved in which
    // they are passed.
    EXPECT_EQ(hr::Get<uint64_t>(record, 130), reinterpret_cast<uint64_t>(path));
    EXPECT_EQ(hr::Get<uint64_t>(record, 138), reinterpret_cast<uint64_t>(resolved));
    EXPECT_EQ(hr::Get<uint64_t>(record, 146), reinterpret_cast<uint64_t>(name));
    EXPECT_EQ(record[154], 0xCC);  // nothing past the image's size
    EXPECT_TRUE(host.Trace().Of(kMsgGetCurrentAttributes).empty());
}

}  // namespace
