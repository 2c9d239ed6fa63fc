// The arc family of the Jw_cad model: CJwArc, the arc record ("Enko") as stored, which holds a
// circle, arc, ellipse or elliptic arc by centre, radius, angles, tilt and flatness; and the two
// forms the import builds from it, CJwDiameter (circle or arc by directions) and CJwEllipse
// (ellipse or elliptic arc by axis end and directions), which have no record of their own.
#pragma once

#include <cstdint>

#include "jw/jw_common_elem.h"

#include "geometry/geo_records.h"

// A JWC angle: unsigned 16.16 fixed point, the high word the integer part.
double JwFixedToDouble(DWORD value);

// The flatnesses an arc record holds that the import reads back (CJwEllipse::FromArc refuses
// one below 1e-4 or above 10, and takes both ends).
inline constexpr double kJwFlatnessLow = 0.0001;
inline constexpr double kJwFlatnessHigh = 10;

// A host ellipse's axis end and ratio in the form an arc record carries.
struct JwCarriedAxis {
    GeoPoint axisEnd;
    double ratio;
};
// The host's own axis end and ratio for a ratio up to kJwFlatnessHigh. Above it the same ellipse
// with its axes swapped: the axis end turned a quarter turn counter-clockwise about the centre
// and stretched by the ratio, the ratio 1 / ratio; the ellipse's parameter then runs a quarter
// turn behind the host's, while the directions of an elliptic arc's ends (from the centre, on
// the sheet) stay. False where neither form's flatness lies from kJwFlatnessLow to
// kJwFlatnessHigh (a ratio below 1e-4 or above 1e4), or where the swapped axis end lies beyond
// `coordinateLimit`.
bool JwCarriedEllipse(GeoPoint centre, GeoPoint axisEnd, double ratio, double coordinateLimit, JwCarriedAxis* carried);
// Whether the import would take an elliptic arc of the host's, about `centre` in the form an arc
// record carries (`carried`), from the direction `start` to `end` (counter-clockwise for `turn` 0,
// clockwise for 1), for a whole ellipse: it takes a record whose counter-clockwise sweep of the
// ellipse's parameter lies within the angle tolerance of a whole turn for one (IsFullCircle). The
// parameter runs slowest on the sheet along the axes' ends, so at a ratio far from 1 that is an arc
// whose ends lie well apart: a gap of 5.9e-3 rad between the directions next to the short axis is
// 6.6e-7 rad of parameter at ratio 1.1e-4. Judged on the parameters that the directions' own
// angles give; the export keeps the sweep it writes for such an arc short of the tolerance.
bool JwReadsWhole(GeoPoint centre, const JwCarriedAxis& carried, GeoPoint start, GeoPoint end, uint16_t turn);

class CJwArc : public CJwCommonElem {
    DECLARE_DYNCREATE(CJwArc)
public:
    CJwArc();
    explicit CJwArc(int version);

    using CJwCommonElem::Load;
    using CJwCommonElem::Store;
    // 1, or 0 on a storing archive. The kind is left to the conversion that follows.
    int Load(CCustomArchive* archive, int formatFlag);
    // Common record, the 7 doubles and, as the full-circle flag, IsFullCircle at this moment.
    int Store(CFile* file);

    int IsFullCircle() const;
    bool IsCircular() const { return m_flatness == 1.0; }
    // Fills the arc from a host circle (type 3) or arc (type 4) record with the attributes of the
    // source element; flatness stays and the full-circle flag is computed when stored. 0 without a
    // record or an arc.
    static int FromHostArc(const CJwCommonElem* source, const void* record, CJwArc* arc);

    int GetFormatFlag() const { return m_formatFlag; }
    double GetCentreX() const { return m_centreX; }
    double GetCentreY() const { return m_centreY; }
    void SetCentre(double x, double y) {
        m_centreX = x;
        m_centreY = y;
    }
    double GetRadius() const { return m_radius; }
    void SetRadius(double radius) { m_radius = radius; }
    // Centre and radius multiplied by the scale when one is given.
    GeoPoint GetScaledCentre(const GeoPoint* scale = nullptr) const;
    double GetScaledRadius(const double* scale = nullptr) const;
    double GetStartAngle() const { return m_startAngle; }
    void SetStartAngle(double angle) { m_startAngle = angle; }
    double GetArcAngle() const { return m_arcAngle; }
    void SetArcAngle(double angle) { m_arcAngle = angle; }
    double GetTilt() const { return m_tilt; }
    void SetTilt(double tilt) { m_tilt = tilt; }
    double GetFlatness() const { return m_flatness; }
    void SetFlatness(double flatness) { m_flatness = flatness; }
    int GetFullCircleFlag() const { return m_fullCircle; }
    double GetJwcStart() const { return m_jwcStart; }
    double GetJwcEnd() const { return m_jwcEnd; }
    double GetJwcTilt() const { return m_jwcTilt; }

private:
    void LoadJwc(CCustomArchive& archive);

