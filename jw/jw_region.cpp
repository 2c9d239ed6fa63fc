// Reading and writing the solid record.
#include "jw/jw_region.h"

#include "jw/custom_archive.h"
#include "jw/jw_archive_forms.h"

IMPLEMENT_DYNCREATE(CJwRegion, CJwCommonElem)

CJwRegion::CJwRegion() : CJwRegion(kJwCurrentVersion) {}

CJwRegion::CJwRegion(int version)
    : CJwCommonElem(version),
      m_point(version),
      m_lines{CJwLine(version), CJwLine(version), CJwLine(version), CJwLine(version)},
      m_arc(version),
      m_circle(version),
      m_ellipse(version) {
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
    for (double& value : m_corners) *archive >> value;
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
