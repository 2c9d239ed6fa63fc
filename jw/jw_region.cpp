// Reading and writing the solid record, and what the import makes of a solid before it is
// built: its host colour, its kind and the sub-elements the kind is drawn from.
#include "jw/jw_region.h"

#include <cmath>
#include <iterator>

#include "conversion/pen_conversion_table.h"
#include "geometry/geo_vector.h"
#include "host/host_drawings.h"
#include "host/host_record_limits.h"
#include "host/host_style_tables.h"
#include "jw/custom_archive.h"
#include "jw/jw_archive_forms.h"
#include "jw/jw_run_link.h"

// Reads and writes a solid as eight doubles whose meaning depends on the pen style, and derives
// simpler elements from them. Up to style 100 they are four corners, which ClassifyPolygon joins
// with lines; above it they are arc parameters, from which ClassifyArcBased builds an arc and its
// circle or ellipse form. Classify picks the path. ResolveHostColour is a separate step, but it
// can replace m_rgbColour, which CopyAttributesTo looks up and Store writes for an RGB solid.
IMPLEMENT_DYNCREATE(CJwRegion, CJwCommonElem)

CJwRegion::CJwRegion() : CJwRegion(kJwCurrentVersion) {}

CJwRegion::CJwRegion(int version)
    : CJwCommonElem(version),
      m_point(version),
      m_lines{CJwLine(version), CJwLine(version), CJwLine(version), CJwLine(version)},
      m_arc(version),
      m_circle(version),
      m_ellipse(version) {
    // The point and the lines are filled through setters and do not pass through their own Load,
    // which would otherwise set the kind.
    m_point.SetKind(kJwKindPoint);
    for (CJwLine& line : m_lines) line.SetKind(kJwKindLine);
}

void CJwRegion::SetCorner(int i, double x, double y) {
    if (i < 0 || i > 3) return;
    m_corners[2 * i] = x;
    m_corners[2 * i + 1] = y;
}

int CJwRegion::Load(CCustomArchive* archive) {
    if (archive == nullptr || archive->IsStoring()) return 0;
    CJwCommonElem::Load(*archive);
    archive->ReadFieldArray(m_corners, std::size(m_corners));
    // The pen colour has to be known from the common record before this test. Store makes the same
    // test, so the optional DWORD is written exactly when it would be read.
    if (m_penColour == kJwRgbSolidColour) {
        DWORD colour = 0;
        *archive >> colour;
        m_rgbColour = colour;
    }
    m_kind = kJwKindSolid;
    return 1;
}

int CJwRegion::Store(CFile* file) {
    if (file == nullptr) return 0;
    CJwCommonElem::Store(*file);
    for (double value : m_corners) JwWriteDouble(*file, value);
    if (m_penColour == kJwRgbSolidColour) JwWriteDword(*file, m_rgbColour);
    return 1;
}

namespace {

constexpr int kHostColourBase = 1000;
constexpr int kFallbackHostColour = 4;
constexpr BYTE kPenStyleCorner = 101, kPenStyleFigure = 111;

}  // namespace

int CJwRegion::ResolveHostColour(PenConversionTable* pens) {
    if (pens == nullptr) return 0;
    const uint64_t drawing = HostGetCurrentDrawing();
    if (drawing == 0) return 0;
    int index = 0;
    if (m_penColour == kJwRgbSolidColour) {
        int16_t found = 0;
        // A value with a high byte is no colour a drawing's table holds (korvan's store would not
        // load it): said, and the solid takes the fallback colour as when the table is full.
        const bool held = host_record::HeldColourValue(m_rgbColour);
        if (!held) JwReportError(ConversionErrorCode::BadColor);
        // The order of the operands matters: a value that is not held reaches neither host call,
        // and a colour is added only after the lookup has failed. HostFindColor signals a miss
        // with 0, while HostAddColor signals success with 0.
        if (!held || (HostFindColor(drawing, int32_t(m_rgbColour), &found) == 0 &&
                      HostAddColor(drawing, int32_t(m_rgbColour), &found) != 0)) {
            m_rgbColour = kDefaultRgbColour;
            index = kFallbackHostColour;
        } else {
            index = found;
        }
    } else {
        index = pens->GetHostColor(m_penColour);
        uint32_t colour = 0;
        uint8_t inUse = 0;
        // An entry that cannot be read leaves m_rgbColour and m_hostColourIndex as they were. One
        // that is read but not in use still succeeds, with the fallback index 4 and the default
        // colour.
        if (HostGetColorEntry(drawing, uint16_t(index), 0, &colour, &inUse) == 0) return 0;
        if (inUse != 0) {
            m_rgbColour = colour;
        } else {
            m_rgbColour = kDefaultRgbColour;
            index = kFallbackHostColour;
        }
    }
    m_hostColourIndex = index;
    return 1;
}

void CJwRegion::CopyAttributesTo(CJwCommonElem& element) const {
    element.SetPenStyle(m_penStyle).SetPenWidth(m_penWidth).SetLayer(m_layer).SetLayerGroup(m_layerGroup);
    if (m_penColour != kJwRgbSolidColour) {
        element.SetPenColour(m_penColour);
        return;
    }
    const uint64_t drawing = HostGetCurrentDrawing();
    // By now the style, width and layers are already copied; only the element's pen colour stays
    // as it was.
    if (drawing == 0) return;
    int16_t index = 0;
    // This only looks the colour up and adds nothing, so ResolveHostColour has to run first if a
    // new colour is to be found. Index 7 then gives pen colour 1007.
    const bool found = HostFindColor(drawing, int32_t(m_rgbColour), &index) != 0;
    element.SetPenColour(WORD(kHostColourBase + (found ? index : kFallbackHostColour)));
}

