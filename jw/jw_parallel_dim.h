// CJwParallelDim: the dimension element ("Sunpou" record), made of a whole line record, a whole
// text record and, from version 420 on, the auxiliary-parts flag, two auxiliary lines and four
// points. The export writes the record in sections around the sub-records (Store with a number).
#pragma once

#include "jw/jw_common_elem.h"
#include "jw/jw_line.h"
#include "jw/jw_point.h"
#include "jw/jw_string.h"

class CJwParallelDim : public CJwCommonElem {
    DECLARE_DYNCREATE(CJwParallelDim)
public:
    static constexpr int kPartCount = 8;
    // What Store writes for a number.
    static constexpr int kStoreCommonRecord = 1;
    static constexpr int kStoreAuxiliaryFlag = 2;

    CJwParallelDim();
    explicit CJwParallelDim(int version);

    using CJwCommonElem::Load;
    using CJwCommonElem::Store;
    // 1 when at least one part was kept, else 0; 0 on a storing archive.
    int Load(CCustomArchive* archive);
    // kStoreCommonRecord writes the dimension's common record, kStoreAuxiliaryFlag the
    // auxiliary-parts flag as a WORD; 1, or 0 for any other number or without a file.
    int Store(CFile* file, int part);
    // 1 unless every one of the first n part flags is 0.
    int CountParts(int n) const;

    CJwLine& GetLine() { return m_line; }
    CJwString& GetText() { return m_text; }
    CJwLine& GetAuxLine(int i) { return i == 0 ? m_auxLine1 : m_auxLine2; }
    CJwPoint& GetPoint(int i) { return m_points[i < 0 || i > 3 ? 0 : i]; }
    int GetAuxiliaryFlag() const { return m_auxiliaryFlag; }
    void SetAuxiliaryFlag(int flag) { m_auxiliaryFlag = flag; }
    // Part flags: [0] line, [1] text, [2] and [3] auxiliary lines, [4] to [7] points; 0 outside.
    int GetPartFlag(int i) const { return i >= 0 && i < kPartCount ? m_partFlags[i] : 0; }

private:
    void GivePartsTheLayer();

    CJwLine m_line;
    CJwString m_text;
    int32_t m_auxiliaryFlag = 0;
    CJwLine m_auxLine1;
    CJwLine m_auxLine2;
    CJwPoint m_points[4];
    int32_t m_partFlags[kPartCount] = {};
};
