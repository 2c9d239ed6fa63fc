// The entity record as a wire format: the size of every type, every field offset, agreement with
// the offsets the geometry library reads, and little-endian byte order of the accessors.
#include <gtest/gtest.h>

#include <cstring>

#include "geometry/geo_entity_fields.h"
#include "host/host_entity_record.h"

namespace {

namespace hr = host_record;

// The size is looked up from the type number alone, and a number without a record gives 0 rather
// than an error, so callers have to treat 0 as a refusal. The zero rows probe the gaps (8, 9, 12,
// 25), the first number past the end (33), a far one and a negative one, which must not index
// outside a table.
TEST(HostEntityRecordSize, EveryTypeHasItsSizeAndOthersNone) {
    const struct {
        int32_t type;
        int32_t size;
    } cases[] = {{1, 68},   {2, 50},   {3, 60},  {4, 92},  {5, 228}, {6, 78},  {7, 110}, {10, 84},
                 {11, 154}, {21, 160}, {22, 54}, {26, 82}, {27, 54}, {28, 92}, {31, 74}, {32, 74},
                 {0, 0},    {8, 0},    {9, 0},   {12, 0},  {25, 0},  {33, 0},  {99, 0},  {-1, 0}};
    for (const auto& c : cases) {
        // The type is streamed into the message because the loop reports every row from this one
        // source position.
        EXPECT_EQ(HostEntityRecordSize(c.type), c.size) << "type " << c.type;
    }
    // 228 is also the largest size in the table, the one for type 5, so a buffer of one whole
    // record holds any type. As 228 is not a multiple of 8, the struct can have no tail padding
    // for its 8-byte values.
    EXPECT_EQ(sizeof(HostEntityRecord), 228u);
}

// Expected offsets are written out as plain numbers so that moving a constant fails here instead
// of silently changing the format. Several names share an offset on purpose: the bodies of
// different types overlay each other from byte 32, where a line start, a centre and a spline
// closure all lie. Text and symbol bodies already begin at 24, over the attribute word, so a field
// may be read only after the type at 16 is known.
TEST(HostEntityRecordLayout, FieldsLieAtTheirByteOffsets) {
    const struct {
        size_t offset;
        size_t expected;
        const char* name;
    } cases[] = {
        {hr::kFlags, 0, "flags"},
        {hr::kState, 4, "state"},
        {hr::kReserved, 8, "reserved"},
        {hr::kType, 16, "type"},
        {hr::kKind, 18, "kind"},
        {hr::kCommandId, 20, "command id"},
        {hr::kLayer, 22, "layer"},
        {hr::kAttributeWord, 24, "attribute word"},
        {hr::kColour, 26, "colour"},
        {hr::kLineType, 28, "line type"},
        {hr::kLineWidth, 29, "line width"},
        {hr::kStartLineEnd, 30, "start end"},
        {hr::kEndLineEnd, 31, "end end"},
        {hr::kLineStart, 32, "line start"},
        {hr::kLineEnd, 50, "line end"},
        {hr::kPointAt, 32, "point"},
        {hr::kCentre, 32, "centre"},
        {hr::kRadius, 50, "radius"},
        {hr::kArcStartCos, 58, "arc start cos"},
        {hr::kArcStartSin, 66, "arc start sin"},
        {hr::kArcEndCos, 74, "arc end cos"},
        {hr::kArcEndSin, 82, "arc end sin"},
        {hr::kArcDirection, 90, "arc direction"},
        {hr::kAxisEnd, 50, "axis end"},
        {hr::kAxisRatio, 68, "axis ratio"},
        {hr::kEllipticStartCos, 76, "elliptic start cos"},
        {hr::kEllipticStartSin, 84, "elliptic start sin"},
        {hr::kEllipticEndCos, 92, "elliptic end cos"},
        {hr::kEllipticEndSin, 100, "elliptic end sin"},
        {hr::kEllipticDirection, 108, "elliptic direction"},
        {hr::kClosure, 32, "closure"},
        {hr::kDegree, 34, "degree"},
        {hr::kKnotCount, 36, "knot count"},
        {hr::kPointCount, 38, "point count"},
        {hr::kSpanCount, 40, "span count"},
        {hr::kSplineFlags, 42, "spline flags"},
        {hr::kParamStart, 44, "param start"},
        {hr::kParamEnd, 52, "param end"},
        {hr::kKnots, 60, "knots"},
        {hr::kWeights, 68, "weights"},
        {hr::kControlPoints, 76, "control points"},
        {hr::kImageWord, 32, "image word"},
        {hr::kImageValue, 34, "image value"},
        {hr::kImageInt42, 42, "image int 42"},
        {hr::kImageInt46, 46, "image int 46"},
        {hr::kCorner1, 50, "corner 1"},
        {hr::kCorner2, 66, "corner 2"},
        {hr::kImageBox, 82, "image box"},
        {hr::kImageOne, 114, "image 1.0"},
        {hr::kImageZero, 122, "image 0.0"},
        {hr::kImageString130, 130, "string 130"},
        {hr::kImageString138, 138, "string 138"},
        {hr::kImageString146, 146, "string 146"},
        {hr::kTextAttributes, 24, "text attributes"},
        {hr::kTextAttributeBytes, 128, "text attribute bytes"},
        {hr::kAlignment, 28, "alignment"},
        {hr::kOffsetX, 30, "offset x"},
        {hr::kOffsetY, 38, "offset y"},
        {hr::kBaseCos, 46, "base cos"},
        {hr::kBaseSin, 54, "base sin"},
        {hr::kSecondCos, 62, "second cos"},
        {hr::kSecondSin, 70, "second sin"},
        {hr::kHeight, 78, "height"},
        {hr::kWidthFactor, 86, "width factor"},
        {hr::kSpacing, 94, "spacing"},
        {hr::kFontName, 102, "font name"},
        {hr::kFontNameBytes, 32, "font name bytes"},
        {hr::kTextFlags, 134, "text flags"},
        {hr::kThirdCos, 136, "third cos"},
        {hr::kThirdSin, 144, "third sin"},
        {hr::kOrigin, 152, "origin"},
        {hr::kTextWord, 168, "text word"},
        {hr::kFrame, 170, "frame"},
        {hr::kCharCount, 218, "char count"},
        {hr::kTextAddress, 220, "text address"},
        {hr::kSymbolBase, 24, "symbol base"},
        {hr::kSymbolWord40, 40, "symbol word 40"},
        {hr::kSymbolBox, 42, "symbol box"},
        {hr::kSymbolScale, 32, "symbol scale"},
        {hr::kSymbolCos, 40, "symbol cos"},
        {hr::kSymbolSin, 48, "symbol sin"},
        {hr::kSymbolInsertion, 56, "symbol insertion"},
        {hr::kSymbolWord72, 72, "symbol word 72"},
        {hr::kKind26Size, 32, "kind 26 size"},
        {hr::kKind26Cos, 40, "kind 26 cos"},
        {hr::kKind26Sin, 48, "kind 26 sin"},
        {hr::kKind26Place, 56, "kind 26 place"},
        {hr::kKind28Matrix, 40, "kind 28 matrix"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.offset, c.expected) << c.name;
    }
    // The last field of each fixed body ends at the record size.
    EXPECT_EQ(hr::kTextAddress + 8, 228u);
    // These sums tie the offset table to the size table: 146 + 8 = 154 is the size of type 11, and
    // likewise 110 belongs to type 7, 92 to types 4 and 28, and 84 to type 10. A field added at
    // the end of a body must change both.
    EXPECT_EQ(hr::kImageString146 + 8, 154u);
    EXPECT_EQ(hr::kEllipticDirection + 2, 110u);
    EXPECT_EQ(hr::kArcDirection + 2, 92u);
    EXPECT_EQ(hr::kControlPoints + 8, 84u);
    // With the matrix at 40 and an end at 92, GeoMatrix has to be exactly 52 bytes; padding in
    // that struct would break the record.
    EXPECT_EQ(hr::kKind28Matrix + sizeof(GeoMatrix), 92u);
    // The frame must fill 170 to 218 without a gap, 48 bytes, because the character count follows
    // directly.
    EXPECT_EQ(hr::kFrame + sizeof(GeoTextFrame), hr::kCharCount);
}

// Both sides keep their own constants for the same bytes. If only one side is changed, each still
// compiles, and the geometry code would read its values from the wrong place; this test is what
// couples them.
TEST(HostEntityRecordLayout, AgreesWithTheFieldsTheGeometryLibraryReads) {
    EXPECT_EQ(hr::kType, geo_fields::kType);
    EXPECT_EQ(hr::kStartLineEnd, geo_fields::kStartLineEnd);
    EXPECT_EQ(hr::kEndLineEnd, geo_fields::kEndLineEnd);
    EXPECT_EQ(hr::kInfiniteEnd, geo_fields::kInfiniteEnd);
    EXPECT_EQ(hr::kLineStart, geo_fields::kLineStart);
    EXPECT_EQ(hr::kLineEnd, geo_fields::kLineEnd);
    EXPECT_EQ(hr::kCentre, geo_fields::kCentre);
    EXPECT_EQ(hr::kRadius, geo_fields::kRadius);
    // The geometry side has a single name for each end of the arc, matched here with the cosine.
    // The sine follows 8 bytes later, at 66 after 58 for the start.
    EXPECT_EQ(hr::kArcStartCos, geo_fields::kArcStart);
    EXPECT_EQ(hr::kArcEndCos, geo_fields::kArcEnd);
    EXPECT_EQ(hr::kArcDirection, geo_fields::kArcReverse);
    EXPECT_EQ(hr::kAxisEnd, geo_fields::kAxisEnd);
    EXPECT_EQ(hr::kAxisRatio, geo_fields::kAxisRatio);
    EXPECT_EQ(hr::kEllipticStartCos, geo_fields::kEllipticArcStart);
    EXPECT_EQ(hr::kEllipticEndCos, geo_fields::kEllipticArcEnd);
    EXPECT_EQ(hr::kEllipticDirection, geo_fields::kEllipticArcReverse);
    // Splines are compared with members of a struct instead of constants. Its offsets count from
    // the start of the record, not of the body, since closure is expected at 32.
    EXPECT_EQ(hr::kClosure, offsetof(GeoSplineRecord, closure));
    EXPECT_EQ(hr::kSplineFlags, offsetof(GeoSplineRecord, flags));
    EXPECT_EQ(hr::kParamStart, offsetof(GeoSplineRecord, paramStart));
    EXPECT_EQ(hr::kKnots, offsetof(GeoSplineRecord, knots));
    EXPECT_EQ(hr::kWeights, offsetof(GeoSplineRecord, weights));
    EXPECT_EQ(hr::kControlPoints, offsetof(GeoSplineRecord, points));
}

// Values are checked byte by byte as well as read back, because a setter and a getter with the
// same wrong byte order would still agree with each other.
TEST(HostEntityRecordAccessors, WriteLittleEndianAtAnyAlignment) {
    // One byte more than a record, so that the shifted start below still has all 228 bytes behind
    // it.
    uint8_t buffer[kHostEntityRecordBytes + 1] = {};
    uint8_t* record = buffer + 1;  // odd address
    hr::Set<uint16_t>(record, hr::kLayer, 0x0412);
    hr::Set<int16_t>(record, hr::kColour, -1);
    hr::SetPoint(record, hr::kLineEnd, GeoPoint{1.0, -2.0});
    EXPECT_EQ(record[22], 0x12);
    EXPECT_EQ(record[23], 0x04);
    EXPECT_EQ(record[26], 0xFF);
    EXPECT_EQ(record[27], 0xFF);
    // 1.0 is 0x3FF0000000000000 as an IEEE double, so its two non-zero bytes come last in
    // little-endian order. The x value fills bytes 50 to 57 and y fills 58 to 65.
    const uint8_t one[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    EXPECT_EQ(std::memcmp(record + 50, one, 8), 0);
    EXPECT_EQ(record[65], 0xC0);  // -2.0: sign bit in the last byte
    EXPECT_EQ(hr::Layer(record), 0x0412);
    EXPECT_EQ(hr::Point(record, hr::kLineEnd).y, -2.0);
    const char* text = "abc";
    hr::SetText(record, text);
    // Two character pointers are compared here, not the characters: the record holds only the
    // address, so the string has to outlive the record.
    EXPECT_EQ(hr::Text(record), text);
}

}  // namespace
