// Reading and writing the arc record, and the full-circle test of its JWW and JWC forms.
#include "jw/jw_arc.h"

#include "jw/custom_archive.h"
#include "jw/jw_archive_forms.h"
#include "jw/jw_run_link.h"

#include <cmath>
#include <numbers>

// Loads an arc record in one of two layouts chosen by the format flag, and that same flag later
// decides which fields the full-circle test reads. JWW angles go into the radian fields, JWC
// angles into separate degree fields, while centre, radius and flatness are shared. Storing writes
// the JWW layout alone. The free functions apply the same flatness limits and angle tolerance to a
// host ellipse before it becomes a record.
IMPLEMENT_DYNCREATE(CJwArc, CJwCommonElem)
IMPLEMENT_DYNCREATE(CJwDiameter, CJwCommonElem)
IMPLEMENT_DYNCREATE(CJwEllipse, CJwCommonElem)

double JwFixedToDouble(DWORD value) { return double(value >> 16) + double(value & 0xFFFF) / 65536.0; }

// With centre (0,0), axis end (1,0) and ratio 20, the swap gives axis end (0,20) and ratio 0.05.
// `carried` is written only on success and may be null when just the answer is wanted.
bool JwCarriedEllipse(GeoPoint centre, GeoPoint axisEnd, double ratio, double coordinateLimit, JwCarriedAxis* carried) {
    JwCarriedAxis form{axisEnd, ratio};
    const bool swapped = ratio > kJwFlatnessHigh;
    if (swapped) {
        form.axisEnd = {centre.x - ratio * (axisEnd.y - centre.y), centre.y + ratio * (axisEnd.x - centre.x)};
        form.ratio = 1 / ratio;
    }
    // The coordinate limit binds only a swapped axis end, the one point computed here. A NaN ratio
    // fails both comparisons and is refused.
    const bool held =
        form.ratio >= kJwFlatnessLow && form.ratio <= kJwFlatnessHigh &&
        (!swapped || (std::fabs(form.axisEnd.x) <= coordinateLimit && std::fabs(form.axisEnd.y) <= coordinateLimit));
    if (held && carried != nullptr) *carried = form;
    return held;
}

namespace {

// The counter-clockwise sweep, from 0 up to a whole turn, of the ellipse's parameter from the
// direction `start` to `end` about `centre` along `carried`.
double ParameterSweep(GeoPoint centre, const JwCarriedAxis& carried, GeoPoint start, GeoPoint end) {
    const double length = std::hypot(carried.axisEnd.x - centre.x, carried.axisEnd.y - centre.y);
    const GeoPoint u{(carried.axisEnd.x - centre.x) / length, (carried.axisEnd.y - centre.y) / length};
    // The parameter of a direction: its angle in the ellipse's own frame, the second axis
    // stretched to the first.
    auto parameter = [&](GeoPoint d) {
        // Along the x axis at ratio 0.5, direction (1,1) gives atan2(2, 1), about 1.107 rad, not
        // 0.785.
        return std::atan2((u.x * d.y - u.y * d.x) / carried.ratio, u.x * d.x + u.y * d.y);
    };
    const double sweep = parameter(end) - parameter(start);
    // Both parameters lie within -pi to pi, so one added turn is enough. Equal directions give 0,
    // not a whole turn.
    return sweep < 0 ? sweep + 2 * std::numbers::pi : sweep;
}

}  // namespace

bool JwReadsWhole(GeoPoint centre, const JwCarriedAxis& carried, GeoPoint start, GeoPoint end, uint16_t turn) {
    // A clockwise arc is stored with a negative sweep, which IsFullCircle cannot take for a whole
    // turn.
    return turn == 0 && 2 * std::numbers::pi - ParameterSweep(centre, carried, start, end) <= JwAngleTolerance();
}

CJwArc::CJwArc() : CJwArc(kJwCurrentVersion) {}

CJwArc::CJwArc(int version) : CJwCommonElem(version) {}

