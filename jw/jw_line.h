// CJwLine: the line element ("Sen" record) of the Jw_cad model, read from JWW and JWC records
// and written as a JWW record.
#pragma once

#include "jw/jw_common_elem.h"

class CJwLine : public CJwCommonElem {
    DECLARE_DYNCREATE(CJwLine)
public:
    CJwLine();
    explicit CJwLine(int version);

    using CJwCommonElem::Load;
    using CJwCommonElem::Store;
    // 1, or 0 on a storing archive or for a line whose ends are equal (error 205, not reported
    // for a JWW line read quietly).
    int Load(CCustomArchive* archive, int formatFlag, int quiet = 0);
    // Common record and the 4 doubles; 0 without a file.
    int Store(CFile* file);

    int GetFormatFlag() const { return m_formatFlag; }
    double GetStartX() const { return m_startX; }
    double GetStartY() const { return m_startY; }
    double GetEndX() const { return m_endX; }
    double GetEndY() const { return m_endY; }
    void SetStart(double x, double y) {
        m_startX = x;
        m_startY = y;
    }
    void SetEnd(double x, double y) {
        m_endX = x;
        m_endY = y;
    }

private:
    void LoadJwc(CCustomArchive& archive);

    int32_t m_formatFlag = kJwFormatJww;
    double m_startX = 0;
    double m_startY = 0;
    double m_endX = 0;
    double m_endY = 0;
};
