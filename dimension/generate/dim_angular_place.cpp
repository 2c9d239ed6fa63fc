// Placing the angular value text: the snap to the middle of the arc, the text as one entity turned
// to read along the arc, the two character-by-character layouts on a circle about the vertex and
// the preview frames around them. Every record goes through the shared primitive array and stops
// at the caller's capacity.
#include <cmath>
#include <cstring>

#include "dimension/generate/dim_angular_generator.h"
#include "dimension/generate/dim_angular_state.h"
#include "dimension/generate/dim_primitive.h"
#include "dimension/text/dim_text_chars.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_constants.h"
#include "geometry/geo_text.h"
#include "geometry/geo_vector.h"
#include "host/host_coordinates.h"
#include "host/host_entity_record.h"
#include "host/host_layers.h"

namespace {

using namespace host_record;

// Lays the value text of an angular dimension on its arc and appends it, its preview frame and its
// tolerance texts to the shared primitive array. The snap may first turn the text direction to the
// middle of the angle; a placement then derives base point and reading direction from that
// direction, the radius and the threshold in the working state. Side -1 of the one-entity
// placement measures without taking a record and leaves the width in the state, where the
// character layouts read it to find their first character. Text sizes must be prepared beforehand,
// since the text records are filled from them.
constexpr double kTwoPi = 2 * kGeoPi;

GeoPoint Polar(GeoPoint centre, double radius, double angle) {
    return GeoPoint{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

GeoPoint Along(GeoPoint p, double length, double angle) { return Polar(p, length, angle); }

GeoPoint Unit(GeoPoint from, GeoPoint to) {
    GeoPoint u{};
    GeoUnitDirection(&u, from, to);
    return u;
}

// The reading predicate: characters advance counter-clockwise in the lower half and below the
// threshold.
bool Reads(double theta, double threshold) {
    // With a threshold of pi/6, 0.3 rad reads counter-clockwise and 1 rad clockwise; a threshold
    // of 0 empties the second range and leaves only the lower half.
    return (kGeoPi < theta && theta <= kTwoPi) || (0 <= theta && theta < threshold);
}

// Kind 0 marks a side without a layout; both placements return on it before they write anything.
int32_t KindOfSide(int32_t side) {
    switch (side) {
        case -1:
        case 0:
        case 4:
            return 132;
        case 1:
            return 134;
        case 2:
            return 136;
        default:
            return 0;
    }
}

double Gap() { return dim_set::Get<double>(DimAngularWork().set.block228, dim_angular::kTextGap); }

// Base point, direction and frame of the working record; its corners into `corners`.
void PlaceRecord(uint8_t* record, GeoPoint base, double angle, GeoPoint* corners) {
    // Base point and direction go in before the frame is computed from them; corners read earlier
    // would belong to the previous placement.
    SetPoint(record, kOrigin, base);
    SetPoint(record, kBaseCos, {std::cos(angle), std::sin(angle)});
    GeoUpdateTextFrame(record);
    GeoTextEntityCorners(record, &corners[0], &corners[1], &corners[2], &corners[3]);
}

// Moves P out from or in towards the vertex by o when the arc lies on the other side of the
// location point (operation 99).
GeoPoint FollowLocation(GeoPoint p, double o) {
    const DimAngularWorkState& w = DimAngularWork();
    const double theta = w.textDirection;
    // With o = 5, radius 50 and comparison radius 60, a text at 270 degrees moves out to 55; with
    // comparison radius 40, one at 90 degrees moves in to 45.
    if (w.radius <= w.comparisonRadius && kGeoPi < theta && theta < kTwoPi) {
        return Along(p, o, theta);
    }
    if (w.radius > w.comparisonRadius && (theta <= kGeoPi || theta >= kTwoPi)) {
        return Along(p, -o, theta);
    }
    return p;
}

void SetLine(DimPrimitive* line, int32_t type, GeoPoint start, GeoPoint end) {
    line->type = static_cast<uint16_t>(type);
    line->kind = 0;
    line->startTerminator = 0;
    line->endTerminator = 0;
    line->start = start;
    line->end = end;
}

void SetArc(DimPrimitive* arc, double radius, GeoPoint from, GeoPoint to) {
    const DimAngularWorkState& w = DimAngularWork();
    arc->type = 10;
    arc->kind = 0;
    arc->startTerminator = 0;
    arc->endTerminator = 0;
    arc->arcDirection = 0;
    arc->radius = radius;
    arc->centre = w.vertex;
    // The ends are kept as unit directions from the vertex, so the points passed in need not lie
    // at the arc's radius.
    arc->startDirection = Unit(w.vertex, from);
    arc->endDirection = Unit(w.vertex, to);
}

// The character layouts; `standard` false is the mode-0 layout.
void PlaceCharacters(int32_t side, bool standard) {
    DimAngularWorkState& w = DimAngularWork();
    const int32_t kind = KindOfSide(side);
    if (kind == 0 || side == -1) {
        return;
    }
    const double theta = w.textDirection, t = w.threshold, gap = Gap();
    const double c = w.height / w.scale;
    // Fixed once from the text direction, so the characters keep one sense of travel even when phi
    // passes 0 or the threshold midway.
    const bool reads = Reads(theta, t);
    GeoPoint p = Polar(w.vertex, w.radius, theta);
    if (w.operation == kDimAngularFollowLocation) {
        // The text height in drawing units, as the one-entity placement moves the point by it.
        double h = c;
        if (!standard) {
            const double scaled = w.height / w.scale;
            double converted = scaled;
            HostLengthFromStored(HostGetCurrentLayer(), &converted);
            h = converted >= scaled ? scaled : w.height;
        }
        p = FollowLocation(p, 2 * gap + h);
    }
    w.textPoint = p;
    bool f = false;
    GeoPoint b{};
    if (t <= theta && theta <= kGeoPi + 1e-6) {
        b = Along(p, gap, theta);
    } else {
        b = Along(p, -gap, theta);
        f = standard && w.operation != kDimAngularFollowLocation && 0 <= theta && theta <= t;
    }
    // All characters share this radius, one gap off the text point.
    const double rho = GeoDistance(b, w.vertex);
    const double normal = theta + kGeoPi / 2, width = w.textWidth;
    GeoPoint s{};
    if (kind == 132) {
        // Centred text starts half its width back, less half a character height. A text of 12 with
        // tolerance width 4 is measured as 20; with c = 3 the shift is 8.5, and mode 0 takes 2 off
        // to get 6.5, which centres the text with one tolerance width.
        double shift = width / 2 - c / 2;
        if (!standard && w.toleranceWidth > 0) {
            shift -= w.toleranceWidth / 2;
        }
        s = Along(p, reads ? -shift : shift, normal);
    } else if (kind == 134) {
        s = theta <= kGeoPi || theta >= kTwoPi ? Along(p, width - c / 2, normal) : b;
    } else {
        // Keeps the text on the clockwise side of the text direction: where it reads
        // counter-clockwise it starts a width back and runs up to that direction, elsewhere it
        // starts there and runs away.
        const bool lower = kGeoPi < theta && theta < kTwoPi;
        const bool before = standard ? lower || f : lower || (0 <= theta && theta < t);
        s = before ? Along(p, -(width - c / 2), normal) : b;
    }
    // Only the angle of s is used: the offset was taken along the tangent, and this brings the
    // start back onto the circle of radius rho.
    double phi = GeoSafeAtan2(s.y - w.vertex.y, s.x - w.vertex.x);
    GeoPoint x = Polar(w.vertex, rho, phi);

    uint8_t* record = DimWorkTextRecord();
    GeoPoint first[2] = {}, last[2] = {};
    bool any = false;
    double step = 0;
    for (const char* at = w.text; *at != '\0';) {
        const size_t bytes = DimCharBytes(at);  // a lead byte at the end stands alone
        char character[3] = {};
        std::memcpy(character, at, bytes);
        at += bytes;
        if (standard && bytes == 2) {
            // A two-byte character first moves on by half the previous step; the step is still 0
            // at the first character, which therefore stays put.
            x = DimAngularHalfStep(phi, side, step, rho, t, &phi);
        }
        DimPrimitive* slot = DimNextPrimitive(w.capacity);
        if (!slot) {
            // A full array cuts the text here; the frame below then encloses the characters
            // already placed.
            break;
        }
        // The angle may leave one turn, as only its cosine and sine are stored. At phi = 270
        // degrees reading counter-clockwise it is 0, a level character.
        const double alpha = reads ? phi - 3 * kGeoPi / 2 : phi + 3 * kGeoPi / 2;
        DimAngularSetTextRecord(record, kind, character);
        GeoPoint corners[4];
        PlaceRecord(record, x, alpha, corners);
        DimCopyTextToPrimitive(DimSharedPrimitives().count);
        // Frame width over radius gives the angle to advance: a character 2 wide at rho 40 takes
        // 0.05 rad.
        step = GeoDistance(corners[0], corners[3]) / rho;
        if (standard && bytes == 2) {
            step *= 0.75;
        }
        if (!any) {
            first[0] = corners[0];
            first[1] = corners[1];
            any = true;
        }
        last[0] = corners[2];
        last[1] = corners[3];
        phi += reads ? step : -step;
        x = Polar(w.vertex, rho, phi);
    }
    if (any) {
        DimAddArcFramePreview(side, first[0], first[1], last[0], last[1]);
    }
    // x and phi now stand after the last character, which is where the tolerance characters begin.
    if (w.toleranceWidth != 0) {
        DimAngularPlaceToleranceCharacters(side, x, phi);
    }
}

}  // namespace

void DimAngularSnapTextToMiddle() {
    DimAngularWorkState& w = DimAngularWork();
    double s = w.secondDirection - w.firstDirection;
    // An angle across direction 0 gives a negative difference: from 350 to 10 degrees is -340, so
    // 20, and the middle 360 becomes 0 below.
    if (s < 0) {
        s += 360;
    }
    double m = w.firstDirection + s / 2;
    if (m >= 359.999 && m <= 360.001) {
        m = 0;
    } else if (m >= 360) {
        m -= 360;
    }
    // The window is a tenth of the span to each side of the middle. For middle 0 and span 20 it
    // runs from -2 to 2, tested as 358 and up or 0 to 2.
    const double lo = m - s / 10, hi = m + s / 10, T = w.textDirection * 180 / kGeoPi;
    bool middle = false;
    if (lo < 0) {
        middle = T >= lo + 360 || (0 <= T && T <= hi);
    } else if (hi < 360) {
        middle = lo <= T && T <= hi;
    } else {
        middle = (lo <= T && T <= 360) || (0 <= T && T <= hi - 360);
    }
    // The middle variant forces the snap unless the text mode is 1 or 9; operation 8 forces it
    // regardless of mode.
    middle = middle || (w.variant == kDimAngularMiddle && w.textMode != 1 && w.textMode != kDimAngularKeepText) ||
             w.operation == kDimAngularKeepTextMiddle;
    w.snapped = middle ? 1 : 0;
    if (middle) {
        w.textDirection = m * kGeoPi / 180;
        w.textPoint = Polar(w.vertex, w.radius, w.textDirection);
    }
}

void DimAngularPlaceText(int32_t side) {
    DimAngularWorkState& w = DimAngularWork();
    const int32_t kind = KindOfSide(side);
    if (kind == 0) {
        return;
    }
    auto& shared = DimSharedPrimitives();
    // Measuring uses the slot after the current record without raising the count; a real placement
    // fills the current record, which the caller must have taken already.
    const int32_t index = side == -1 ? shared.count + 1 : shared.count;
    uint8_t* record = DimWorkTextRecord();
    DimAngularSetTextRecord(record, kind, w.text);
    const double theta = w.textDirection, gap = Gap();
    GeoPoint p = Polar(w.vertex, w.radius, theta);
    if (w.operation == kDimAngularFollowLocation) {
        p = FollowLocation(p, w.height / w.scale + 2 * gap);
    }
    w.textPoint = p;
    GeoPoint b{};
    double alpha = 0;
    // The small allowance keeps a direction meant as pi, but rounded slightly above it, with the
    // upper half for both base point and angle.
    if (w.threshold < theta && theta <= kGeoPi + 1e-6) {
        b = Along(p, gap, theta);
        alpha = theta - kGeoPi / 2;
    } else {
        b = Along(p, -gap, theta);
        alpha = theta - 3 * kGeoPi / 2;
        if (alpha < 0) {
            alpha += kTwoPi;
        }
    }
    // Moves the text back along its reading direction by half the tolerance width, making room for
    // the tolerance after it. This must precede the middle variant, which resets alpha to 0.
    if (w.snapped == 1 && w.toleranceWidth > 0) {
        b = Along(b, -w.toleranceWidth / 2, alpha);
    }
    if (w.variant == kDimAngularMiddle) {
        alpha = 0;
        // Replaces the alignment 6 set by DimAngularSetTextRecord, so it has to stay after that
        // call and before the frame is computed.
        record[kAlignment] = theta < kGeoPi / 2 ? 3 : theta < kGeoPi ? 9 : theta < 3 * kGeoPi / 2 ? 7 : 1;
    }
    PlaceRecord(record, b, alpha, w.corners);
    if (side == -1) {
        w.textWidth = GeoDistance(w.corners[1], w.corners[2]) +
                      dim_set::Get<double>(w.set.block228, dim_angular::kExtensionOvershoot) +
                      (w.toleranceWidth != 0 ? 2 * w.toleranceWidth : 0);
        if (index < kDimPrimitiveCapacity && index < w.capacity) {
            DimCopyTextToPrimitive(index);  // a scratch record the next placement overwrites
        }
        return;
    }
    // Record 0 is the template and must not be overwritten.
    if (index <= 0) {
        return;
    }
    DimCopyTextToPrimitive(index);
    DimAddFramePreviewLines();
    if (w.toleranceWidth != 0) {
        DimAngularAddToleranceTexts(alpha, w.corners[2]);
    }
}

void DimAngularPlaceCharacters(int32_t side) { PlaceCharacters(side, true); }

// Unlike the standard layout, this one applies no half step or 0.75 factor to two-byte characters.
void DimAngularPlaceCharactersMode0(int32_t side) { PlaceCharacters(side, false); }

// The sense comes from the text direction, not from phi, so it agrees with the caller's own steps.
GeoPoint DimAngularHalfStep(double phi, int32_t, double previousStep, double radius, double threshold, double* outPhi) {
    const DimAngularWorkState& w = DimAngularWork();
    const double half = previousStep / 2;
    *outPhi = Reads(w.textDirection, threshold) ? phi + half : phi - half;
    return Polar(w.vertex, radius, *outPhi);
}

void DimAddFramePreviewLines() { DimAngularAddBoxPreview(DimAngularWork().corners); }

// The index wraps at the fourth side to close the box; a full array leaves the remaining sides
// out.
void DimAngularAddBoxPreview(const GeoPoint* c) {
    for (int i = 0; i < 4; ++i) {
        DimPrimitive* line = DimNextPrimitive(DimAngularWork().capacity);
        if (!line) {
            return;
        }
        SetLine(line, 9, c[i], c[(i + 1) % 4]);
    }
}

void DimAddArcFramePreview(int32_t, GeoPoint a, GeoPoint b, GeoPoint c, GeoPoint d) {
    const DimAngularWorkState& w = DimAngularWork();
    const bool reads = Reads(w.textDirection, w.threshold);
    const int32_t capacity = w.capacity;
    if (DimPrimitive* line = DimNextPrimitive(capacity)) {
        SetLine(line, 9, a, b);
    }
    if (DimPrimitive* line = DimNextPrimitive(capacity)) {
        SetLine(line, 9, c, d);
    }
    if (DimPrimitive* arc = DimNextPrimitive(capacity)) {
        // Start and end are swapped when the text reads clockwise, so both arcs run
        // counter-clockwise about the vertex.
        SetArc(arc, GeoDistance(a, w.vertex), reads ? a : d, reads ? d : a);
    }
    if (DimPrimitive* arc = DimNextPrimitive(capacity)) {
        SetArc(arc, GeoDistance(c, w.vertex), reads ? b : c, reads ? c : b);
    }
}
