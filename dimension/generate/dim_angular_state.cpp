// The angular generator's working state, kept in the generators' module state and filled afresh
// by every generation, and the angle helpers that compute into its work slots: the foot of a
// point on a line, directions in degrees, angles brought into one turn.
#include "dimension/generate/dim_angular_state.h"

#include <cmath>

#include "dimension/generate/dim_generate_state.h"
#include "geometry/geo_constants.h"

namespace {

DimAngularWorkState& g_work = DimGenerateModule().angularWork;

}  // namespace

DimAngularWorkState& DimAngularWork() { return g_work; }

void DimResetAngularWork() { g_work = DimAngularWorkState{}; }

void DimFootOnLineIntoWork(int32_t slot, GeoPoint a, GeoPoint b, GeoPoint p) {
    if (slot < 0 || slot + 6 > kDimAngularWorkSlots) {
        return;
    }
    double* w = g_work.work;
    const double dx = b.x - a.x, dy = b.y - a.y, c = a.x * b.y - a.y * b.x, s = dx * dx + dy * dy;
    w[slot] = (dx * dx * p.x + dx * dy * p.y + dy * c) / s;
    w[slot + 1] = (dy * dy * p.y + dx * dy * p.x - dx * c) / s;
    w[slot + 2] = dx;
    w[slot + 3] = dy;
    w[slot + 4] = c;
    w[slot + 5] = s;
}

int32_t DimSign(double value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

double DimNormalizeDegrees(double degrees) {
    if (!std::isfinite(degrees)) {
        return 0;
    }
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0) {
        degrees += 360.0;
    }
    return degrees >= 360.0 ? 0 : degrees;
}

double DimDirectionDegrees(GeoPoint v) {
    if (v.x == 0) {
        return 180 - 90 * DimSign(v.y);
    }
    const double degrees = std::atan(v.y / v.x) * 180 / kGeoPi + 450 - 90 * DimSign(v.x);
    return DimNormalizeDegrees(degrees);
}

void DimReduceWorkAngle(int32_t slot) {
    if (slot < 0 || slot >= kDimAngularWorkSlots || !std::isfinite(g_work.work[slot])) {
        return;
    }
    double& a = g_work.work[slot];
    while (a >= 360) a -= 360;
    while (a <= -360) a += 360;
}
