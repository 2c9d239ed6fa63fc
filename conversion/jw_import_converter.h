// JwImportConverter: turns one Jw_cad element, already read from a file, into one host entity of
// the current host drawing. The kind picks the host type; the layer goes through the import
// rules' layer map, colour, line type and width through the file's pen conversion table; every
// coordinate and length is multiplied by the scale of JW layer group 0. Degenerate shapes are
// refused with their error code (205 to 210) and build nothing. The element section and the
// image section of a file each own one.
#pragma once

#include <cstdint>

#include "host/host_entity_record.h"

class CJwCommonElem;
class CJwLayer;
class CJwRegion;
class PenConversionTable;

class JwImportConverter {
public:
    JwImportConverter();

    // Binding, before the first element of a file; a null pointer leaves the one bound before.
    void SetLayer(CJwLayer* layers);
    void SetPenTable(PenConversionTable* pens);
    CJwLayer* GetLayerTable() const { return m_layerTable; }
    PenConversionTable* GetPenTable() const { return m_penTable; }

    // The host entity of a line, point, arc, circle, ellipse, elliptic arc or text, or 0: for a
    // null element, no binding, a kind outside these, an auxiliary element that the sub-line rule
    // of its format leaves out, a refused shape (reported) or a host refusal. The block-member
    // flag (1 for the members of a block definition) skips the size tests, which the block
    // building runs after the insert's transform.
    uint64_t CreateHostEntity(CJwCommonElem* element, int blockMemberFlag);
    // Solids are not converted yet: 0, counted in GetSolidsNotConverted, nothing reported.
    uint64_t CreateHostSolid(CJwRegion* solid, int blockMemberFlag);
    // Puts a new entity from the record in the place of an old one, which is erased and deleted
    // (its group too when it was the group's only member); the new entity joins no group.
    uint64_t ReplaceHostEntity(uint64_t oldEntity, void* record);

    // Host entity type of a JW element kind: 1 line, 2 point, 3 arc, 4 text, 9 circle, 10 ellipse,
    // 11 elliptic arc; 0 for any other.
    static uint16_t MapKind(int jwKind);

    // What the run accounts for besides the entities built: auxiliary elements that the sub-line
    // rules left out, and solids (not converted yet).
    int GetLeftOutByRule() const { return m_leftOutByRule; }
    int GetSolidsNotConverted() const { return m_solidsNotConverted; }

private:
    void FillHead(const CJwCommonElem& element);
    int BuildGeometry(CJwCommonElem& element, int blockMemberFlag);
    // 1 to build, 0 when the sub-line rule leaves the element out; sets the auxiliary kind code.
    int ApplyAuxiliaryRule(const CJwCommonElem& element);
    int BuildLine(CJwCommonElem& element, int blockMemberFlag);
    int BuildPoint(CJwCommonElem& element);
    int BuildCircle(CJwCommonElem& element, int blockMemberFlag);
    int BuildArc(CJwCommonElem& element, int blockMemberFlag);
    int BuildEllipse(CJwCommonElem& element, int blockMemberFlag);
    int BuildText(CJwCommonElem& element, int blockMemberFlag);
    double Scale() const;

    HostEntityRecord m_record;
    CJwLayer* m_layerTable = nullptr;
    PenConversionTable* m_penTable = nullptr;
    int m_leftOutByRule = 0;
    int m_solidsNotConverted = 0;
};