void CJwRegion::BuildPoint() {
    CopyAttributesTo(m_point);
    // The copy above brought the solid's own style and width, so these values must be set after
    // it.
    m_point.SetPenStyle(1).SetPenWidth(0);
    m_point.SetPosition(m_corners[0], m_corners[1]);
    m_point.SetTemporary(1);
    m_point.SetSolidPointMark(1);
}

int CJwRegion::BuildArc() {
    CopyAttributesTo(m_arc);
    m_arc.SetPenStyle(1).SetPenWidth(0);
    // The first seven doubles are used up here; the eighth, m_corners[7], is left for
    // ClassifyArcBased.
    m_arc.SetCentre(m_corners[0], m_corners[1]);
    m_arc.SetRadius(m_corners[2]);
    m_arc.SetFlatness(m_corners[3]);
    m_arc.SetTilt(m_corners[4]);
    m_arc.SetStartAngle(m_corners[5]);
    m_arc.SetArcAngle(m_corners[6]);
    // Only the form that fits is rebuilt. The other keeps its earlier contents, so a reader must
    // ask the arc which one applies.
    return m_arc.IsCircular() ? m_circle.FromArc(&m_arc, kJwFormatJww) : m_ellipse.FromArc(&m_arc, kJwFormatJww);
}

int CJwRegion::Classify() {
    m_refused = false;
    return IsArcBased() ? ClassifyArcBased() : ClassifyPolygon();
}

bool CJwRegion::MakesPolygonRegion(const GeoPoint (&p)[4]) {
    // These are the tests ClassifyPolygon makes before it accepts a region, and the two must
    // change together. The fourth corner plays no part.
    return !GeoPointsEqual(p[0], p[1]) && !GeoPointsEqual(p[1], p[2]);
}

int CJwRegion::Refuse() {
    JwReportError(ConversionErrorCode::BadSolid);
    m_refused = true;
    return kJwSolidNone;
}

int CJwRegion::ClassifyPolygon() {
    BuildPoint();
    const GeoPoint p[4] = {{m_corners[0], m_corners[1]},
                           {m_corners[2], m_corners[3]},
                           {m_corners[4], m_corners[5]},
                           {m_corners[6], m_corners[7]}};
    auto edge = [this](int i, GeoPoint from, GeoPoint to) {
        CopyAttributesTo(m_lines[i]);
        m_lines[i].SetStart(from.x, from.y);
        m_lines[i].SetEnd(to.x, to.y);
    };
    if (GeoPointsEqual(p[0], p[1])) return Refuse();
    edge(0, p[0], p[1]);
    // Edge 0 is already set, so it can serve as the line. Corners (0, 0), (5, 0), (5, 0), (5, 0)
    // give a line; with (9, 9) as the fourth the solid is refused.
    if (GeoPointsEqual(p[1], p[2])) return GeoPointsEqual(p[3], p[1]) ? kJwSolidLine : Refuse();
    edge(1, p[1], p[2]);
    // With (0, 0), (4, 0), (4, 3), (4, 3) edge 2 closes from (4, 3) back to (0, 0), and m_lines[3]
    // keeps its earlier ends.
    if (GeoPointsEqual(p[2], p[3])) {
        edge(2, p[2], p[0]);
        return kJwSolidTriangle;
    }
    edge(2, p[2], p[3]);
    edge(3, p[3], p[0]);
    return kJwSolidQuadrilateral;
}

// The pen style says which family; the fourth corner's y, truncated, which member of it. A pen
// style or a value that names no kind (3, 1e98, one that is not finite) is a solid that cannot be
// classified: said (211), never left out without a word.
int CJwRegion::ClassifyArcBased() {
    // The failed form has been reported already, so the solid is marked here directly; Refuse
    // would add a second report.
    if (!BuildArc()) {
        m_refused = true;
        return kJwSolidNone;
    }
    BuildPoint();
    const double y4 = m_corners[7];
    // The result stays a double because converting 1e98 or a non-finite value to int is undefined,
    // whereas here it simply equals none of the cases. Truncation goes toward zero: 0.7 and -0.7
    // both give 0, a sector under style 101, and 100.9 gives 100, a disc.
    const double k = std::trunc(y4);
    switch (m_penStyle) {
        case kPenStyleCorner:
            if (k == 0) return kJwSolidSector;
            if (k == 5) return kJwSolidSegment;
            if (k == 100) return kJwSolidDisc;
            if (k == -1) return kJwSolidTangentCorner;
            return Refuse();
        case kPenStyleRing:
            // For both ring styles the untruncated value is a scale and not a selector, so no
            // value is refused here.
            m_secondScale = y4;
            return kJwSolidRing;
        case kPenStyleOffsetRing:
            m_secondScale = y4;
            return kJwSolidOffsetRing;
        case kPenStyleFigure:
            if (k == 0) return kJwSolidFigure;
            if (k == 100) return kJwSolidFigureB;
            return Refuse();
        default:
            return Refuse();
    }
}