    int32_t m_formatFlag = kJwFormatJww;
    double m_centreX = 0;
    double m_centreY = 0;
    double m_radius = 1.0;
    double m_startAngle = 0;  // radians
    double m_arcAngle = 0;    // radians, negative clockwise
    double m_tilt = 0;        // radians
    double m_flatness = 1.0;
    int32_t m_fullCircle = 0;
    double m_jwcStart = 0;  // degrees, JWC records only
    double m_jwcEnd = 0;
    double m_jwcTilt = 0;
};

// What a circle, arc, ellipse or elliptic arc built from an arc record shares: its centre,
// whether it is closed, and the sweep from a start to an end direction (unit vectors).
class JwCurveSweep {
public:
    int GetFormatFlag() const { return m_formatFlag; }
    double GetCentreX() const { return m_centreX; }
    double GetCentreY() const { return m_centreY; }
    void SetCentre(double x, double y) {
        m_centreX = x;
        m_centreY = y;
    }
    int GetFullFlag() const { return m_full; }
    void SetFullFlag(int full) { m_full = full; }
    double GetStartDirX() const { return m_startDirX; }
    double GetStartDirY() const { return m_startDirY; }
    void SetStartDirection(double x, double y) {
        m_startDirX = x;
        m_startDirY = y;
    }
    double GetEndDirX() const { return m_endDirX; }
    double GetEndDirY() const { return m_endDirY; }
    void SetEndDirection(double x, double y) {
        m_endDirX = x;
        m_endDirY = y;
    }
    int GetDirectionFlag() const { return m_directionFlag; }
    void SetDirectionFlag(int flag) { m_directionFlag = flag; }

protected:
    void SetDirections(GeoPoint start, GeoPoint end);

    int32_t m_formatFlag = kJwFormatJww;
    double m_centreX = 0;
    double m_centreY = 0;
    int32_t m_full = 0;
    double m_startDirX = 1, m_startDirY = 0;
    double m_endDirX = 1, m_endDirY = 0;
    int32_t m_directionFlag = 1;
};

// A circle (kind 9) or arc (kind 3) by centre, radius and two unit directions; the direction
// flag becomes 0 (counter-clockwise) once it is built as an arc.
class CJwDiameter : public CJwCommonElem, public JwCurveSweep {
    DECLARE_DYNCREATE(CJwDiameter)
public:
    CJwDiameter();
    explicit CJwDiameter(int version);

    // Builds the circle (kind 9) or arc (kind 3) of an arc record whose flatness is exactly 1;
    // 0 without a report for another flatness, 0 after 206 or 207 for a degenerate one.
    int FromArc(const CJwArc* arc, int formatFlag);

    double GetRadius() const { return m_radius; }
    void SetRadius(double radius) { m_radius = radius; }

private:
    double m_radius = 1.0;
};

// An ellipse (kind 10) or elliptic arc (kind 11) by centre, axis end, flatness and directions;
// direction flag 0 runs counter-clockwise, 1 clockwise from start to end.
class CJwEllipse : public CJwCommonElem, public JwCurveSweep {
    DECLARE_DYNCREATE(CJwEllipse)
public:
    CJwEllipse();
    explicit CJwEllipse(int version);

    // Builds the ellipse (kind 10) or elliptic arc (kind 11) of an arc record whose flatness is
    // not 1; 0 without a report for flatness 1, 0 after 208 or 209 for a degenerate one.
    int FromArc(const CJwArc* arc, int formatFlag);
    // Fills an arc record from a host ellipse (type 6) or elliptic arc (type 7) record with the
    // attributes of the source element; 0 without a record or an arc.
    // `record` holds the centre in JW units and the axis end as the host does, which the import
    // gives back by multiplying by `scale`. `evaluations`, where given, is set to what the
    // searches for an axis along which an elliptic arc's ends come back took of their budgets
    // (kJwServingEvaluations each).
    static int FromHostEllipse(const CJwCommonElem* source, const void* record, CJwArc* arc, double scale = 1,
                               int64_t* evaluations = nullptr);

    double GetAxisEndX() const { return m_axisEndX; }
    double GetAxisEndY() const { return m_axisEndY; }
    void SetAxisEnd(double x, double y) {
        m_axisEndX = x;
        m_axisEndY = y;
    }
    // The axis end with x and y multiplied by the scale pair when one is given.
    GeoPoint GetScaledAxisEnd(const GeoPoint* scale = nullptr) const;
    double GetFlatness() const { return m_flatness; }
    void SetFlatness(double flatness) { m_flatness = flatness; }

private:
    int SweepJww(const CJwArc& arc);
    int SweepJwc(const CJwArc& arc);

    double m_axisEndX = 0;  // end of the half-axis whose length is the arc's radius
    double m_axisEndY = 0;
    double m_flatness = 1.0;
};
