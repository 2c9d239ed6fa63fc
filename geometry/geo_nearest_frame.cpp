// The nearest point of a text's or an image's frame: inside the rectangle the point itself,
// otherwise the nearest corner unless the foot on an edge is strictly nearer.
#include "geometry/geo_nearest_frame.h"

#include "geometry/geo_angle.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_vector.h"
#include "host/host_entity_record.h"

int32_t GeoNearestPointOnFrame(GeoPoint p, const GeoPoint frame[3], GeoPoint* out) {
    const double angle = GeoVectorAngle(frame[2]);
    GeoPoint c[4] = {frame[0], {}, frame[1], {}};
    GeoFootOnLineAngle(frame[0], frame[1], angle, &c[1]);
    GeoFootOnLineAngle(frame[1], frame[0], angle, &c[3]);
    if (GeoPointInConvexPolygon(c, 4, p)) {
        *out = p;
        return 1;
    }
    GeoPoint best = c[0];
    double bestDistance = GeoDistance(p, c[0]);
    for (int i = 1; i < 4; ++i) {
        if (GeoDistance(p, c[i]) < bestDistance) {
            best = c[i];
            bestDistance = GeoDistance(p, c[i]);
        }
    }
    for (int i = 0; i < 4; ++i) {
        const GeoPoint a = c[(i + 3) % 4];
        const GeoPoint b = c[i];
        GeoPoint foot;
        GeoFootOnLine(p, a, b, &foot);
        if (GeoPointOnSegment(a, b, foot) && GeoDistance(p, foot) < bestDistance) {
            best = foot;
            bestDistance = GeoDistance(p, foot);
        }
    }
    *out = best;
    return 1;
}

int32_t GeoNearestPointOnTextFrame(GeoPoint p, const void* text, GeoPoint* out) {
    using namespace host_record;
    const GeoPoint frame[3] = {Point(text, kFrame), Point(text, kFrame + 16), Point(text, kFrame + 32)};
    return GeoNearestPointOnFrame(p, frame, out);
}

int32_t GeoNearestPointOnImageFrame(GeoPoint p, const void* image, GeoPoint* out) {
    using namespace host_record;
    // The box is stored left, top, right, bottom; the base direction follows it.
    const GeoPoint frame[3] = {Point(image, kImageBox), Point(image, kImageBox + 16), Point(image, kImageOne)};
    return GeoNearestPointOnFrame(p, frame, out);
}
