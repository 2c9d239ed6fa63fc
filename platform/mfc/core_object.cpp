// CObject's runtime queries and the registry of runtime classes. Classes register themselves at
// static-initialisation time (AFX_CLASSINIT) and leave it when their module is unloaded.
#include <afx.h>

#include <cstring>

namespace {

// The newest registration; the others follow through m_pOlder. Constant-initialised, so that it
// is there for every registration, whichever module's initialisers run first.
constinit const AFX_CLASSINIT* g_newestClass = nullptr;

}  // namespace

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};
static const AFX_CLASSINIT _afx_init_CObject(&CObject::classCObject);

AFX_CLASSINIT::AFX_CLASSINIT(const CRuntimeClass* pNewClass) noexcept
    : m_pClass(pNewClass), m_pOlder(g_newestClass), m_pNewer(nullptr) {
    if (m_pOlder != nullptr) m_pOlder->m_pNewer = this;
    g_newestClass = this;
}

AFX_CLASSINIT::~AFX_CLASSINIT() {
    if (m_pOlder != nullptr) m_pOlder->m_pNewer = m_pNewer;
    if (m_pNewer != nullptr) {
        m_pNewer->m_pOlder = m_pOlder;
    } else {
        g_newestClass = m_pOlder;
    }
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
    for (const AFX_CLASSINIT* it = g_newestClass; it != nullptr; it = it->m_pOlder)
        if (std::strcmp(it->m_pClass->m_lpszClassName, lpszClassName) == 0)
            return const_cast<CRuntimeClass*>(it->m_pClass);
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