int CJwArc::Load(CCustomArchive* archive, int formatFlag) {
    if (archive == nullptr || archive->IsStoring()) return 0;
    m_formatFlag = formatFlag == kJwFormatJww ? kJwFormatJww : kJwFormatJwc;
    if (m_formatFlag == kJwFormatJwc) {
        LoadJwc(*archive);
        return 1;
    }
    CJwCommonElem::Load(*archive);
    LONG full = 0;
    archive->ReadFields(m_centreX, m_centreY, m_radius, m_startAngle, m_arcAngle, m_tilt, m_flatness, full);
    m_fullCircle = full;
    return 1;
}

// 32 bytes: 3 floats, flatness WORD (1/10000), three 16.16 angles, pen style, pen colour,
// layer byte, three skipped BYTEs.
void CJwArc::LoadJwc(CCustomArchive& archive) {
    float cx = 0, cy = 0, radius = 0;
    WORD flatness = 0;
    DWORD start = 0, end = 0, tilt = 0;
    BYTE penColour = 0, layerByte = 0, skipped[3] = {};
    archive.ReadFields(cx, cy, radius, flatness, start, end, tilt);
    archive.ReadFields(m_penStyle, penColour, layerByte, skipped[0], skipped[1], skipped[2]);
    m_centreX = cx;
    m_centreY = cy;
    m_radius = radius;
    // 10000 becomes exactly 1.0, which the equality tests for a circle rely on.
    m_flatness = flatness * 0.0001;
    // 0x005A8000 becomes 90.5 degrees.
    m_jwcStart = JwFixedToDouble(start);
    m_jwcEnd = JwFixedToDouble(end);
    m_jwcTilt = JwFixedToDouble(tilt);
    m_penColour = penColour;
    SetJwcLayerByte(layerByte);
}

int CJwArc::IsFullCircle() const {
    if (m_formatFlag == kJwFormatJww) {
        return 2 * std::numbers::pi - m_arcAngle <= JwAngleTolerance() ? 1 : 0;
    }
    const double sweep = m_jwcEnd - m_jwcStart;
    if (m_flatness == 1.0) {
        // A circular arc from 0 to 359.995 counts as full; at any other flatness the sweep must
        // match exactly.
        return std::fabs(sweep) < 0.01 || std::fabs(sweep - 360) < 0.01 ? 1 : 0;
    }
    return sweep == 0 || sweep == 360 ? 1 : 0;
}

int CJwArc::Store(CFile* file) {
    if (file == nullptr) return 0;
    CJwCommonElem::Store(*file);
    // The order must match the ReadFields call in Load.
    for (double value : {m_centreX, m_centreY, m_radius, m_startAngle, m_arcAngle, m_tilt, m_flatness}) {
        JwWriteDouble(*file, value);
    }
    // Computed afresh, so a sweep changed since loading is reflected; m_fullCircle is not
    // consulted.
    JwWriteLong(*file, IsFullCircle());
    return 1;
}

// Run-time creation needs a default constructor; delegating gives such objects the current
// version.
CJwDiameter::CJwDiameter() : CJwDiameter(kJwCurrentVersion) {}

CJwDiameter::CJwDiameter(int version) : CJwCommonElem(version) {}

CJwEllipse::CJwEllipse() : CJwEllipse(kJwCurrentVersion) {}

CJwEllipse::CJwEllipse(int version) : CJwCommonElem(version) {}

GeoPoint CJwArc::GetScaledCentre(const GeoPoint* scale) const {
    if (scale == nullptr) return {m_centreX, m_centreY};
    return {m_centreX * scale->x, m_centreY * scale->y};
}

double CJwArc::GetScaledRadius(const double* scale) const { return scale ? m_radius * *scale : m_radius; }

GeoPoint CJwEllipse::GetScaledAxisEnd(const GeoPoint* scale) const {
    if (scale == nullptr) return {m_axisEndX, m_axisEndY};
    return {m_axisEndX * scale->x, m_axisEndY * scale->y};
}
