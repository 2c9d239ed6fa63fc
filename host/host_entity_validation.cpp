// Geometry validation of records before they are stored.
#include "host/host_entity_validation.h"

#include <algorithm>
#include <cmath>

#include "host/host_entity_record.h"
#include "host/host_text_characters.h"

namespace hr = host_record;

namespace {

constexpr double kEpsilon = 1e-11;

double Distance(GeoPoint a, GeoPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Whether two points lie at least kEpsilon apart. The distance is never less than the larger of
// the two offsets, so an offset that alone reaches kEpsilon answers without the square root; the
// answer is the same as from the distance itself. The larger offset is taken without a branch:
// which of the two it is follows the line's direction, which no branch could guess from one line
// to the next. std::max gives an x offset that is not a number, so the y offset is then tested on
// its own.
bool Apart(GeoPoint a, GeoPoint b) {
    const double dx = std::fabs(b.x - a.x);
    const double dy = std::fabs(b.y - a.y);
    return std::max(dx, dy) >= kEpsilon || dy >= kEpsilon || Distance(a, b) >= kEpsilon;
}

bool Near(double a, double b) { return std::fabs(a - b) < kEpsilon; }

bool ArcValid(const void* r) {
    if (hr::Double(r, hr::kRadius) < kEpsilon) {
        return false;
    }
    const bool sameDirection = Near(hr::Double(r, hr::kArcStartCos), hr::Double(r, hr::kArcEndCos)) &&
                               Near(hr::Double(r, hr::kArcStartSin), hr::Double(r, hr::kArcEndSin));
    return !sameDirection;
}

bool TextValid(const void* r) {
    const char* text = hr::Text(r);
    return text && text[0] != 0 && !HostTextEndsInLeadByte(text);
}

bool EllipseValid(const void* r) {
    return Distance(hr::Point(r, hr::kCentre), hr::Point(r, hr::kAxisEnd)) >= kEpsilon &&
           hr::Double(r, hr::kAxisRatio) >= kEpsilon;
}

bool SplineValid(const void* r) {
    const bool rational = (hr::Get<uint16_t>(r, hr::kSplineFlags) & 1) != 0;
    return hr::Get<uint16_t>(r, hr::kKnotCount) != 0 && hr::Get<uint64_t>(r, hr::kKnots) != 0 &&
           hr::Get<uint16_t>(r, hr::kPointCount) != 0 && hr::Get<uint64_t>(r, hr::kControlPoints) != 0 &&
           (!rational || hr::Get<uint64_t>(r, hr::kWeights) != 0);
}

bool ImageValid(const void* r) {
    const GeoPoint first = hr::Point(r, hr::kCorner1);
    const GeoPoint second = hr::Point(r, hr::kCorner2);
    if (Near(first.x, second.x) || Near(first.y, second.y)) {
        return false;
    }
    return Distance(hr::Point(r, hr::kImageBox), hr::Point(r, hr::kImageBox + 16)) >= kEpsilon;
}

}  // namespace

int32_t HostValidateGeometry(const void* record) {
    if (!record) {
        return 0;
    }
    bool valid = true;
    switch (hr::Type(record)) {
        case hr::kLine:
            valid = Apart(hr::Point(record, hr::kLineStart), hr::Point(record, hr::kLineEnd));
            break;
        case hr::kCircle:
            valid = hr::Double(record, hr::kRadius) >= kEpsilon;
            break;
        case hr::kArc:
            valid = ArcValid(record);
            break;
        case hr::kText:
            valid = TextValid(record);
            break;
        case hr::kEllipse:
        case hr::kEllipticArc:
            valid = EllipseValid(record);
            break;
        case hr::kSpline:
            valid = SplineValid(record);
            break;
        case hr::kImage:
            valid = ImageValid(record);
            break;
        default:
            break;
    }
    return valid ? 1 : 0;
}
