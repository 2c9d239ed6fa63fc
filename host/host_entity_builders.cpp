// Record builders: header, current attributes and the body of each entity type.
#include "host/host_entity_builders.h"

#include <cmath>
#include <cstring>

#include "host/host_command_state.h"
#include "host/host_current_attributes.h"
#include "host/host_drawing_blocks.h"
#include "host/host_entity_record.h"
#include "host/host_layers.h"
#include "host/host_text_characters.h"
#include "host/host_text_record.h"
#include "host/host_tolerance.h"

namespace hr = host_record;

namespace {

// Flags, state and reserved bytes cleared; type, kind 0, command id and current layer.
void FillHeader(void* record, uint16_t type) {
    // Clears the first 16 bytes only. What lies beyond keeps the caller's contents until a builder
    // writes it.
    std::memset(record, 0, 16);
    hr::Set<uint16_t>(record, hr::kType, type);
    hr::Set<uint16_t>(record, hr::kKind, 0);
    hr::Set<uint16_t>(record, hr::kCommandId, static_cast<uint16_t>(HostGetCommandId()));
    hr::Set<uint16_t>(record, hr::kLayer, static_cast<uint16_t>(HostGetCurrentLayer()));
}

// Has the attributes written straight into the record. Builders that force line ends or a line
// type do so after this call, so that their values stand whatever the attributes brought.
int64_t CurrentAttributes(void* record) {
    return HostGetCurrentAttributes(static_cast<uint8_t*>(record) + hr::kAttributes);
}

void SetLineEnds(void* record, uint8_t value) {
    hr::Set<uint8_t>(record, hr::kStartLineEnd, value);
    hr::Set<uint8_t>(record, hr::kEndLineEnd, value);
}

// A point followed by its zero word.
void SetPointAndWord(void* record, size_t offset, GeoPoint point) {
    // The point takes two doubles, 16 bytes, which puts its word at offset + 16.
    hr::SetPoint(record, offset, point);
    hr::Set<uint16_t>(record, offset + 16, 0);
}

// Stores an angle in radians as cosine, then sine in the next 8 bytes: angle 0 becomes 1.0 and
// 0.0.
void SetDirection(void* record, size_t offset, double angle) {
    hr::Set(record, offset, std::cos(angle));
    hr::Set(record, offset + 8, std::sin(angle));
}

// Centre, axis end and ratio of an ellipse or elliptic arc.
void SetEllipseBody(void* record, GeoPoint centre, double firstRadius, double secondRadius, double axisAngle) {
    SetPointAndWord(record, hr::kCentre, centre);
    // The axis end is a position in the drawing, not an offset from the centre: centre (10, 5),
    // radii 4 and 2 and angle 0 give axis end (14, 5) and ratio 0.5. The first radius is the
    // divisor of the ratio, so it must not be 0.
    const GeoPoint axisEnd{centre.x + firstRadius * std::cos(axisAngle), centre.y + firstRadius * std::sin(axisAngle)};
    SetPointAndWord(record, hr::kAxisEnd, axisEnd);
    hr::Set(record, hr::kAxisRatio, secondRadius / firstRadius);
    hr::Set<uint16_t>(record, hr::kAxisRatio + 8, 0);
}

}  // namespace

int64_t HostBuildLineRecord(GeoPoint start, GeoPoint end, void* record) {
    FillHeader(record, hr::kLine);
    SetPointAndWord(record, hr::kLineStart, start);
    SetPointAndWord(record, hr::kLineEnd, end);
    return CurrentAttributes(record);
}

