// The shared curve operations. Lines, arcs and elliptic arcs are changed field by field in the
// record; splines through the geometry library's split and reversal, which hand out new host
// arrays.
#include "curve/curve_ops.h"

#include <cstring>
#include <utility>

#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_spline.h"
#include "geometry/geo_transform.h"
#include "geometry/geo_vector.h"
#include "host/host_entity_record.h"
#include "host/host_tolerance.h"

namespace hr = host_record;

namespace {

// Edits curves in place inside the caller's host record, choosing the steps by the record's type,
// and adds small helpers that pick or order candidate values. Line ends are stored as points,
// while arc and elliptic-arc ends are stored as unit directions from the centre, so trimming those
// leaves radius and axes untouched. Spline work copies the record out, lets the geometry library
// build new arrays and copies the result back, so a change here must keep track of which record
// owns which arrays. No state is kept between calls.
constexpr int kMaxNearestCandidates = 5;

// The copy is shallow: it refers to the same host arrays as the element, so only one of the two
// may ever free them.
GeoSplineRecord SplineOf(const HostEntityRecord* element) {
    GeoSplineRecord spline;
    std::memcpy(&spline, element, sizeof spline);
    return spline;
}

// The unit vector from the centre of an arc or elliptic arc towards p, written at offset.
void SetDirectionTowards(HostEntityRecord* element, size_t offset, GeoPoint p) {
    GeoPoint towards;
    GeoVectorBetween(&towards, hr::Point(element, hr::kCentre), p);
    GeoPoint unit;
    // The distance of p from the centre drops out here, so p need not lie on the curve. A p at the
    // centre itself gives the library's fallback direction (0, 1).
    GeoNormalize(&unit, towards);
    hr::SetPoint(element, offset, unit);
}

// Splits the spline at p and keeps one piece (the first when keepFirst); the element's arrays
// and the other piece's are freed. A split that fails leaves the element as it was.
void KeepSplinePiece(HostEntityRecord* element, GeoPoint p, bool keepFirst) {
    const GeoSplineRecord spline = SplineOf(element);
    GeoSplineRecord first = spline;
    GeoSplineRecord second = spline;
    // The split reads the element's arrays, so nothing is freed until it has succeeded.
    if (GeoSplitSpline(p, spline, &first, &second) == 0) {
        return;
    }
    // The old arrays go first, while the element still refers to them; after the memcpy below
    // their only reference in the record would be gone. The kept piece's arrays then belong to the
    // element.
    GeoFreeSplineArrays(element);
    GeoFreeSplineArrays(keepFirst ? &second : &first);
    std::memcpy(element, keepFirst ? &first : &second, sizeof(GeoSplineRecord));
}

// A line keeps `kept` and moves its other end to p, unless the rest would be shorter than the
// tolerance or reverse (d = p - kept for a trim of the end, end - p for one of the start).
bool LineTrimAllowed(const HostEntityRecord* line, GeoPoint d) {
    GeoPoint along;
    GeoVectorBetween(&along, hr::Point(line, hr::kLineStart), hr::Point(line, hr::kLineEnd));
    // Line (0,0)-(10,0) trimmed at its end: p = (4,0) gives d = (4,0) and a dot product of 40,
    // which is allowed; p = (-3,0) gives -30, which is refused because the line would turn round.
    return GeoVectorLength(d) >= HostGetDistanceTolerance() && GeoDot(along, d) > 0;
}

}  // namespace

GeoPoint FilletNearestPoint(GeoPoint pick, GeoPoint* candidates, int32_t n) {
    if (n <= 1) {
        return candidates[0];
    }
    // Sized for the largest candidate list, so n must not exceed kMaxNearestCandidates.
    double distances[kMaxNearestCandidates];
    for (int32_t i = 0; i < n; ++i) {
        distances[i] = GeoDistance(pick, candidates[i]);
    }
    // Each exchange carries the smaller distance one place up, so the least one arrives at the end
    // after a single pass: distances 1, 3, 2 become 3, 1, 2 and then 3, 2, 1. The strict
    // comparison leaves equal distances in place, which is why the later one wins.
    for (int32_t i = 1; i < n; ++i) {
        if (distances[i] > distances[i - 1]) {
            std::swap(distances[i], distances[i - 1]);
            std::swap(candidates[i], candidates[i - 1]);
        }
    }
    return candidates[n - 1];
}

void CurveSortWithIndex(int32_t n, double* values, int32_t* index) {
    for (int32_t i = 0; i < n; ++i) {
        index[i] = i;
    }
    // Insertion sort by neighbour exchanges, with the index moved in step: values 3, 1, 2 end as
    // 1, 2, 3 with index 1, 2, 0. Using >= in the test would break the order of equal values.
    for (int32_t i = 1; i < n; ++i) {
        for (int32_t j = i; j >= 1; --j) {
            if (values[j - 1] > values[j]) {
                std::swap(values[j - 1], values[j]);
                std::swap(index[j - 1], index[j]);
            }
        }
    }
}

void CurveInsertSortedWithIndex(int32_t n, int32_t id, double x, double* values, int32_t* ids) {
    values[n] = x;
    ids[n] = id;
    // Moves x down from the new last place while its lower neighbour is greater. Inserting 4 into
    // 1, 4, 6 passes the 6 and stops behind the existing 4; the remaining rounds change nothing
    // because the values below are already ascending.
    for (int32_t k = n; k >= 1; --k) {
        if (values[k - 1] > x) {
            values[k] = values[k - 1];
            ids[k] = ids[k - 1];
            values[k - 1] = x;
            ids[k - 1] = id;
        }
    }
}

