// Reading the dimension record with its sub-records, and writing its own pieces.
#include "jw/jw_parallel_dim.h"

#include "jw/custom_archive.h"
#include "jw/jw_archive_forms.h"

// Reads a dimension as a common record followed by nested records, noting for each nested record
// whether it was kept. Load fills m_partFlags in record order, and GivePartsTheLayer and
// CountParts then work from those flags, so they must run after the parts are read. Store writes
// only the dimension's own two pieces, one for each call.
IMPLEMENT_DYNCREATE(CJwParallelDim, CJwCommonElem)

CJwParallelDim::CJwParallelDim() : CJwParallelDim(kJwCurrentVersion) {}

CJwParallelDim::CJwParallelDim(int version)
    : CJwCommonElem(version),
      m_line(version),
      m_text(version),
      m_auxLine1(version),
      m_auxLine2(version),
      m_points{CJwPoint(version), CJwPoint(version), CJwPoint(version), CJwPoint(version)} {}

int CJwParallelDim::Load(CCustomArchive* archive) {
    if (archive == nullptr || archive->IsStoring()) return 0;
    CJwCommonElem::Load(*archive);
    constexpr int quiet = 1;
    // A line or text that returns 0 here has still been read to its end, so the next part starts
    // in the right place.
    m_partFlags[0] = m_line.Load(archive, kJwFormatJww, quiet);
    m_partFlags[1] = m_text.Load(archive, quiet);
    // An earlier record ends after the text, so reading on would consume bytes of whatever follows
    // it.
    const bool hasAuxiliaryParts = m_version >= kJwVersionDimensionParts;
    if (hasAuxiliaryParts) {
        WORD flag = 0;
        *archive >> flag;
        m_auxiliaryFlag = flag;
        m_partFlags[2] = m_auxLine1.Load(archive, kJwFormatJww, quiet);
        m_partFlags[3] = m_auxLine2.Load(archive, kJwFormatJww, quiet);
        for (int i = 0; i < 4; ++i) {
            m_partFlags[4 + i] = m_points[i].Load(archive, kJwFormatJww);
        }
    }
    GivePartsTheLayer();
    m_kind = kJwKindDimension;
    return CountParts(hasAuxiliaryParts ? kPartCount : 2);
}

void CJwParallelDim::GivePartsTheLayer() {
    // The order must match the indexes Load uses in m_partFlags, or a part would be judged by
    // another's flag.
    CJwCommonElem* parts[kPartCount] = {&m_line,      &m_text,      &m_auxLine1,  &m_auxLine2,
                                        &m_points[0], &m_points[1], &m_points[2], &m_points[3]};
    for (int i = 0; i < kPartCount; ++i) {
        if (m_partFlags[i]) parts[i]->SetLayerGroup(m_layerGroup).SetLayer(m_layer);
    }
}

int CJwParallelDim::CountParts(int n) const {
    // The second bound keeps a larger n inside the array; n = 0 gives 0.
    for (int i = 0; i < n && i < kPartCount; ++i) {
        if (m_partFlags[i] != 0) return 1;
    }
    return 0;
}

int CJwParallelDim::Store(CFile* file, int part) {
    if (file == nullptr) return 0;
    if (part == kStoreCommonRecord) {
        CJwCommonElem::Store(*file);
        return 1;
    }
    if (part == kStoreAuxiliaryFlag) {
        JwWriteWord(*file, WORD(m_auxiliaryFlag));
        return 1;
    }
    return 0;
}