int64_t HostBuildInfiniteLineRecord(GeoPoint first, GeoPoint second, void* record) {
    // Builds a plain line first, so the header, zero words and end points are complete even when
    // the points below are not moved.
    HostBuildLineRecord(first, second, record);
    // Zeroed before the read: without a current drawing the width stays 0 and the line keeps its
    // given points.
    HostDrawingSettings settings{};
    HostReadDrawingSettings(&settings);
    const double width = settings.drawingWidth;
    const double dx = second.x - first.x;
    const double dy = second.y - first.y;
    const double length = std::hypot(dx, dy);
    // Points that nearly coincide give no direction, and the division by length would be
    // meaningless; they stay as given.
    if (length > HostGetDistanceTolerance()) {
        // Each end moves outward by five drawing widths. Example: (0, 0) to (3, 4) with width 10
        // has length 5, so the shift is (30, 40) and the line runs from (-30, -40) to (33, 44).
        const double ux = dx / length * width * 5;
        const double uy = dy / length * width * 5;
        hr::SetPoint(record, hr::kLineStart, GeoPoint{first.x - ux, first.y - uy});
        hr::SetPoint(record, hr::kLineEnd, GeoPoint{second.x + ux, second.y + uy});
    }
    const int64_t answer = CurrentAttributes(record);
    // Comes after the attributes, so that the infinite-end mark replaces the current line ends.
    SetLineEnds(record, hr::kInfiniteEnd);
    return answer;
}

int64_t HostBuildPointRecord(GeoPoint point, void* record) {
    FillHeader(record, hr::kPoint);
    SetPointAndWord(record, hr::kPointAt, point);
    const int64_t answer = CurrentAttributes(record);
    // One 32-bit write clears four neighbouring bytes, so it must follow the attributes that fill
    // them.
    hr::Set<uint32_t>(record, hr::kLineType, 0);  // line type, width and both line ends
    return answer;
}

int64_t HostBuildCircleRecord(GeoPoint centre, double radius, void* record) {
    FillHeader(record, hr::kCircle);
    SetPointAndWord(record, hr::kCentre, centre);
    hr::Set(record, hr::kRadius, radius);
    hr::Set<uint16_t>(record, hr::kRadius + 8, 0);
    const int64_t answer = CurrentAttributes(record);
    // A closed curve has no ends to carry a symbol, so the current line ends are overridden with
    // 0.
    SetLineEnds(record, 0);
    return answer;
}

int64_t HostBuildArcRecord(GeoPoint centre, double radius, double startAngle, double endAngle, uint16_t direction,
                           void* record) {
    FillHeader(record, hr::kArc);
    SetPointAndWord(record, hr::kCentre, centre);
    hr::Set(record, hr::kRadius, radius);
    SetDirection(record, hr::kArcStartCos, startAngle);
    SetDirection(record, hr::kArcEndCos, endAngle);
    // The angles and direction are stored as given: nothing here sorts the angles or swaps them to
    // suit the direction.
    hr::Set<uint16_t>(record, hr::kArcDirection, direction);
    return CurrentAttributes(record);
}

int64_t HostBuildEllipseRecord(GeoPoint centre, double firstRadius, double secondRadius, double axisAngle,
                               void* record) {
    FillHeader(record, hr::kEllipse);
    SetEllipseBody(record, centre, firstRadius, secondRadius, axisAngle);
    const int64_t answer = CurrentAttributes(record);
    SetLineEnds(record, 0);
    return answer;
}

int64_t HostBuildEllipticArcRecord(GeoPoint centre, double firstRadius, double secondRadius, double axisAngle,
                                   double startAngle, double endAngle, uint16_t direction, void* record) {
    FillHeader(record, hr::kEllipticArc);
    SetEllipseBody(record, centre, firstRadius, secondRadius, axisAngle);
    // The axis angle is not added to the start and end angles; they are stored just as the caller
    // measured them.
    SetDirection(record, hr::kEllipticStartCos, startAngle);
    SetDirection(record, hr::kEllipticEndCos, endAngle);
    hr::Set<uint16_t>(record, hr::kEllipticDirection, direction);
    return CurrentAttributes(record);
}

