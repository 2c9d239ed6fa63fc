// CJwRegion: the solid element ("Solid" record): four corners (arc parameters for pen styles
// above 100), an RGB colour when the pen colour is 10, and the sub-elements the import builds
// from it (a point, four boundary lines, an arc and its circle and ellipse forms).
#pragma once

#include "jw/jw_arc.h"
#include "jw/jw_common_elem.h"
#include "jw/jw_line.h"
#include "jw/jw_point.h"

// The pen colour of a solid whose RGB colour follows its corners.
inline constexpr WORD kJwRgbSolidColour = 10;

class CJwRegion : public CJwCommonElem {
    DECLARE_DYNCREATE(CJwRegion)
public:
    static constexpr DWORD kDefaultRgbColour = 0x00FF00;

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

    CJwPoint& GetPoint() { return m_point; }
    CJwLine& GetBoundaryLine(int i) { return m_lines[i < 0 || i > 3 ? 0 : i]; }
    CJwArc& GetArc() { return m_arc; }
    CJwDiameter& GetCircle() { return m_circle; }
    CJwEllipse& GetEllipse() { return m_ellipse; }

private:
    double m_corners[8] = {};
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