// Only the line case can refuse. Arcs take the direction of p without any length or sweep test, so
// a caller that needs p within the present sweep must check that first.
int32_t CurveTrimEnd(HostEntityRecord* element, GeoPoint p) {
    switch (hr::Type(element)) {
        case hr::kLine: {
            GeoPoint d;
            GeoVectorBetween(&d, hr::Point(element, hr::kLineStart), p);
            if (!LineTrimAllowed(element, d)) {
                return 0;
            }
            hr::SetPoint(element, hr::kLineEnd, p);
            return 1;
        }
        case hr::kArc:
            SetDirectionTowards(element, hr::kArcEndCos, p);
            return 1;
        case hr::kEllipticArc:
            SetDirectionTowards(element, hr::kEllipticEndCos, p);
            return 1;
        case hr::kSpline:
            // The result is 1 even when the split failed, so it does not tell the caller whether
            // the spline changed.
            KeepSplinePiece(element, p, true);
            return 1;
        default:
            return 1;
    }
}

int32_t CurveTrimStart(HostEntityRecord* element, GeoPoint p) {
    switch (hr::Type(element)) {
        case hr::kLine: {
            GeoPoint d;
            // Measured from p to the fixed end, so that a valid trim gives a vector along the
            // line, as LineTrimAllowed expects.
            GeoVectorBetween(&d, p, hr::Point(element, hr::kLineEnd));
            if (!LineTrimAllowed(element, d)) {
                return 0;
            }
            hr::SetPoint(element, hr::kLineStart, p);
            return 1;
        }
        case hr::kArc:
            SetDirectionTowards(element, hr::kArcStartCos, p);
            return 1;
        case hr::kEllipticArc:
            SetDirectionTowards(element, hr::kEllipticStartCos, p);
            return 1;
        case hr::kSpline:
            // The piece after p is kept, the opposite choice to CurveTrimEnd.
            KeepSplinePiece(element, p, false);
            return 1;
        default:
            return 1;
    }
}

void CurveEndPoints(const HostEntityRecord* element, GeoPoint* start, GeoPoint* end) {
    switch (hr::Type(element)) {
        case hr::kLine:
            *start = hr::Point(element, hr::kLineStart);
            *end = hr::Point(element, hr::kLineEnd);
            break;
        case hr::kArc:
            GeoArcEndPoints(element, start, end);
            break;
        case hr::kEllipticArc:
            // The stored pair is a direction, not a point, so it has to be projected onto the
            // ellipse.
            GeoEllipsePointInDirection(start, element, hr::Point(element, hr::kEllipticStartCos));
            GeoEllipsePointInDirection(end, element, hr::Point(element, hr::kEllipticEndCos));
            break;
        case hr::kSpline: {
            const GeoSplineRecord spline = SplineOf(element);
            GeoSplinePointResult at;
            // Each end is evaluated on its own; if one evaluation fails, that output keeps the
            // caller's value, so callers should initialise both.
            if (GeoSplinePoint(spline, GeoSplineParamStart(spline), &at)) {
                *start = at.point;
            }
            if (GeoSplinePoint(spline, GeoSplineParamEnd(spline), &at)) {
                *end = at.point;
            }
            break;
        }
        default:
            break;
    }
}

void CurveReverse(HostEntityRecord* element) {
    switch (hr::Type(element)) {
        case hr::kLine: {
            const GeoPoint start = hr::Point(element, hr::kLineStart);
            hr::SetPoint(element, hr::kLineStart, hr::Point(element, hr::kLineEnd));
            hr::SetPoint(element, hr::kLineEnd, start);
            break;
        }
        case hr::kArc:
        case hr::kEllipticArc: {
            const bool arc = hr::Type(element) == hr::kArc;
            const size_t startAt = arc ? hr::kArcStartCos : hr::kEllipticStartCos;
            const size_t endAt = arc ? hr::kArcEndCos : hr::kEllipticEndCos;
            const size_t flagAt = arc ? hr::kArcDirection : hr::kEllipticDirection;
            const GeoPoint start = hr::Point(element, startAt);
            hr::SetPoint(element, startAt, hr::Point(element, endAt));
            hr::SetPoint(element, endAt, start);
            // The flag must change together with the ends. A counter-clockwise quarter from 0 to
            // 90 degrees becomes a clockwise one from 90 to 0; with the old flag it would describe
            // the other 270 degrees. The subtraction relies on the flag being 0 or 1.
            hr::Set<uint16_t>(element, flagAt, static_cast<uint16_t>(1 - hr::Get<uint16_t>(element, flagAt)));
            break;
        }
        case hr::kSpline: {
            const GeoSplineRecord spline = SplineOf(element);
            GeoSplineRecord reversed;
            if (GeoReverseSpline(&spline, &reversed)) {
                // This overwrites the references to the former arrays, so a caller that has to
                // free them must copy the record before the call. A failed reversal leaves the
                // element as it was.
                std::memcpy(element, &reversed, sizeof reversed);
            }
            break;
        }
        default:
            break;
    }
}
