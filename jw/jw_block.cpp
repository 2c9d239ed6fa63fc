// Reading and writing the block insert and block definition records.
#include "jw/jw_block.h"

#include <cmath>
#include <cstring>

#include "host/host_ext_attr.h"
#include "jw/custom_archive.h"
#include "jw/jw_archive_forms.h"
#include "jw/jw_run_link.h"

namespace {

// Storing and looking up both build their record from this id and name, so the two must stay the
// same for a kept name to be found again.
constexpr uint32_t kBlockNameId = 10541;
constexpr const char* kBlockName = "JwCadBlockName";

}  // namespace

IMPLEMENT_DYNCREATE(CJwBlock, CJwCommonElem)
IMPLEMENT_DYNCREATE(CJwList, CJwCommonElem)

CJwBlock::CJwBlock() : CJwBlock(kJwCurrentVersion) {}

CJwBlock::CJwBlock(int version) : CJwCommonElem(version) {}

int CJwBlock::Load(CCustomArchive* archive) {
    if (archive == nullptr || archive->IsStoring()) return 0;
    CJwCommonElem::Load(*archive);
    LONG number = 0;
    // The whole record is read before any value is judged, so a refused insert still leaves the
    // archive behind its last field; only the kind stays unset.
    archive->ReadFields(m_insertX, m_insertY, m_scaleX, m_scaleY, m_rotation, number);
    m_number = number;
    // A scale of 0 flattens the block; a place, scale or angle that is no finite number puts it
    // nowhere.
    const bool finite = std::isfinite(m_insertX) && std::isfinite(m_insertY) && std::isfinite(m_scaleX) &&
                        std::isfinite(m_scaleY) && std::isfinite(m_rotation);
    if (m_scaleX == 0 || m_scaleY == 0 || !finite) {
        JwReportError(ConversionErrorCode::BadBlock);
        return 0;
    }
    m_kind = kJwKindBlockInsert;
    return 1;
}

int CJwBlock::Store(CFile* file) {
    if (file == nullptr) return 0;
    CJwCommonElem::Store(*file);
    // The order must match the reads in Load: five doubles and a 32-bit number, 44 bytes after the
    // common record. The name and the member list are not written.
    for (double value : {m_insertX, m_insertY, m_scaleX, m_scaleY, m_rotation}) {
        JwWriteDouble(*file, value);
    }
    JwWriteLong(*file, m_number);
    return 1;
}

CJwList::CJwList() : CJwList(kJwCurrentVersion) {}

// The 10 is the list's allocation step in nodes, neither a limit nor a starting count.
CJwList::CJwList(int version) : CJwCommonElem(version), m_timeStamp(0), m_members(10) {}

int CJwList::Load(CCustomArchive* archive) {
    if (archive == nullptr || archive->IsStoring()) return 0;
    CJwCommonElem::Load(*archive);
    LONG number = 0;
    LONG reference = 0;
    archive->ReadFields(number, reference);
    m_number = number;
    m_referenceFlag = reference;
    archive->ReadTime(m_timeStamp);
    archive->ReadString(m_name);
    m_kind = kJwKindBlockDefinition;
    return 1;
}

int CJwList::Store(CFile* file) {
    if (file == nullptr) return 0;
    // This replaces the stamp that Load read, in the object as well as in the file.
    m_timeStamp = CTime::GetCurrentTime();
    CJwCommonElem::Store(*file);
    JwWriteLong(*file, m_number);
    JwWriteLong(*file, m_referenceFlag);
    JwWriteTime(*file, m_timeStamp);
    JwWriteString(*file, m_name);
    // The count goes last so that the members follow it directly; its position, which JwEndCount
    // needs, is six bytes before the point where this call ends.
    JwWriteLongCount(*file, DWORD(m_memberCount));
    return 1;
}

void JwKeepBlockName(uint64_t group, const CString& name) {
    if (group == 0 || name.IsEmpty()) return;
    HostExtAttrRecord attribute = HostMakeExtAttrRecord(kBlockNameId, kBlockName);
    attribute.length = int32_t(name.GetLength());
    // The record holds the address of the name's own buffer, so the name must stay alive and
    // unchanged through the call below. The length leaves out the terminator.
    attribute.data = reinterpret_cast<uint64_t>(static_cast<LPCSTR>(name));
    HostSetExtAttr(kHostOwnerEntity, group, &attribute);
}

CString JwKeptBlockName(uint64_t group) {
    if (group == 0) return CString();
    const HostExtAttrRecord wanted = HostMakeExtAttrRecord(kBlockNameId, kBlockName);
    const HostExtAttrResult found = HostGetExtAttr(kHostOwnerEntity, group, &wanted);
    if (found.count <= 0 || found.stored == 0) return CString();
    HostExtAttrRecord stored;
    // The host answers with an address held in an integer; copying the record out avoids relying
    // on its alignment.
    std::memcpy(&stored, reinterpret_cast<const void*>(found.stored), sizeof stored);
    if (stored.length <= 0 || stored.data == 0) return CString();
    // The stored length bounds the copy, so the data needs no terminator.
    return CString(reinterpret_cast<const char*>(stored.data), int(stored.length));
}
