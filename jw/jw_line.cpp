// Reading and writing the line record.
#include "jw/jw_line.h"

#include "jw/custom_archive.h"
#include "jw/jw_archive_forms.h"
#include "jw/jw_run_link.h"

// Fills a line from either record form and writes it back in the JWW form alone. Load takes the
// common record and four doubles for JWW or hands the whole record to LoadJwc, and both paths then
// meet at one check for coinciding ends.
IMPLEMENT_DYNCREATE(CJwLine, CJwCommonElem)

CJwLine::CJwLine() : CJwLine(kJwCurrentVersion) {}

CJwLine::CJwLine(int version) : CJwCommonElem(version) {}

int CJwLine::Load(CCustomArchive* archive, int formatFlag, int quiet) {
    if (archive == nullptr || archive->IsStoring()) return 0;
    if (formatFlag == kJwFormatJww) {
        CJwCommonElem::Load(*archive);
        archive->ReadFields(m_startX, m_startY, m_endX, m_endY);
    } else {
        LoadJwc(*archive);
    }
    m_formatFlag = formatFlag == kJwFormatJww ? kJwFormatJww : kJwFormatJwc;
    m_kind = kJwKindLine;
    // The check comes after the whole record has been consumed, so a rejected line still leaves
    // the archive at the next record. The comparison is exact: (0, 0) to (0, 0.001) is kept.
    if (m_startX == m_endX && m_startY == m_endY) {
        if (!(quiet && m_formatFlag == kJwFormatJww)) JwReportError(ConversionErrorCode::BadLine);
        return 0;
    }
    return 1;
}

// 22 bytes: 4 floats, pen style, pen colour, layer byte, a skipped BYTE and WORD.
void CJwLine::LoadJwc(CCustomArchive& archive) {
    // The locals give ReadFields the widths of the record, since the coordinate members are
    // doubles and would take 8 bytes each instead of 4.
    float sx = 0, sy = 0, ex = 0, ey = 0;
    BYTE penColour = 0, layerByte = 0, skippedByte = 0;
    WORD skippedWord = 0;
    archive.ReadFields(sx, sy, ex, ey, m_penStyle, penColour, layerByte);
    archive.ReadFields(skippedByte, skippedWord);
    m_startX = sx;
    m_startY = sy;
    m_endX = ex;
    m_endY = ey;
    m_penColour = penColour;
    SetJwcLayerByte(layerByte);
}

int CJwLine::Store(CFile* file) {
    if (file == nullptr) return 0;
    CJwCommonElem::Store(*file);
    JwWriteDouble(*file, m_startX);
    JwWriteDouble(*file, m_startY);
    JwWriteDouble(*file, m_endX);
    JwWriteDouble(*file, m_endY);
    return 1;
}
