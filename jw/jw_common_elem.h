// CJwCommonElem: the attributes every Jw_cad element carries (group, pen, layer, flags) and the
// common record that begins every element record of a JWW file. Every element class derives
// from it; each reads and writes its own record with its own Load and Store, which call these.
#pragma once

#include <afx.h>

#include <cstdint>

#include "jw/jw_archive_forms.h"
#include "jw/jw_class_tags.h"

class CCustomArchive;

// The first version whose common record carries the pen width.
inline constexpr int kJwVersionPenWidth = 351;
// The first version whose dimension records carry auxiliary lines and points.
inline constexpr int kJwVersionDimensionParts = 420;

class CJwCommonElem : public CObject {
    DECLARE_DYNCREATE(CJwCommonElem)
public:
    CJwCommonElem();
    explicit CJwCommonElem(int version);
    ~CJwCommonElem() override = default;

    // Every field back to its default, with this version.
    void Init(int version);

    // The common record: 15 bytes, the pen width always included.
    virtual void Store(CFile& file);
    // The common record; 13 bytes without the pen width for versions below 351. Nothing happens
    // on a storing archive.
    virtual void Load(CCustomArchive& archive);

    int GetKind() const { return m_kind; }
    CJwCommonElem& SetKind(int kind) {
        m_kind = kind;
        return *this;
    }
    int GetVersion() const { return m_version; }
    CJwCommonElem& SetVersion(int version) {
        m_version = version;
        return *this;
    }
    int GetGroup() const { return m_group; }
    CJwCommonElem& SetGroup(int group) {
        m_group = group;
        return *this;
    }
    BYTE GetPenStyle() const { return m_penStyle; }
    CJwCommonElem& SetPenStyle(BYTE style) {
        m_penStyle = style;
        return *this;
    }
    WORD GetPenColour() const { return m_penColour; }
    CJwCommonElem& SetPenColour(WORD colour) {
        m_penColour = colour;
        return *this;
    }
    WORD GetPenWidth() const { return m_penWidth; }
    CJwCommonElem& SetPenWidth(WORD width) {
        m_penWidth = width;
        return *this;
    }
    WORD GetLayer() const { return m_layer; }
    CJwCommonElem& SetLayer(WORD layer) {
        m_layer = layer;
        return *this;
    }
    WORD GetLayerGroup() const { return m_layerGroup; }
    CJwCommonElem& SetLayerGroup(WORD group) {
        m_layerGroup = group;
        return *this;
    }
    WORD GetFlags() const { return m_flags; }
    CJwCommonElem& SetFlags(WORD flags) {
        m_flags = flags;
        return *this;
    }
    bool IsFlagBit6Set() const { return (m_flags & 0x40) != 0; }

    // Copies version, group, pen and layer attributes (not kind and flags) from another element.
    void CopyAttributesFrom(const CJwCommonElem& other);

protected:
    // The JWC attribute byte: high four bits the layer group, low four bits the layer.
    void SetJwcLayerByte(BYTE layerByte);

    int32_t m_version = kJwCurrentVersion;
    int32_t m_kind = 0;
    int32_t m_group = 0;
    BYTE m_penStyle = 1;
    WORD m_penColour = 1;
    WORD m_penWidth = 0;
    WORD m_layer = 0;
    WORD m_layerGroup = 0;
    WORD m_flags = 0;
};

// The format flag of the geometry classes: which record form the geometry came from or goes to.
inline constexpr int kJwFormatJwc = 0;
inline constexpr int kJwFormatJww = 1;
