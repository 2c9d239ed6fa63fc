// JwImportConverter: turns one Jw_cad element, already read from a file, into one host entity of
// the current host drawing. The kind picks the host type; the layer goes through the import
// rules' layer map, colour, line type and width through the file's pen conversion table; every
// coordinate and length is multiplied by the scale of the layer group the entity lands on, so that
// the host holds it in the real units of its group. Degenerate shapes are
// refused with their error code (205 to 210) and build nothing. Solids become host fill regions:
// a composite holding a seed point, with one or two boundary loops that the builder describes
// item by item and the host encodes. The element section and the image section of a file each
// own one.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"
#include "host/host_entity_record.h"
#include "host/host_region.h"

class CJwCommonElem;
class CJwLayer;
class CJwRegion;
class PenConversionTable;

class JwImportConverter {
public:
    JwImportConverter();
    ~JwImportConverter();
    JwImportConverter(const JwImportConverter&) = delete;
    JwImportConverter& operator=(const JwImportConverter&) = delete;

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
    // The host entity of a solid: a fill region (composite of kind 81 holding its seed point, one
    // loop, or two for a full ring), or the line, circle or ellipse of a solid that is one figure.
    // 0 for a refused solid (211, 205 to 209, reported; 211 also for a loop with a piece beyond
    // what a drawing holds, a corner or centre beyond 1e100, a radius above it) or one that builds
    // nothing (counted in GetSolidsLeftOut). Nothing of a failed solid stays: no seed, no region,
    // no host block.
    uint64_t CreateHostSolid(CJwRegion* solid, int blockMemberFlag);
    // Puts a new entity from the record in the place of an old one, which is erased and deleted
    // (its group too when it was the group's only member); the new entity joins no group. When
    // the host refuses the new record, 0 and the old entity stays as it was.
    uint64_t ReplaceHostEntity(uint64_t oldEntity, void* record);

    // Host entity type of a JW element kind: 1 line, 2 point, 3 arc, 4 text, 9 circle, 10 ellipse,
    // 11 elliptic arc; 0 for any other.
    static uint16_t MapKind(int jwKind);

    // What the run accounts for besides the entities built and the elements refused with a
    // report: auxiliary elements that the sub-line rules left out, and solids that build nothing
    // without a report (an arc-based kind that names no shape, a tangent corner whose tangents do
    // not meet, a loop or region the host does not take).
    int GetLeftOutByRule() const { return m_leftOutByRule; }
    int GetSolidsLeftOut() const { return m_solidsLeftOut; }

    // The region information of a solid: fill code -10, the colour as palette index, one loop and
    // the reference point; 0 for a null output.
    static int FillRegionInfo(GeoPoint reference, HostRegionInfo* info, int colourIndex);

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
    // The scale of the host layer of the record being built (JwImportLayerScale).
    double Scale() const;
    // The scale of the host layer an element goes on.
    double ScaleOf(const CJwCommonElem& element) const;

    // Solids.
    struct LoopSlot {
        GeoPoint reference{};
        void* loop = nullptr;  // host memory: the host's encoding of the loop
        uint64_t size = 0;
    };
    struct RegionScratch {
        uint16_t count = 0;
        GeoPoint* vertices = nullptr;
        HostRegionLoopItem* items = nullptr;
        HostRegionLoopItem** pointers = nullptr;
        void* buffer = nullptr;
    };
    uint64_t BuildRegion(CJwRegion& solid, int kind, int blockMemberFlag);
    int BuildLoop(CJwRegion& solid, GeoPoint corner, int kind, int outer);
    uint64_t MakeRegionComposite(uint64_t seed);
    void DiscardSolid(uint64_t seed, uint64_t region);
    void FreeScratch();
    // Gives a slot's copy back to the host when the host did not take it.
    void FreeSlot(int slot);
    // Room for `count` items in the scratch; false when the host has no memory.
    bool AllocateScratch(uint16_t count);
    int64_t FillScratch(const GeoPoint* vertices, const HostRegionLoopItem* items, uint16_t count);
    int64_t OutlineTriangle(CJwRegion& solid);
    int64_t OutlineQuadrilateral(CJwRegion& solid);
    int64_t OutlineTangentCorner(CJwRegion& solid);
    int64_t OutlineSector(CJwRegion& solid);
    int64_t OutlineSegment(CJwRegion& solid);
    int64_t OutlineDisc(CJwRegion& solid);
    int64_t OutlineRing(CJwRegion& solid, int outer);
    int64_t OutlineBand(CJwRegion& solid);
    int64_t OutlineOffsetRing(CJwRegion& solid, int outer);
    int64_t OutlineOffsetBand(CJwRegion& solid);
    int64_t OutlinePolygon(CJwRegion& solid, int corners);
    int64_t OutlineFullFigure(CJwRegion& solid, int inner, int offset);
    int64_t OutlineArcBand(CJwRegion& solid, int offset);

    HostEntityRecord m_record;
    // The record's bytes from here on are 0: those past the type of the entity built last, which
    // neither its build nor the host wrote.
    size_t m_recordUsed = kHostEntityRecordBytes;
    LoopSlot m_slots[2];
    RegionScratch m_scratch;
    CJwLayer* m_layerTable = nullptr;
    PenConversionTable* m_penTable = nullptr;
    int m_leftOutByRule = 0;
    int m_solidsLeftOut = 0;
    // The solid being built had a loop refused (211, reported): it is not counted as left out.
    bool m_loopRefused = false;
};
