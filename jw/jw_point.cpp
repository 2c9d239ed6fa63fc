// Reading and writing the point record.
#include "jw/jw_point.h"

#include "jw/custom_archive.h"
#include "jw/jw_archive_forms.h"

// Reads a point from a JWW or JWC record and writes it in the JWW layout. The pen style that comes
// with the common record decides whether three more fields follow, so Load and Store must make the
// same test at the same place. No point is refused for its values.
IMPLEMENT_DYNCREATE(CJwPoint, CJwCommonElem)

CJwPoint::CJwPoint() : CJwPoint(kJwCurrentVersion) {}

CJwPoint::CJwPoint(int version) : CJwCommonElem(version) {}

int CJwPoint::Load(CCustomArchive* archive, int formatFlag) {
    if (archive == nullptr || archive->IsStoring()) return 0;
    if (formatFlag == kJwFormatJww) {
        CJwCommonElem::Load(*archive);
        LONG temporary = 0;
        archive->ReadFields(m_x, m_y, temporary);
        m_temporary = temporary;
        // Skipping these 20 bytes (a LONG and two doubles) would make the next record start inside
        // this one. For another style the three members keep their earlier values.
        if (m_penStyle == kJwCodedPointStyle) {
            LONG code = 0;
            archive->ReadFields(code, m_angle, m_scale);
            m_code = code;
        }
        m_formatFlag = kJwFormatJww;
    } else {
        LoadJwc(*archive);
        m_formatFlag = kJwFormatJwc;
    }
    m_kind = kJwKindPoint;
    return 1;
}

// 12 bytes: 2 floats, layer byte, pen colour byte, a skipped WORD.
void CJwPoint::LoadJwc(CCustomArchive& archive) {
    float x = 0, y = 0;
    BYTE layerByte = 0, penColour = 0;
    WORD skipped = 0;
    // The layer byte comes before the pen colour here, the reverse of the line's JWC record.
    archive.ReadFields(x, y, layerByte, penColour, skipped);
    m_x = x;
    m_y = y;
    m_penColour = penColour;
    SetJwcLayerByte(layerByte);
}

int CJwPoint::Store(CFile* file) {
    if (file == nullptr) return 0;
    CJwCommonElem::Store(*file);
    JwWriteDouble(*file, m_x);
    JwWriteDouble(*file, m_y);
    JwWriteLong(*file, m_temporary);
    // The reader expects these three for a coded point; without them the section falls apart.
    if (m_penStyle == kJwCodedPointStyle) {
        JwWriteLong(*file, m_code);
        JwWriteDouble(*file, m_angle);
        JwWriteDouble(*file, m_scale);
    }
    return 1;
}
