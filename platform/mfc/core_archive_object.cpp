// The archive's object protocol. Before each object comes a WORD tag: 0 for a null pointer;
// 0xFFFF for a class met for the first time (WORD schema, WORD name length, the name); 0x8000|n
// for the class of map index n; n (below 0x7FFF) for the object of map index n; 0x7FFF and a
// DWORD for an index from 0x7FFF up (0x80000000 set for a class). Classes and objects share
// one map whose indexes count from 1 in the order they are first met.
#include <afx.h>

#include <string>

namespace {

const WORD wNullTag = 0;
const WORD wNewClassTag = 0xFFFF;
const WORD wClassTag = 0x8000;
const WORD wBigObjectTag = 0x7FFF;
const DWORD dwBigClassTag = 0x80000000;
const UINT kNotSerializable = 0xFFFF;

bool SchemaAccepted(const CRuntimeClass* pClass, UINT stored) {
    return (pClass->m_wSchema & VERSIONABLE_SCHEMA) || (pClass->m_wSchema & 0xFFFF) == stored;
}

}  // namespace

CArchive& CArchive::operator<<(const CObject* pOb) {
    WriteObject(pOb);
    return *this;
}

CArchive& CArchive::operator>>(CObject*& pOb) {
    pOb = ReadObject(nullptr);
    return *this;
}

void CArchive::WriteTag(DWORD index, bool isClass) {
    if (index < wBigObjectTag) {
        *this << static_cast<WORD>(isClass ? (wClassTag | index) : index);
    } else {
        *this << wBigObjectTag << static_cast<DWORD>(isClass ? (dwBigClassTag | index) : index);
    }
}

DWORD CArchive::MapIndexForStore(const void* pointer) {
    auto found = m_storeMap.find(pointer);
    return found == m_storeMap.end() ? 0 : found->second;
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef) {
    CheckStoring();
    if (!pClassRef || pClassRef->m_wSchema == kNotSerializable) Throw(CArchiveException::badClass);
    if (DWORD index = MapIndexForStore(pClassRef)) {
        WriteTag(index, true);
        return;
    }
    WORD nameLength = static_cast<WORD>(std::char_traits<char>::length(pClassRef->m_lpszClassName));
    *this << wNewClassTag << static_cast<WORD>(pClassRef->m_wSchema & 0xFFFF) << nameLength;
    Write(pClassRef->m_lpszClassName, nameLength);
    m_storeMap[pClassRef] = m_nMapCount++;
}

void CArchive::WriteObject(const CObject* pOb) {
    CheckStoring();
    if (!pOb) {
        *this << wNullTag;
        return;
    }
    if (DWORD index = MapIndexForStore(pOb)) {
        WriteTag(index, false);
        return;
    }
    WriteClass(pOb->GetRuntimeClass());
    m_storeMap[pOb] = m_nMapCount++;
    const_cast<CObject*>(pOb)->Serialize(*this);
}

CRuntimeClass* CArchive::LoadNewClass(UINT* pSchema) {
    WORD schema, nameLength;
    *this >> schema >> nameLength;
    std::string name(nameLength, '\0');
    ReadExact(name.data(), nameLength);
    CRuntimeClass* pClass = name.find('\0') == std::string::npos ? CRuntimeClass::FromName(name.c_str()) : nullptr;
    if (!pClass || pClass->m_wSchema == kNotSerializable) Throw(CArchiveException::badClass);
    if (!SchemaAccepted(pClass, schema)) Throw(CArchiveException::badSchema);
    m_loadMap.push_back({true, pClass, schema});
    *pSchema = schema;
    return pClass;
}

CRuntimeClass* CArchive::LookUpClass(DWORD nClassIndex, UINT* pSchema) {
    if (nClassIndex == 0 || nClassIndex >= m_loadMap.size() || !m_loadMap[nClassIndex].isClass)
        Throw(CArchiveException::badIndex);
    *pSchema = m_loadMap[nClassIndex].schema;
    return static_cast<CRuntimeClass*>(const_cast<void*>(m_loadMap[nClassIndex].pointer));
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag) {
    CheckLoading();
    WORD wTag;
    DWORD obTag;
    *this >> wTag;
    if (wTag == wBigObjectTag)
        *this >> obTag;
    else
        obTag = (static_cast<DWORD>(wTag & wClassTag) << 16) | (wTag & ~wClassTag);
    if (!(obTag & dwBigClassTag)) {
        if (!pObTag) Throw(CArchiveException::badIndex);  // an object where a class was expected
        *pObTag = obTag;
        return nullptr;
    }
    UINT schema;
    CRuntimeClass* pClass = wTag == wNewClassTag ? LoadNewClass(&schema) : LookUpClass(obTag & ~dwBigClassTag, &schema);
    if (pClassRefRequested && !pClass->IsDerivedFrom(pClassRefRequested)) Throw(CArchiveException::badClass);
    if (pSchema) *pSchema = schema;
    return pClass;
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef) {
    if (IsStoring())
        WriteClass(pClassRef);
    else
        ReadClass(pClassRef, &m_nObjectSchema);
}

UINT CArchive::GetObjectSchema() {
    UINT schema = m_nObjectSchema;
    m_nObjectSchema = static_cast<UINT>(-1);
    return schema;
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested) {
    UINT schema = 0;
    DWORD obTag = 0;
    CRuntimeClass* pClass = ReadClass(pClassRefRequested, &schema, &obTag);
    if (!pClass) {
        if (obTag == 0) return nullptr;
        if (obTag >= m_loadMap.size() || m_loadMap[obTag].isClass || !m_loadMap[obTag].pointer)
            Throw(CArchiveException::badIndex);
        CObject* pOb = static_cast<CObject*>(const_cast<void*>(m_loadMap[obTag].pointer));
        if (pClassRefRequested && !pOb->IsKindOf(pClassRefRequested)) Throw(CArchiveException::badClass);
        return pOb;
    }
    CObject* pOb = pClass->CreateObject();
    if (!pOb) Throw(CArchiveException::badClass);
    size_t entry = m_loadMap.size();
    m_loadMap.push_back({false, pOb, 0});
    m_nObjectSchema = schema;
    try {
        pOb->Serialize(*this);
    } catch (...) {
        // The half-read object is ours to delete; its map entry can no longer be referred to.
        m_loadMap[entry].pointer = nullptr;
        m_nObjectSchema = static_cast<UINT>(-1);
        delete pOb;
        throw;
    }
    m_nObjectSchema = static_cast<UINT>(-1);
    return pOb;
}
