// CJwRegion: the solid element ("Solid" record): four corners (arc parameters for pen styles
// above 100), an RGB colour when the pen colour is 10, and the sub-elements the import builds
// from it (a point, four boundary lines, an arc and its circle and ellipse forms).
#pragma once

#include "jw/jw_arc.h"
#include "jw/jw_common_elem.h"
#include "jw/jw_line.h"
#include "jw/jw_point.h"

class PenConversionTable;

// The pen colour of a solid whose RGB colour follows its corners.
inline constexpr WORD kJwRgbSolidColour = 10;

// What a solid is, as the import sees it: 0 nothing to build, 1 a line, 2 a triangle, 3 a
// quadrilateral; the arc-based kinds 4 tangent corner, 5 sector, 6 segment, 7 disc, 8 ring or
// band, 9 offset ring or band, 10 and 11 the arc's figure alone.
enum JwSolidKind : int {
    kJwSolidNone = 0,
    kJwSolidLine = 1,
    kJwSolidTriangle = 2,
    kJwSolidQuadrilateral = 3,
    kJwSolidTangentCorner = 4,
    kJwSolidSector = 5,
    kJwSolidSegment = 6,
    kJwSolidDisc = 7,
    kJwSolidRing = 8,
    kJwSolidOffsetRing = 9,
    kJwSolidFigure = 10,
    kJwSolidFigureB = 11,
};

class CJwRegion : public CJwCommonElem {
    DECLARE_DYNCREATE(CJwRegion)
public:
    static constexpr DWORD kDefaultRgbColour = 0x00FF00;
    static constexpr BYTE kArcPenStyleLimit = 100;
    static constexpr BYTE kPenStyleRing = 105, kPenStyleOffsetRing = 106;

    CJwRegion();
    explicit CJwRegion(int version);

    using CJwCommonElem::Load;
    using CJwCommonElem::Store;
    // Common record, 8 doubles, and the RGB colour for pen colour 10; 0 on a storing archive.
    int Load(CCustomArchive* archive);
    int Store(CFile* file);

    // Corner i (0 to 3); a corner outside reads as 0 and is not stored.
    double GetCornerX(int i) const { return i >= 0 && i < 4 ? m_corners[2 * i] : 0; }
    double GetCornerY(int i) const { return i >= 0 && i < 4 ? m_corners[2 * i + 1] : 0; }
    void SetCorner(int i, double x, double y);
    DWORD GetRgbColour() const { return m_rgbColour; }
    void SetRgbColour(const DWORD* colour) {
        if (colour) m_rgbColour = *colour;
    }
    int GetHostColourIndex() const { return m_hostColourIndex; }
    void SetHostColourIndex(int index) { m_hostColourIndex = index; }
    double GetScale() const { return m_scale; }
    // Stores a positive value only.
    void SetScale(double scale) {
        if (scale > 0) m_scale = scale;
    }
    double GetSecondScale() const { return m_secondScale; }
    // The second scale multiplied by the factor when one is given.
    double GetScaledSecondScale(const double* factor = nullptr) const {
        return factor ? m_secondScale * *factor : m_secondScale;
    }

    // The host colour index (RGB solids: the RGB colour found in or added to the current drawing's
    // colour table; others: the pen table's colour, its RGB value read back from the drawing). 0
    // without a table or a current drawing, or when the drawing's colour entry cannot be read.
    int ResolveHostColour(PenConversionTable* pens);
    // The solid kind; builds the sub-elements the kind needs (the point always, the boundary lines
    // of a polygon, the arc with its circle or ellipse form). 0 after 211 for a polygon whose
    // first corners coincide and for an arc-based pen style or fourth-corner value that names no
    // kind, after 206 to 209 for an arc that has no figure.
    int Classify();
    // Whether the solid is of an arc-based pen style (above 100: a sector, a segment, a disc, a
    // ring or a whole figure), whose region's loop holds arcs.
    bool IsArcBased() const { return m_penStyle > kArcPenStyleLimit; }
    // Whether the solid is a ring (pen styles 105 and 106), whose region holds two loops.
    bool IsRing() const { return m_penStyle == kPenStyleRing || m_penStyle == kPenStyleOffsetRing; }
    // Whether Classify makes a region (a triangle or a quadrilateral) of a polygon solid of these
    // corners: its first two apart and its second and third apart; else it refuses the solid, or
    // takes it for a line. The export writes a region as such a solid only when it comes back so.
    static bool MakesPolygonRegion(const GeoPoint (&corners)[4]);
    // True when the last Classify refused the solid with a report.
    bool IsRefused() const { return m_refused; }
    // Pen style, width, layer and colour of the solid onto a sub-element; an RGB solid's colour
    // becomes 1000 + its index in the current drawing's colour table (1004 when it is not there).
    void CopyAttributesTo(CJwCommonElem& element) const;
    // The arc (centre P1, radius x2, flatness y2, tilt x3, start y3, sweep x4) and its circle
    // (flatness exactly 1) or ellipse form; 0 when the form cannot be built (reported).
    int BuildArc();
    // The solid's first corner as a temporary point marked as a solid's point.
    void BuildPoint();

    // On export, the end of an elliptic arc solid's axis as the host holds it, beside its centre
    // in corner 0: the converter takes the radius and tilt in JW units from the two, so that the
    // import's centre + radius (cos tilt, sin tilt) times the group's scale gives it back. Not
    // stored.
    const GeoPoint* GetHeldAxisEnd() const { return m_hasHeldAxisEnd ? &m_heldAxisEnd : nullptr; }
    void SetHeldAxisEnd(GeoPoint axisEnd) {
        m_heldAxisEnd = axisEnd;
        m_hasHeldAxisEnd = true;
    }

    // On export, corners already in JW units (a kept record), which the converter writes as
    // they are. Not stored.
    bool HasCornersInJwUnits() const { return m_cornersInJwUnits; }
    void SetCornersInJwUnits() { m_cornersInJwUnits = true; }

    CJwPoint& GetPoint() { return m_point; }
    CJwLine& GetBoundaryLine(int i) { return m_lines[i < 0 || i > 3 ? 0 : i]; }
    CJwArc& GetArc() { return m_arc; }
    CJwDiameter& GetCircle() { return m_circle; }
    CJwEllipse& GetEllipse() { return m_ellipse; }

private:
    int ClassifyPolygon();
    int ClassifyArcBased();
    // A solid that cannot be classified: 211 said, the solid marked refused; kind 0.
    int Refuse();

    double m_corners[8] = {};
    bool m_refused = false;
    bool m_hasHeldAxisEnd = false;
    bool m_cornersInJwUnits = false;
    GeoPoint m_heldAxisEnd{};
    DWORD m_rgbColour = kDefaultRgbColour;
    int32_t m_hostColourIndex = 4;
    double m_scale = 1.0;
    double m_secondScale = 1.0;
    CJwPoint m_point;
    CJwLine m_lines[4];
    CJwArc m_arc;
    CJwDiameter m_circle;
    CJwEllipse m_ellipse;
};