int64_t HostBuildSplineRecord(int16_t closure, uint16_t degree, uint16_t knotCount, uint16_t pointCount,
                              uint16_t spanCount, uint16_t rational, uint16_t range, double paramStart, double paramEnd,
                              const double* knots, const double* weights, const GeoPoint* points, void* record) {
    FillHeader(record, hr::kSpline);
    const int64_t answer = CurrentAttributes(record);
    hr::Set(record, hr::kClosure, closure);
    hr::Set(record, hr::kDegree, degree);
    hr::Set(record, hr::kKnotCount, knotCount);
    hr::Set(record, hr::kPointCount, pointCount);
    hr::Set(record, hr::kSpanCount, spanCount);
    // Only bits 0 and 1 of the flag word are replaced; the other 14 stay as they stand in the
    // record.
    const uint16_t kept = hr::Get<uint16_t>(record, hr::kSplineFlags) & ~uint16_t{0x3};
    // Bit 0 is rational and bit 1 is range, each taken from the lowest bit of its argument:
    // rational 0 with range 1 sets the pair to 2.
    hr::Set<uint16_t>(record, hr::kSplineFlags, kept | (rational & 1) | ((range & 1) << 1));
    hr::Set(record, hr::kParamStart, paramStart);
    hr::Set(record, hr::kParamEnd, paramEnd);
    // The record holds only the addresses of the three arrays, so the caller must keep them alive
    // for as long as the record is used.
    hr::Set<uint64_t>(record, hr::kKnots, reinterpret_cast<uintptr_t>(knots));
    hr::Set<uint64_t>(record, hr::kWeights, reinterpret_cast<uintptr_t>(weights));
    hr::Set<uint64_t>(record, hr::kControlPoints, reinterpret_cast<uintptr_t>(points));
    return answer;
}

int64_t HostBuildTextRecord(const char* text, GeoPoint origin, void* record) {
    FillHeader(record, hr::kText);
    auto* bytes = static_cast<uint8_t*>(record);
    // The attributes come first because the frame is computed from them. On failure the record has
    // its header but no origin, text or frame.
    if (!HostGetCurrentTextAttributes(bytes + hr::kTextAttributes)) {
        return 0;
    }
    SetPointAndWord(record, hr::kOrigin, origin);
    hr::Set<uint16_t>(record, hr::kCharCount, HostCountTextCharacters(text));
    hr::SetText(record, text);
    // Reads the attributes just stored in the record and writes the frame into it; the answer of
    // this step is the builder's result.
    return HostComputeTextFrame(text, &origin, bytes + hr::kTextAttributes, bytes + hr::kFrame);
}

int64_t HostBuildImageRecord(uint16_t value, const double crop[4], int32_t value46, int32_t value42, GeoPoint first,
                             GeoPoint second, uint64_t imageValue, HostImageStrings strings, void* record) {
    // Clears the whole record, not just the header, so fields not set below are 0. No current
    // attributes are fetched for an image.
    std::memset(record, 0, static_cast<size_t>(HostEntityRecordSize(hr::kImage)));
    FillHeader(record, hr::kImage);
    hr::Set(record, hr::kImageWord, value);
    hr::Set(record, hr::kImageValue, imageValue);
    // The parameter list has value46 before value42, and both are int32_t, so swapped arguments
    // would compile without a warning.
    hr::Set(record, hr::kImageInt42, value42);
    hr::Set(record, hr::kImageInt46, value46);
    for (size_t i = 0; i < 4; ++i) {
        hr::Set(record, hr::kCorner1 + 8 * i, crop[i]);
    }
    // Order is left, top, right, bottom with y growing upward, whichever corners are passed: (2,
    // 1) and (0, 5) give 0, 5, 2, 1.
    const double box[4] = {std::fmin(first.x, second.x), std::fmax(first.y, second.y), std::fmax(first.x, second.x),
                           std::fmin(first.y, second.y)};
    for (size_t i = 0; i < 4; ++i) {
        hr::Set(record, hr::kImageBox + 8 * i, box[i]);
    }
    hr::Set(record, hr::kImageOne, 1.0);
    hr::Set(record, hr::kImageZero, 0.0);
    // Only the string addresses are stored, so the strings must outlive the record's use. The name
    // goes to the field at 146, after the two paths at 130 and 138.
    hr::Set<uint64_t>(record, hr::kImageString146, reinterpret_cast<uintptr_t>(strings.name));
    hr::Set<uint64_t>(record, hr::kImageString130, reinterpret_cast<uintptr_t>(strings.path));
    hr::Set<uint64_t>(record, hr::kImageString138, reinterpret_cast<uintptr_t>(strings.resolvedPath));
    return 1;
}
