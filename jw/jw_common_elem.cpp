// The common attributes of Jw_cad elements and their common record.
#include "jw/jw_common_elem.h"

#include "jw/custom_archive.h"
#include "jw/jw_archive_forms.h"

// Holds the attributes that elements share and moves them to and from their common record. The
// version given at construction decides which layout Load expects, so it must be set before
// loading.
IMPLEMENT_DYNCREATE(CJwCommonElem, CObject)

CJwCommonElem::CJwCommonElem() { Init(kJwCurrentVersion); }

CJwCommonElem::CJwCommonElem(int version) { Init(version); }

void CJwCommonElem::Init(int version) {
    m_version = version;
    m_kind = 0;
    m_group = 0;
    m_penStyle = 1;
    m_penColour = 1;
    m_penWidth = 0;
    m_layer = 0;
    m_layerGroup = 0;
    m_flags = 0;
}

// Writes the pen width whatever m_version holds; the field order must match the longer layout in
// Load.
void CJwCommonElem::Store(CFile& file) {
    JwWriteLong(file, m_group);
    JwWriteByte(file, m_penStyle);
    JwWriteWord(file, m_penColour);
    JwWriteWord(file, m_penWidth);
    JwWriteWord(file, m_layer);
    JwWriteWord(file, m_layerGroup);
    JwWriteWord(file, m_flags);
}

void CJwCommonElem::Load(CCustomArchive& archive) {
    if (archive.IsStoring()) return;
    static_assert(sizeof m_group == sizeof(LONG));
    if (m_version >= kJwVersionPenWidth) {
        archive.ReadFields(m_group, m_penStyle, m_penColour, m_penWidth, m_layer, m_layerGroup, m_flags);
    } else {
        // Older records have no pen width, so m_penWidth keeps its earlier value, 0 after Init.
        archive.ReadFields(m_group, m_penStyle, m_penColour, m_layer, m_layerGroup, m_flags);
    }
}

// The high four bits are the layer group, the low four the layer: 0x3A gives group 3, layer 10.
void CJwCommonElem::SetJwcLayerByte(BYTE layerByte) {
    m_layerGroup = WORD(layerByte >> 4);
    m_layer = WORD(layerByte & 0x0F);
}

// Leaves m_kind and m_flags as they are in this element.
void CJwCommonElem::CopyAttributesFrom(const CJwCommonElem& other) {
    m_version = other.m_version;
    m_group = other.m_group;
    m_penStyle = other.m_penStyle;
    m_penColour = other.m_penColour;
    m_penWidth = other.m_penWidth;
    m_layer = other.m_layer;
    m_layerGroup = other.m_layerGroup;
}
