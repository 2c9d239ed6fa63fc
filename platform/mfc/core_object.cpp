// CObject's runtime queries and the registry of runtime classes. Classes register themselves at
// static-initialisation time (AFX_CLASSINIT) and leave it when their module is unloaded.
#include <afx.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

std::vector<const CRuntimeClass*>& ClassRegistry() {
    static std::vector<const CRuntimeClass*> classes;
    return classes;
}

}  // namespace

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};
static const AFX_CLASSINIT _afx_init_CObject(&CObject::classCObject);

AFX_CLASSINIT::AFX_CLASSINIT(const CRuntimeClass* pNewClass) : m_pClass(pNewClass) {
    ClassRegistry().push_back(pNewClass);
}

AFX_CLASSINIT::~AFX_CLASSINIT() {
    auto& classes = ClassRegistry();
    auto found = std::find(classes.begin(), classes.end(), m_pClass);
    if (found != classes.end()) classes.erase(found);
}

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == pBaseClass) return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName) {
    if (!lpszClassName) return nullptr;
    // The most recently registered class of a name wins, as a module loaded later overrides.
    const auto& classes = ClassRegistry();
    for (auto it = classes.rbegin(); it != classes.rend(); ++it)
        if (std::strcmp((*it)->m_lpszClassName, lpszClassName) == 0) return const_cast<CRuntimeClass*>(*it);
    return nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR lpszClassName) {
    const CRuntimeClass* pClass = FromName(lpszClassName);
    return pClass ? pClass->CreateObject() : nullptr;
}

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

void CObject::Serialize(CArchive&) {}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }
