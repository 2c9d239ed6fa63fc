// Values and entity records of the JSON store, field by field.
#include "hostsim/store_json_codec.h"

#include <windows.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <span>

#include "host/host_entity_record.h"
#include "host/host_entity_size.h"
#include "hostsim/store_limits.h"

namespace hostsim::store_json {

namespace {

namespace hr = host_record;

// Lower case on purpose: HexDigit accepts these sixteen characters and no capitals, so a run of
// bytes has one spelling and a loaded store saves to the same text.
constexpr char kDigits[] = "0123456789abcdef";
constexpr uint16_t kSplineExplicitRange = 0x2;  // a spline's flags: its parameters are its own range

// Gives 0 to 15, or -1 for any other character. Capitals count as wrong too, so "0A" is refused
// where "0a" is read as 10.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Tells three functions how to treat a field: FieldBytes its width in the record, FieldToJson its
// form in the JSON, FieldFromJson its form and its check. A new kind needs a case in each of them.
// Real, Length, Size, Ratio and Extent have the same bytes and the same JSON and differ in what
// loading accepts; so do Point, Position, Vector and Direction.
enum class Kind : uint8_t {
    U8,
    U16,
    I16,
    U32,
    I32,
    Bits64,     // 8 bytes as hex
    Real,       // a double
    Point,      // two doubles
    Position,   // two doubles, a point of the drawing: coordinates the host holds
    Length,     // a double above 0 that the host holds (a text's width factor)
    Size,       // a double above the export's length limit (a radius, a text's height)
    Ratio,      // a double from the export's length limit (an ellipse's ratio)
    Direction,  // two doubles, a unit vector that the export checks (an arc's ends)
    Extent,     // a double from -1e100 to 1e100 (a text's spacing)
    Vector,     // two doubles from -1e100 to 1e100 that are no point of the drawing (a text's offset)
    Layer,      // a layer number below 1072
    Reals,      // `count` doubles
    Chars,      // a character array of `count` bytes
    Address,    // an address of a host copy: not written
};

// One row of a record's layout. The section and the name are the two JSON keys the value stands
// under, and the offset counts bytes from the start of the record, not of the section. `count`
// matters to Reals and Chars alone, `held` to the integer kinds, which go through PutInt.
struct Field {
    const char* section;
    const char* name;
    uint16_t offset;
    Kind kind;
    uint16_t count = 0;
    const HeldIndex* held = nullptr;  // the values an integer field holds, when not its whole range
};

// The record bytes a field takes up, which RecordToJson marks as covered. Too small a width would
// make the rest of the field turn up a second time under "extra"; too large a one would hide
// neighbouring bytes, which would then be lost on saving. An address counts its 8 bytes although
// it is not written, which keeps a pointer of this process out of "extra".
size_t FieldBytes(const Field& field) {
    switch (field.kind) {
        case Kind::U8:
            return 1;
        case Kind::U16:
        case Kind::I16:
        case Kind::Layer:
            return 2;
        case Kind::U32:
        case Kind::I32:
            return 4;
        case Kind::Bits64:
        case Kind::Real:
        case Kind::Length:
        case Kind::Size:
        case Kind::Ratio:
        case Kind::Extent:
        case Kind::Address:
            return 8;
        case Kind::Point:
        case Kind::Position:
        case Kind::Vector:
        case Kind::Direction:
            return 16;
        case Kind::Reals:
            return 8u * field.count;
        case Kind::Chars:
            return field.count;
    }
    return 0;
}

// The section keys are part of the stored format. A text has "textAttributes" in place of
// "attributes", since FieldsOf gives it none of the common attribute rows.
constexpr const char* kH = "header";
constexpr const char* kA = "attributes";
constexpr const char* kT = "textAttributes";
constexpr const char* kB = "body";

// Every record starts with these rows, whatever its type. "type" is an ordinary row here, but
// RecordFromJson reads it ahead of the others, because it decides which further rows apply.
const Field kHeader[] = {
    {kH, "flags", hr::kFlags, Kind::U32},
    {kH, "state", hr::kState, Kind::U32},
    {kH, "reserved", hr::kReserved, Kind::Bits64},
    {kH, "type", hr::kType, Kind::U16},
    {kH, "kind", hr::kKind, Kind::U16},
    {kH, "commandId", hr::kCommandId, Kind::U16},
    {kH, "layer", hr::kLayer, Kind::Layer},
};

// The attributes of the types whose indices the host checks when it stores them.
const Field kAttributes[] = {
    {kA, "word", hr::kAttributeWord, Kind::U16},
    {kA, "colour", hr::kColour, Kind::I16, 0, &kHeldColourIndex},
    {kA, "lineType", hr::kLineType, Kind::U8, 0, &kHeldLineTypeIndex},
    {kA, "lineWidth", hr::kLineWidth, Kind::U8, 0, &kHeldLineWidthIndex},
    {kA, "startLineEnd", hr::kStartLineEnd, Kind::U8, 0, &kHeldLineEnd},
    {kA, "endLineEnd", hr::kEndLineEnd, Kind::U8, 0, &kHeldLineEnd},
};

// The same bytes of composites, groups, kind-28 records and symbol references, which the host
// carries as they are.
const Field kCarriedAttributes[] = {
    {kA, "word", hr::kAttributeWord, Kind::U16},       {kA, "colour", hr::kColour, Kind::I16},
    {kA, "lineType", hr::kLineType, Kind::U8},         {kA, "lineWidth", hr::kLineWidth, Kind::U8},
    {kA, "startLineEnd", hr::kStartLineEnd, Kind::U8}, {kA, "endLineEnd", hr::kEndLineEnd, Kind::U8},
};

// A position is two doubles, 16 bytes, so the word stored behind each end lies at the position's
// offset + 16. The points, circles and ellipses below follow the same pattern.
const Field kLine[] = {
    {kB, "start", hr::kLineStart, Kind::Position},
    {kB, "startWord", hr::kLineStart + 16, Kind::U16},
    {kB, "end", hr::kLineEnd, Kind::Position},
    {kB, "endWord", hr::kLineEnd + 16, Kind::U16},
};

// The word sits directly behind the 16 bytes of the position, as in a line.
const Field kPoint[] = {
    {kB, "at", hr::kPointAt, Kind::Position},
    {kB, "atWord", hr::kPointAt + 16, Kind::U16},
};

// The radius is a single double, so its word follows at + 8 rather than + 16, and it has to be a
// value that kHeldFlag admits.
const Field kCircle[] = {
    {kB, "centre", hr::kCentre, Kind::Position},
    {kB, "centreWord", hr::kCentre + 16, Kind::U16},
    {kB, "radius", hr::kRadius, Kind::Size},
    {kB, "radiusWord", hr::kRadius + 8, Kind::U16, 0, &kHeldFlag},
};

// Each direction is a [cos, sin] pair stored from the offset of its cosine, and has to be a unit
// vector. That the two differ is left to CheckShape, since a single row sees one field at a time.
const Field kArc[] = {
    {kB, "centre", hr::kCentre, Kind::Position},
    {kB, "centreWord", hr::kCentre + 16, Kind::U16},
    {kB, "radius", hr::kRadius, Kind::Size},
    {kB, "startDirection", hr::kArcStartCos, Kind::Direction},
    {kB, "endDirection", hr::kArcEndCos, Kind::Direction},
    {kB, "direction", hr::kArcDirection, Kind::U16, 0, &kHeldFlag},
};

// The axis end is a point of the drawing and not an offset from the centre: CheckShape takes the
// difference of the two and refuses an ellipse where they coincide.
const Field kEllipse[] = {
    {kB, "centre", hr::kCentre, Kind::Position},   {kB, "centreWord", hr::kCentre + 16, Kind::U16},
    {kB, "axisEnd", hr::kAxisEnd, Kind::Position}, {kB, "axisEndWord", hr::kAxisEnd + 16, Kind::U16},
    {kB, "ratio", hr::kAxisRatio, Kind::Ratio},    {kB, "ratioWord", hr::kAxisRatio + 8, Kind::U16, 0, &kHeldFlag},
};

// The ellipse's rows without the word behind the ratio, with the two directions and the sense of
// the arc added.
const Field kEllipticArc[] = {
    {kB, "centre", hr::kCentre, Kind::Position},
    {kB, "centreWord", hr::kCentre + 16, Kind::U16},
    {kB, "axisEnd", hr::kAxisEnd, Kind::Position},
    {kB, "axisEndWord", hr::kAxisEnd + 16, Kind::U16},
    {kB, "ratio", hr::kAxisRatio, Kind::Ratio},
    {kB, "startDirection", hr::kEllipticStartCos, Kind::Direction},
    {kB, "endDirection", hr::kEllipticEndCos, Kind::Direction},
    {kB, "direction", hr::kEllipticDirection, Kind::U16, 0, &kHeldFlag},
};

// The one table with rows in two sections. The frame is loaded as six plain numbers, of which
// CheckShape takes the first four as two corners and the last two as a direction. The height and
// the width factor have a range each and a further one for their product.
const Field kText[] = {
    {kT, "word", hr::kAttributeWord, Kind::U16},
    {kT, "colour", hr::kColour, Kind::I16, 0, &kHeldColourIndex},
    {kT, "alignment", hr::kAlignment, Kind::U16, 0, &kHeldAlignment},
    {kT, "offset", hr::kOffsetX, Kind::Vector},
    {kT, "baseDirection", hr::kBaseCos, Kind::Direction},
    {kT, "secondDirection", hr::kSecondCos, Kind::Direction},
    {kT, "height", hr::kHeight, Kind::Size},
    {kT, "widthFactor", hr::kWidthFactor, Kind::Length},
    {kT, "spacing", hr::kSpacing, Kind::Extent},
    {kT, "fontName", hr::kFontName, Kind::Chars, hr::kFontNameBytes},
    {kT, "flags", hr::kTextFlags, Kind::U16},
    {kT, "thirdDirection", hr::kThirdCos, Kind::Direction},
    {kB, "origin", hr::kOrigin, Kind::Position},
    {kB, "word", hr::kTextWord, Kind::U16},
    {kB, "frame", hr::kFrame, Kind::Reals, 6},
    {kB, "charCount", hr::kCharCount, Kind::U16},
    {kB, "text", hr::kTextAddress, Kind::Address},
};

// The three counts and the degree are loaded as bare 16-bit numbers; CheckShape then compares the
// knot count, the point count and the degree. The arrays themselves are addresses here, so the
// record takes no part in storing their contents.
const Field kSpline[] = {
    {kB, "closure", hr::kClosure, Kind::I16},
    {kB, "degree", hr::kDegree, Kind::U16},
    {kB, "knotCount", hr::kKnotCount, Kind::U16},
    {kB, "pointCount", hr::kPointCount, Kind::U16},
    {kB, "spanCount", hr::kSpanCount, Kind::U16},
    {kB, "flags", hr::kSplineFlags, Kind::U16},
    {kB, "paramStart", hr::kParamStart, Kind::Real},
    {kB, "paramEnd", hr::kParamEnd, Kind::Real},
    {kB, "knots", hr::kKnots, Kind::Address},
    {kB, "weights", hr::kWeights, Kind::Address},
    {kB, "controlPoints", hr::kControlPoints, Kind::Address},
};

// The pair "one" and "zero" is the direction of the picture's base, [1, 0] for a base along x.
// CheckShape judges it together with the box, so these rows accept any double.
const Field kImage[] = {
    {kB, "word", hr::kImageWord, Kind::U16},
    {kB, "value", hr::kImageValue, Kind::Real},
    {kB, "int42", hr::kImageInt42, Kind::I32},
    {kB, "int46", hr::kImageInt46, Kind::I32},
    {kB, "corner1", hr::kCorner1, Kind::Position},
    {kB, "corner2", hr::kCorner2, Kind::Position},
    {kB, "box", hr::kImageBox, Kind::Reals, 4},
    {kB, "one", hr::kImageOne, Kind::Real},
    {kB, "zero", hr::kImageZero, Kind::Real},
    {kB, "string130", hr::kImageString130, Kind::Address},
    {kB, "string138", hr::kImageString138, Kind::Address},
    {kB, "string146", hr::kImageString146, Kind::Address},
};

// The direction is a Point and not a Direction, so any two doubles load, also a pair that is no
// unit vector.
const Field kKind26[] = {
    {kB, "size", hr::kKind26Size, Kind::Real},
    {kB, "direction", hr::kKind26Cos, Kind::Point},
    {kB, "place", hr::kKind26Place, Kind::Position},
};

// Six doubles with no check beyond their number; a value that is not finite loads from its bits.
const Field kKind28[] = {
    {kB, "matrix", hr::kKind28Matrix, Kind::Reals, 6},
};

// This type gets no attribute rows from FieldsOf. Bytes at those offsets that are not zero are
// still kept, under "extra".
const Field kSymbolDefinition[] = {
    {kB, "base", hr::kSymbolBase, Kind::Position},
    {kB, "word40", hr::kSymbolWord40, Kind::U16},
    {kB, "box", hr::kSymbolBox, Kind::Reals, 4},
};

// The scale is a plain Real, which would let an infinite one through; CheckShape refuses it
// afterwards.
const Field kSymbolReference[] = {
    {kB, "scale", hr::kSymbolScale, Kind::Real},
    {kB, "direction", hr::kSymbolCos, Kind::Direction},
    {kB, "insertion", hr::kSymbolInsertion, Kind::Position},
    {kB, "word72", hr::kSymbolWord72, Kind::U16},
};

// The fields of a record of this type in the order they are written.
std::vector<Field> FieldsOf(uint16_t type) {
    // Built in the order header, attributes, body. Saving adds the members in this order and
    // loading reports the first wrong one in it, so moving a row changes the saved text.
    std::vector<Field> fields(std::begin(kHeader), std::end(kHeader));
    auto add = [&fields](std::span<const Field> more) { fields.insert(fields.end(), more.begin(), more.end()); };
    // These four types take the rows without index checks, so a colour or line type outside the
    // host's tables loads for them and would be refused for a line.
    if (type == hr::kComposite || type == hr::kGroup || type == hr::kKind28 || type == hr::kSymbolReference) {
        add(kCarriedAttributes);
    } else if (type != hr::kText && type != hr::kSymbolDefinition) {
        // Text and symbol definition get neither attribute table: kText has its own rows for the
        // word and the colour, and a definition has none.
        add(kAttributes);
    }
    switch (type) {
        case hr::kLine:
            add(kLine);
            break;
        case hr::kPoint:
            add(kPoint);
            break;
        case hr::kCircle:
            add(kCircle);
            break;
        case hr::kArc:
            add(kArc);
            break;
        case hr::kText:
            add(kText);
            break;
        case hr::kEllipse:
            add(kEllipse);
            break;
        case hr::kEllipticArc:
            add(kEllipticArc);
            break;
        case hr::kSpline:
            add(kSpline);
            break;
        case hr::kImage:
            add(kImage);
            break;
        case hr::kKind26:
            add(kKind26);
            break;
        case hr::kKind28:
            add(kKind28);
            break;
        case hr::kSymbolDefinition:
            add(kSymbolDefinition);
            break;
        case hr::kSymbolReference:
            add(kSymbolReference);
            break;
        // Composites, groups and types without a table have no body rows. Their remaining bytes
        // pass through "extra" unnamed.
        default:
            break;
    }
    return fields;
}

// Writes what the record holds without checking it, so a record with a value out of range can
// still be saved; the checks are made on loading. An address gives null, which RecordToJson leaves
// out by not asking for it.
Json FieldToJson(const uint8_t* record, const Field& field) {
    const uint8_t* at = record + field.offset;
    switch (field.kind) {
        case Kind::U8:
            return hr::Get<uint8_t>(at, 0);
        case Kind::U16:
        case Kind::Layer:
            return hr::Get<uint16_t>(at, 0);
        case Kind::I16:
            return hr::Get<int16_t>(at, 0);
        case Kind::U32:
            return hr::Get<uint32_t>(at, 0);
        case Kind::I32:
            return hr::Get<int32_t>(at, 0);
        case Kind::Bits64:
            // The bytes in the order they lie in memory, not as a number, unlike the bits that
            // Real writes with the highest byte first.
            return Hex(at, 8);
        case Kind::Real:
        case Kind::Length:
        case Kind::Size:
        case Kind::Ratio:
        case Kind::Extent:
            return Real(hr::Get<double>(at, 0));
        case Kind::Point:
        case Kind::Position:
        case Kind::Vector:
        case Kind::Direction: {
            double xy[2];
            // Copied rather than read through a double pointer, since an offset in the record need
            // not be aligned for a double.
            std::memcpy(xy, at, sizeof xy);
            return Point(xy);
        }
        case Kind::Reals: {
            Json values = Json::array();
            for (uint16_t i = 0; i < field.count; ++i) {
                values.push_back(Real(hr::Get<double>(at, 8u * i)));
            }
            return values;
        }
        case Kind::Chars:
            return Chars(reinterpret_cast<const char*>(at), field.count);
        case Kind::Address:
            break;
    }
    return nullptr;
}

// Stores an integer after two checks: the range of T, then the field's own list of held values if
// it has one. The first makes the cast lossless: 256 for a U8 field is refused and does not become
// 0. T may have at most 32 bits or be a signed 64-bit type, as both limits pass through IntOf's
// int64_t.
template <typename T>
void PutInt(uint8_t* at, const Json& value, const Field& field) {
    const auto number = IntOf(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), field.name);
    if (field.held != nullptr && !HeldIndexValue(*field.held, number)) {
        throw StoreJsonError(std::string(field.held->text) + ", not " + value.dump(), &value);
    }
    hr::Set(at, 0, static_cast<T>(number));
}

// A double of the field that the host holds (`held`); StoreJsonError names the field's range.
double HeldRealOf(const Json& value, const Field& field, bool (*held)(double), const char* range) {
    // RealOf also accepts the bits of a NaN or an infinity, so `held` may be handed one and has to
    // give an answer for it.
    const double real = RealOf(value);
    if (!held(real)) {
        throw StoreJsonError(std::string("a ") + field.name + " is " + range + ", not " + value.dump(), &value);
    }
    return real;
}

// Checks one value and puts it at the field's offset. It throws at the first wrong value and
// leaves the fields stored before it in place, so a record whose loading failed is not to be used.
void FieldFromJson(const Json& value, const Field& field, uint8_t* record) {
    uint8_t* at = record + field.offset;
    switch (field.kind) {
        case Kind::U8:
            return PutInt<uint8_t>(at, value, field);
        case Kind::U16:
            return PutInt<uint16_t>(at, value, field);
        case Kind::Layer:
            // Tested against the whole 16-bit range first, so 70000 or -1 is reported as out of
            // range, and 1072, which fits the field, as no layer of the host.
            if (const int64_t layer = IntOf(value, 0, 0xFFFF, field.name); layer >= kHeldLayerCount) {
                throw StoreJsonError("no layer of the host: " + std::to_string(layer) + " (a layer is below " +
                                         std::to_string(kHeldLayerCount) + ")",
                                     &value);
            }
            return PutInt<uint16_t>(at, value, field);
        case Kind::I16:
            return PutInt<int16_t>(at, value, field);
        case Kind::U32:
            return PutInt<uint32_t>(at, value, field);
        case Kind::I32:
            return PutInt<int32_t>(at, value, field);
        case Kind::Bits64: {
            const std::vector<uint8_t> bytes = Unhex(value);
            // Unhex accepts any even number of digits, so the length has to be checked before 8
            // bytes are copied.
            if (bytes.size() != 8) {
                throw StoreJsonError(std::string(field.name) + " is not 8 bytes", &value);
            }
            std::memcpy(at, bytes.data(), 8);
            return;
        }
        case Kind::Real:
            return hr::Set(at, 0, RealOf(value));
        case Kind::Length:
            return hr::Set(at, 0, HeldRealOf(value, field, HeldLength, kHeldLengthText));
        case Kind::Size:
            return hr::Set(at, 0, HeldRealOf(value, field, HeldSize, kHeldSizeText));
        case Kind::Ratio:
            return hr::Set(at, 0, HeldRealOf(value, field, HeldRatio, kHeldRatioText));
        case Kind::Direction: {
            double xy[2];
            PointOf(value, xy);
            // Both parts are judged together: [1, 0] is a direction, while [1, 1] has two
            // acceptable numbers and the wrong length.
            if (!HeldDirection(xy[0], xy[1])) {
                throw StoreJsonError(std::string(kHeldDirectionText) + ", not " + value.dump(), &value);
            }
            std::memcpy(at, xy, sizeof xy);
            return;
        }
        case Kind::Extent:
            return hr::Set(at, 0, HeldRealOf(value, field, HeldCoordinate, kHeldCoordinateText));
        case Kind::Point:
        case Kind::Position:
        case Kind::Vector: {
            double xy[2];
            // A Point takes any two doubles, NaN included. A Position and a Vector share the
            // coordinate limit; the kinds are kept apart because a vector is no place in the
            // drawing.
            field.kind == Kind::Point ? PointOf(value, xy) : PositionOf(value, xy);
            std::memcpy(at, xy, sizeof xy);
            return;
        }
        case Kind::Reals:
            // The number of values must match exactly: a shorter list would leave zeros in the
            // record and a longer one would run into the next field.
            if (!value.is_array() || value.size() != field.count) {
                throw StoreJsonError(std::string(field.name) + " needs " + std::to_string(field.count) + " numbers",
                                     &value);
            }
            for (uint16_t i = 0; i < field.count; ++i) {
                hr::Set(at, 8u * i, RealOf(value[i]));
            }
            return;
        case Kind::Chars:
            return CharsOf(value, reinterpret_cast<char*>(at), field.count);
        // The address keeps the zero that RecordFromJson cleared the record to, whatever the JSON
        // says.
        case Kind::Address:
            return;
    }
}

// Whether two points of the record lie more than the export's length limit apart.
bool Apart(const uint8_t* record, size_t a, size_t b) {
    // `a` and `b` are offsets of the x coordinate, with y 8 bytes further on.
    return HeldApart(hr::Get<double>(record, b) - hr::Get<double>(record, a),
                     hr::Get<double>(record, b + 8) - hr::Get<double>(record, a + 8));
}

// Whether two directions of the record point the same way as the export judges them (an arc of no
// sweep).
bool SameAngle(const uint8_t* record, size_t a, size_t b) {
    return !hr::ExportEndsApart(hr::Point(record, a), hr::Point(record, b), kHeldUnitTolerance);
}

// The checks of a record's fields together that the export makes before it writes the element
// (a failed one it reports and leaves the element out); `body` and `attributes` are the entity's
// sections, for the place.
void CheckShape(const Json& entity, const uint8_t* record) {
    // Reads the values from the record, so each field must have been stored before the call. The
    // JSON entity serves the messages and the place of the error. The first check that fails
    // throws.
    const uint16_t type = hr::Type(record);
    // Looks the member up again so that the error carries the address of the node in the store's
    // own tree, not of a copy.
    auto refuse = [&](const char* section, const char* name, const std::string& why) {
        throw StoreJsonError(why, &Member(Member(entity, section), name));
    };
    // Quotes the value as the JSON has it, so that the message shows what the reader will find in
    // the store.
    auto body = [&](const char* name) { return Member(Member(entity, kB), name).dump(); };
    // A line from [0, 0] to [0.0000001, 0] is refused here, although each end is a good position
    // by itself.
    if (type == hr::kLine && !Apart(record, hr::kLineStart, hr::kLineEnd)) {
        refuse(kB, "end", "the ends of a line lie more than 1e-6 apart, not " + body("start") + " and " + body("end"));
    }
    if ((type == hr::kEllipse || type == hr::kEllipticArc) && !Apart(record, hr::kCentre, hr::kAxisEnd)) {
        refuse(kB, "axisEnd",
               "an axis end lies more than 1e-6 from the centre, not " + body("axisEnd") + " from " + body("centre"));
    }
    // Equal directions, such as [1, 0] twice, could mean no sweep or a full turn; either way it is
    // not accepted as an arc.
    if ((type == hr::kArc && SameAngle(record, hr::kArcStartCos, hr::kArcEndCos)) ||
        (type == hr::kEllipticArc && SameAngle(record, hr::kEllipticStartCos, hr::kEllipticEndCos))) {
        refuse(kB, "endDirection",
               "an arc's end direction is another than its start direction, not " + body("endDirection") + " after " +
                   body("startDirection"));
    }
    if (type == hr::kText) {
        const double height = hr::Get<double>(record, hr::kHeight);
        const double factor = hr::Get<double>(record, hr::kWidthFactor);
        // Each factor can be in range while the product is not: a height of 0.001 and a width
        // factor of 0.0005 give 0.0000005. Written as a negated "greater than" so that a NaN is
        // refused as well.
        if (!(height * factor > kHeldSizeLow)) {
            refuse(kT, "widthFactor",
                   "a text's height x widthFactor is above 1e-6, not " + Real(height).dump() + " x " +
                       Real(factor).dump());
        }
        // Both points passed the coordinate limit singly, but their sum can exceed it: 6e99 with
        // offset parts of 3e99 and 3e99 comes to 1.2e100.
        const GeoPoint origin = hr::Point(record, hr::kOrigin), offset = hr::Point(record, hr::kOffsetX);
        if (!hr::HeldTextPlace(origin.x, origin.y, offset.x, offset.y)) {
            refuse(kT, "offset",
                   "a text moved by its offset lies within 1e100 (each coordinate of the origin plus both parts of "
                   "the offset), not " +
                       Member(Member(entity, kT), "offset").dump() + " from " + body("origin"));
        }
        double values[6];
        std::memcpy(values, record + hr::kFrame, sizeof values);
        // The frame was loaded as plain Reals, which accept the bits of NaN and infinity, so its
        // corners are tested for finite values here.
        if (!std::all_of(values, values + 4, [](double v) { return std::isfinite(v); }) ||
            !HeldDirection(values[4], values[5])) {
            refuse(kB, "frame",
                   "a text's frame is two finite corners and a direction [cos, sin], not " + body("frame"));
        }
    }
    if (type == hr::kImage) {
        GeoTextFrame box;
        // Copies from the start of the box, so that the corners and the base direction are judged
        // as one frame.
        std::memcpy(&box, record + hr::kImageBox, sizeof box);
        if (!hr::HeldPictureBox(box)) {
            refuse(kB, "box",
                   "a picture's box is two opposite corners and the direction [one, zero] of its base, a unit vector, "
                   "its four corners within 1e100 and its width and height above 1e-6 up to 1e100, not " +
                       body("box") + " along [" + body("one") + "," + body("zero") + "]");
        }
    }
    // Zero and negative scales pass; what is refused is NaN and infinity, which a Real field
    // accepts as bits.
    if (type == hr::kSymbolReference && !std::isfinite(hr::Get<double>(record, hr::kSymbolScale))) {
        refuse(kB, "scale", "a symbol's scale is a finite number, not " + body("scale"));
    }
    if (type == hr::kSymbolDefinition) {
        // The four doubles lie one behind the other, 8 bytes each. Their order and the size of the
        // box are not checked.
        for (size_t i = 0; i < 4; ++i) {
            if (!std::isfinite(hr::Get<double>(record, hr::kSymbolBox + 8 * i))) {
                refuse(kB, "box", "a symbol's box is four finite numbers, not " + body("box"));
            }
        }
    }
    if (type == hr::kSpline) {
        // Held in signed 64-bit numbers, so that the difference below may go negative: 3 knots and
        // 5 points give -3, which equals no stored degree.
        const int64_t knots = hr::Get<uint16_t>(record, hr::kKnotCount);
        const int64_t points = hr::Get<uint16_t>(record, hr::kPointCount);
        const int64_t degree = hr::Get<uint16_t>(record, hr::kDegree);
        // The closure is signed: -1 passes, -2 does not.
        if (hr::Get<int16_t>(record, hr::kClosure) < -1) {
            refuse(kB, "closure", "a spline's closure is -1 or more, not " + body("closure"));
        }
        if (points == 0) {
            refuse(kB, "pointCount", "a spline has a control point or more, not 0");
        }
        // A cubic with 4 control points needs 8 knots: 8 - 4 - 1 = 3. Zero has its own test
        // because 5 knots with 4 points would give a matching degree of 0.
        if (degree == 0 || degree != knots - points - 1) {
            refuse(kB, "degree",
                   "a spline's degree is knotCount - pointCount - 1, above 0: " + std::to_string(knots) + " - " +
                       std::to_string(points) + " - 1, not " + std::to_string(degree));
        }
        // Without this flag the two parameters are not compared and may stand in any order. With
        // it an empty range is refused too, as is a NaN at either end.
        const uint16_t flags = hr::Get<uint16_t>(record, hr::kSplineFlags);
        if ((flags & kSplineExplicitRange) != 0 &&
            !(hr::Get<double>(record, hr::kParamStart) < hr::Get<double>(record, hr::kParamEnd))) {
            refuse(kB, "paramEnd",
                   "a spline with its own range (flags bit 1) ends after it starts, not at " + body("paramEnd") +
                       " from " + body("paramStart"));
        }
    }
}

// Whether the name is the name of an entity type of the host.
bool IsTypeName(const std::string& name) {
    // Tries the type numbers 0 to 63 and skips those without a record size, so a made-up name such
    // as "type" with an unused number is not accepted. A type numbered 64 or more would not be
    // found.
    for (uint16_t type = 0; type < 64; ++type) {
        if (HostEntityRecordSize(type) != 0 && TypeName(type) == name) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Two digits a byte, the high half first, in memory order: the bytes 0x0A 0xF0 give "0af0". No
// bytes give an empty text.
std::string Hex(const uint8_t* bytes, size_t size) {
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
    return text;
}

// The inverse of Hex. An empty text gives an empty vector and no error, so a caller that needs a
// certain length has to check it.
std::vector<uint8_t> Unhex(const Json& value) {
    if (!value.is_string()) {
        throw StoreJsonError("not a hex text", &value);
    }
    const std::string& text = value.get_ref<const std::string&>();
    if (text.size() % 2 != 0) {
        throw StoreJsonError("hex text of odd length", &value);
    }
    std::vector<uint8_t> bytes(text.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            // The text is cut to 40 characters, as it may be the hex of a long run of bytes.
            throw StoreJsonError("not a lower-case hex text: " + text.substr(0, 40), &value);
        }
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return bytes;
}

// JSON has no NaN or infinity, and the library would write null for them. Such a value becomes a
// text of its 64 bits instead, which also keeps the payload of a NaN: positive infinity is
// "0x7ff0000000000000".
Json Real(double value) {
    if (std::isfinite(value)) {
        return value;
    }
    const auto bits = std::bit_cast<uint64_t>(value);
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) {
        // Highest byte first, whatever the machine's byte order, so that the text reads as one
        // number and RealOf can rebuild it by shifting.
        bytes[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    }
    return "0x" + Hex(bytes, 8);
}

// Takes a JSON number, integers included, or the text form that Real writes. Other values throw.
double RealOf(const Json& value) {
    if (value.is_number()) {
        return value.get<double>();
    }
    // A value that is no string becomes an empty text, which fails the length test and reaches the
    // error below. 18 characters are "0x" and 16 digits.
    const std::string text = value.is_string() ? value.get<std::string>() : std::string();
    if (text.size() == 18 && text.compare(0, 2, "0x") == 0 &&
        std::all_of(text.begin() + 2, text.end(), [](char c) { return HexDigit(c) >= 0; })) {
        uint64_t bits = 0;
        for (size_t i = 2; i < text.size(); ++i) {
            // Each digit shifts in 4 bits, so the 16 digits fill the 64 bits exactly.
            bits = bits << 4 | static_cast<uint64_t>(HexDigit(text[i]));
        }
        return std::bit_cast<double>(bits);
    }
    throw StoreJsonError("not a number nor the bits of one: " + value.dump().substr(0, 40), &value);
}

// Takes an untyped address, so the pair may come from any struct of two doubles in a row, aligned
// or not.
Json Point(const void* xy) {
    double values[2];
    std::memcpy(values, xy, sizeof values);
    return Json::array({Real(values[0]), Real(values[1])});
}

void PointOf(const Json& value, void* xy) {
    if (!value.is_array() || value.size() != 2) {
        throw StoreJsonError("a point is [x, y]", &value);
    }
    // Both numbers are read before the copy, so `xy` is unchanged when either of them is wrong.
    const double values[2] = {RealOf(value[0]), RealOf(value[1])};
    std::memcpy(xy, values, sizeof values);
}

// The pair is stored before it is checked, so on an error `xy` already holds the refused values.
// FieldFromJson passes a local pair for this and copies it to the record afterwards.
void PositionOf(const Json& value, void* xy) {
    PointOf(value, xy);
    double values[2];
    std::memcpy(values, xy, sizeof values);
    if (!HeldCoordinate(values[0]) || !HeldCoordinate(values[1])) {
        throw StoreJsonError(std::string("a coordinate is ") + kHeldCoordinateText + ", not " + value.dump(), &value);
    }
}

// A readable UTF-8 string is written when converting it back gives the very same bytes. Otherwise
// the bytes go out as {"sjis": hex}: Shift-JIS on Windows has some characters under two codes, and
// one of them would come back as the other. A text with a zero byte takes the hex form as well.
Json Text(const std::string& sjis) {
    const std::string utf8 = Win32SjisToUtf8(sjis);
    if (sjis.find('\0') == std::string::npos && Win32Utf8ToSjis(utf8) == sjis) {
        return utf8;
    }
    // The double braces make a list of one key and value pair, which the JSON library turns into
    // an object and not an array.
    return Json{{"sjis", Hex(reinterpret_cast<const uint8_t*>(sjis.data()), sjis.size())}};
}

// Reads both forms that Text writes. The result is in Shift-JIS bytes, so its size is not the
// number of characters in the JSON string.
std::string TextOf(const Json& value) {
    if (value.is_string()) {
        return Win32Utf8ToSjis(value.get_ref<const std::string&>());
    }
    if (!value.is_object()) {
        throw StoreJsonError("not a text", &value);
    }
    const std::vector<uint8_t> bytes = Unhex(Member(value, "sjis"));
    return std::string(bytes.begin(), bytes.end());
}

// Writes the array as a string when the bytes from the first zero on are all zero: "AB" and six
// zeros in 8 bytes give "AB". With anything behind the first zero, or a text that does not convert
// back, the whole array is written as {"bytes": hex}, so leftovers are kept. An array with no zero
// at all can still be a string.
Json Chars(const char* chars, size_t size) {
    const size_t length = std::find(chars, chars + size, '\0') - chars;
    const bool zeros = std::all_of(chars + length, chars + size, [](char c) { return c == '\0'; });
    const Json text = zeros ? Text(std::string(chars, length)) : Json();
    if (zeros && text.is_string()) {
        return text;
    }
    return Json{{"bytes", Hex(reinterpret_cast<const uint8_t*>(chars), size)}};
}

// Clears the array first, so that a shorter text ends in zeros, the state from which Chars wrote
// it as a string.
void CharsOf(const Json& value, char* chars, size_t size) {
    std::memset(chars, 0, size);
    if (value.is_object() && value.contains("bytes")) {
        const std::vector<uint8_t> bytes = Unhex(value.at("bytes"));
        // The raw form has to fill the array exactly, since Chars writes the whole of it.
        if (bytes.size() != size) {
            throw StoreJsonError("a character array of " + std::to_string(size) + " bytes", &value);
        }
        std::memcpy(chars, bytes.data(), size);
        return;
    }
    const std::string text = TextOf(value);
    // A text of exactly `size` bytes is accepted and then has no zero behind it, so the array need
    // not be terminated. The limit counts Shift-JIS bytes.
    if (text.size() > size) {
        throw StoreJsonError("a text longer than its " + std::to_string(size) + " bytes", &value);
    }
    std::memcpy(chars, text.data(), text.size());
}

// Returns a reference into the object, good for as long as the tree is neither changed nor
// destroyed. A missing key is an error that names the object and the key; no default is put in its
// place.
const Json& Member(const Json& object, const char* key) {
    if (!object.is_object()) {
        throw StoreJsonError("not an object", &object);
    }
    const auto found = object.find(key);
    if (found == object.end()) {
        throw StoreJsonError("missing", &object, key);
    }
    return *found;
}

// Hands the same value back, so that a caller can check and loop in one expression. kAnySize turns
// off the check of the length.
const Json& ArrayOf(const Json& value, size_t size) {
    if (!value.is_array()) {
        throw StoreJsonError("not a list", &value);
    }
    if (size != kAnySize && value.size() != size) {
        throw StoreJsonError("a list of " + std::to_string(size) + " values, not " + std::to_string(value.size()),
                             &value);
    }
    return value;
}

// Takes true and false alone; 0, 1 and null are refused.
bool BoolOf(const Json& value) {
    if (!value.is_boolean()) {
        throw StoreJsonError("not true or false", &value);
    }
    return value.get<bool>();
}

// Checks against both limits, inclusive. A number written with a fraction is refused even when it
// is whole, such as 3.0, because the parser holds it as a double.
int64_t IntOf(const Json& value, int64_t low, int64_t high, const char* what) {
    if (!value.is_number_integer()) {
        throw StoreJsonError(std::string(what) + " is not an integer", &value);
    }
    // The library keeps large positive numbers as unsigned, and converting those straight to
    // int64_t would wrap: 18446744073709551615 would become -1 and pass wherever -1 is in range.
    // They are capped at INT64_MAX instead.
    const int64_t number =
        value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX) ? INT64_MAX : value.get<int64_t>();
    if (number < low || number > high) {
        throw StoreJsonError(std::string(what) + " out of range: " + value.dump(), &value);
    }
    return number;
}

// Writes the named fields first and then whatever they did not cover, so no byte that is not zero
// gets lost apart from the addresses. `record` must have kHostEntityRecordBytes readable bytes,
// also for a type that uses fewer.
void RecordToJson(const uint8_t* record, Json& entity) {
    std::vector<bool> covered(kHostEntityRecordBytes, false);
    for (const Field& field : FieldsOf(hr::Type(record))) {
        // Marked before the test of the kind, so that addresses count as covered without being
        // written.
        std::fill_n(covered.begin() + field.offset, FieldBytes(field), true);
        if (field.kind != Kind::Address) {
            entity[field.section][field.name] = FieldToJson(record, field);
        }
    }
    Json extra = Json::object();
    // The loop has no step of its own: it moves on by one covered byte or by a whole uncovered
    // run, and `end` is past `at` whenever a run was entered.
    for (size_t at = 0; at < kHostEntityRecordBytes;) {
        if (covered[at]) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < kHostEntityRecordBytes && !covered[end]) {
            ++end;
        }
        // A run that is all zero is left out, since loading starts from a cleared record.
        // Otherwise the whole run is written, zeros included, under its decimal offset: 00 00 05
        // 00 from byte 20 on gives "20": "00000500".
        if (std::any_of(record + at, record + end, [](uint8_t b) { return b != 0; })) {
            extra[std::to_string(at)] = Hex(record + at, end - at);
        }
        at = end;
    }
    if (!extra.empty()) {
        entity["extra"] = extra;
    }
}

// Rebuilds a record in a buffer of kHostEntityRecordBytes bytes: clear it, settle the type, store
// the fields, check them together, then put the extra bytes. Any fault throws and leaves the
// buffer partly filled.
void RecordFromJson(const Json& entity, uint8_t* record) {
    // The bytes that the JSON does not mention have to be zero: RecordToJson leaves out addresses
    // and runs of zeros.
    std::memset(record, 0, kHostEntityRecordBytes);
    const Json& number = Member(Member(entity, kH), "type");
    const auto type = static_cast<uint16_t>(IntOf(number, 0, 0xFFFF, "type"));
    // A record size of 0 marks a number that is no type of the host. This comes before FieldsOf,
    // which would give any unknown type a header and attributes.
    if (HostEntityRecordSize(type) == 0) {
        throw StoreJsonError("no entity type of the host: " + std::to_string(type), &number);
    }
    // The name says what the entity is; a name that disagrees with the record's type is no
    // entity a drawing holds.
    const Json& name = Member(entity, "type");
    // Tested apart from the comparison below, so that a misspelt name and a real name on the wrong
    // type give different messages.
    if (!name.is_string() || !IsTypeName(name.get_ref<const std::string&>())) {
        throw StoreJsonError(name.dump().substr(0, 40) + " names no entity type", &name);
    }
    if (name != TypeName(type)) {
        throw StoreJsonError("a " + name.get<std::string>() + " is not of the header's type " + std::to_string(type) +
                                 " (" + TypeName(type) + ")",
                             &name);
    }
    for (const Field& field : FieldsOf(type)) {
        // Each field but the addresses has to be present; Member throws for a missing one rather
        // than leaving it zero.
        if (field.kind != Kind::Address) {
            FieldFromJson(Member(Member(entity, field.section), field.name), field, record);
        }
    }
    CheckShape(entity, record);
    // Absent when there was nothing to add, as RecordToJson does not write an empty object.
    if (!entity.contains("extra")) {
        return;
    }
    const Json& extra = Member(entity, "extra");
    if (!extra.is_object()) {
        throw StoreJsonError("not an object", &extra);
    }
    for (const auto& [offset, hex] : extra.items()) {
        size_t at = 0;
        // The key must be a decimal number from end to end: an empty key, "+4" and "12x" are
        // refused. The test for `end` catches the last of these, since from_chars stops at the
        // first character that is no digit.
        const auto [end, failed] = std::from_chars(offset.data(), offset.data() + offset.size(), at);
        if (failed != std::errc() || end != offset.data() + offset.size() || at >= kHostEntityRecordBytes) {
            throw StoreJsonError("an offset in the record from 0 to " + std::to_string(kHostEntityRecordBytes - 1),
                                 &extra, offset);
        }
        const std::vector<uint8_t> bytes = Unhex(hex);
        // The sum cannot overflow, as `at` was found to be within the record just before. A run
        // that ends exactly at the record's end is accepted.
        if (at + bytes.size() > kHostEntityRecordBytes) {
            throw StoreJsonError("extra bytes past the record's end", &hex);
        }
        // An empty text puts no bytes: its vector holds no storage to copy from.
        std::copy(bytes.begin(), bytes.end(), record + at);
    }
}

// The names are part of the stored format: RecordFromJson compares them with the type number, so
// renaming one makes stores that have the old name fail to load. Types without a case are named by
// their number, 50 as "type50", which keeps each name distinct.
std::string TypeName(uint16_t type) {
    switch (type) {
        case hr::kLine:
            return "line";
        case hr::kPoint:
            return "point";
        case hr::kCircle:
            return "circle";
        case hr::kArc:
            return "arc";
        case hr::kText:
            return "text";
        case hr::kEllipse:
            return "ellipse";
        case hr::kEllipticArc:
            return "ellipticArc";
        case hr::kSpline:
            return "spline";
        case hr::kImage:
            return "image";
        case hr::kComposite:
            return "composite";
        case hr::kGroup:
            return "group";
        case hr::kSymbolDefinition:
            return "symbolDefinition";
        case hr::kSymbolReference:
            return "symbolReference";
        default:
            return "type" + std::to_string(type);
    }
}

}  // namespace hostsim::store_json
