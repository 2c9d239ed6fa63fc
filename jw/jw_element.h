// CJwElement: the element section of one Jw_cad drawing. On import it reads the element stream
// of a JWW file object by object and builds every plain element as host entities at once; block
// definitions and inserts are kept until the stream is read, then every insert is linked to its
// definition and each top-level insert is built as one named host group of transformed copies.
// It also carries the entry of JWC element reading with the JWC coordinate mapping, and on
// export writes the element section. It owns every element object it reads.
#pragma once

#include <afx.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "conversion/jw_export_converter.h"
#include "geometry/geo_records.h"
#include "host/host_entity_record.h"
#include "host/host_record_limits.h"
#include "jw/jw_block.h"
#include "jw/jw_class_tags.h"

class CCustomArchive;
class CJwHeader;
class CJwLayer;
class CJwLine;
class CJwPoint;
class CJwDiameter;
class CJwEllipse;
class CJwString;
class CJwParallelDim;
class PenConversionTable;
class JwImportConverter;
class CJwRegion;
struct HostRegionInfo;
struct HostSolidPiece;

// A host group that the export writes as a block definition.
class CKvnGroup : public CObject {
public:
    int32_t m_id = 0;
    CString m_name;
    const void* m_hostGroup = nullptr;  // the group's entity record
    int32_t m_elementCount = 0;
};

// The host entity handles of the texts that name images, collected for the image section.
using JwImageStringList = std::vector<uint64_t>;

using JwElementList = CTypedPtrList<CObList, CJwCommonElem*>;

class CJwElement : public CObject {
public:
    // Composites nested deeper than this inside one top-level insert are refused (213): a block
    // definition, or a dimension's composite, inside as many definitions. As deep as the export
    // writes the groups and composites a store may hold.
    static constexpr int kMaxBlockDepth = host_record::kExportBlockNesting;
    // What the import takes of the memory beside the entities its blocks build, at most: a file
    // whose inserts would build more (JwCountBlockExpansion, each kind at its cost) than the
    // memory the program can still take holds with this beside stops the import as out of memory
    // before a block is built (jw/README.md). What the file holds is read by then; what the build
    // and the host's report take grows with the entities, which each kind's cost holds. In a
    // control group, where korvan's own memory is a few megabytes, 32 MB here weighed a drawing
    // of lines at 1.39 times its peak.
    static constexpr uint64_t kBlockWorkingBytes = uint64_t{8} << 20;

    CJwElement();
    ~CJwElement() override;
    CJwElement(const CJwElement&) = delete;
    CJwElement& operator=(const CJwElement&) = delete;

    void SetFormatFlag(int flag) { m_formatFlag = flag; }
    int GetFormatFlag() const { return m_formatFlag; }
    void SetVersion(int version) { m_version = version; }
    int GetVersion() const { return m_version; }
    // A null pointer is ignored.
    void SetHeader(CJwHeader* header);
    void SetLayer(CJwLayer* layer);
    void SetPenTable(PenConversionTable* pens);
    void SetImage(JwImageStringList* imageStrings);

    // Import entries: 0 without reading on a stop request, a missing part, the other format or
    // a storing archive; else the result of the reading.
    int ReadJww(CCustomArchive& archive);
    int ReadJwc(CCustomArchive& archive);
    // The stream reader; 1.
    int ReadJwwElements(CCustomArchive& archive);
    // A file-level error (101: a damaged tag, or data that ended inside the section) ended the
    // section early: what follows it cannot be trusted.
    bool IsSectionBroken() const { return m_sectionBroken; }

    // Block building, after the stream is read.
    void LinkBlocks();
    uint64_t CreateHostBlocks(CJwBlock* insert, int checkFlag);
    // The entity placed by the insert; 0 when it is to go (refused where it lands, checked under
    // a top-level insert, or a region whose loops could not be set again).
    uint64_t TransformBlockEntity(uint64_t entity, const CJwBlock* insert, int checkFlag);
    uint64_t PlaceBlockRegion(uint64_t region, int hostLayer, const CJwBlock* insert, int checkFlag);
    int BuildInsertMatrix(const CJwBlock* insert, int hostLayer, double* k, GeoMatrix* matrix) const;
    int BuildTextTurnMatrix(const CJwBlock* insert, const void* textRecord, GeoMatrix* matrix) const;
    void SetImageStringScale(uint64_t entity, const CJwBlock* insert) const;
    // Moves a fill region by the factor k about the origin and then the matrix: its seed point, its
    // reference point and every item of every loop, which are encoded and set again. 1 when every
    // loop was set.
    static int TransformRegion(uint64_t region, const GeoMatrix& matrix, double k = 1);
    static bool HeldPlacedRegion(uint64_t region, double scale);
    static int CheckEntitySize(const void* record);
    static uint64_t MakeHostComposite(uint64_t list, int jwLayer);
    // Deletes every block definition with its members, every block insert and every group record.
    void FreeLists();

    // JWC coordinate mapping: a point (x, y) becomes (x s - W/2, y s - H/2), a length l s.
    GeoPoint MapJwcPoint(GeoPoint point) const;
    double MapJwcLength(double length) const;
    void MapJwcCircle(CJwDiameter* circle) const;
    void MapJwcTwoPoints(CJwLine* line) const;
    void MapJwcTwoPoints(CJwEllipse* ellipse) const;
    void MapJwcText(CJwString* text) const;
    void MapJwcPointElement(CJwPoint* point) const;
    void SetJwcMapping(double unit, double paperWidth, double paperHeight) {
        m_jwcUnit = unit;
        m_jwcPaperWidth = paperWidth;
        m_jwcPaperHeight = paperHeight;
    }

    // The import builder of the section, once reading has begun (what it left out by rule).
    const JwImportConverter* GetBuilder() const { return m_builder.get(); }

    // Export: the whole section from the export list; 1, or 0 without an export list or after
    // a stop (the section then reads as empty).
    int WriteJww(CFile& file);
    // One host entity (in part mode the address of a record copy): validated, split into its
    // parts, dispatched by type; the number of records written or, while gathering, counted.
    int WriteEntity(CFile& file, uint64_t entity, int topLevel);
    // 1 when the entity may be written; the record copy is adjusted for writing.
    int ValidateHostEntity(void* record) const;
    static bool IsCoordinateInRange(GeoPoint point);
    // The code under which the writer refuses a host record (its kind's code for a shape outside
    // its kind's limits, 225 for one the entity check refuses), 0 when it writes it. The import
    // refuses what this refuses, so that whatever it builds can be written back.
    static int ShapeFault(const void* record);
    // A block member's fault before its insert places it: a place, length or direction that is no
    // finite number lies nowhere whatever the insert does, and is refused as `ShapeFault` refuses
    // it outside a block (0 when every one is a number).
    static int BlockMemberFault(const void* record);
    bool IsOutputTarget(int hostLayer) const;
    // The id of the first recorded block of this host group, -1 when none.
    int FindGroupNumber(const void* hostGroup) const;
    const CTypedPtrList<CObList, CKvnGroup*>& GetGroupBlocks() const { return m_groups; }

    // The boundary of a fill region for hatching: the slots its loops need (a spline 5 per
    // control-point step), the loops' items collected into slots (sub-kind 14, counter-clockwise,
    // moved by the point, which then becomes the hatch origin; 0 when no origin is had), the
    // origin of the first loop's slots, and the hatch of one horizontal family (null on failure).
    static int CountBoundaryRecords(uint64_t region, int loopCount);
    static int CollectBoundaryRecords(uint64_t region, int loopCount, void* buffer, GeoPoint* point);
    static int HatchOrigin(int count, void* records, GeoPoint* point);
    static uint64_t BuildHatch(int count, const void* records, GeoPoint origin, uint32_t colour, uint16_t layer);

    // Read state, for tests.
    uint32_t GetObjectsRead() const { return m_objectsRead; }
    uint32_t GetElementCount() const { return m_elementCount; }
    const CTypedPtrList<CObList, CJwBlock*>& GetBlockInserts() const { return m_inserts; }
    const CTypedPtrList<CObList, CJwList*>& GetBlockDefinitions() const { return m_definitions; }

private:
    // Stream steps.
    int ReadElementCount(CCustomArchive& archive);
    int ReadTaggedObject(CCustomArchive& archive);
    int ReadObject(CCustomArchive& archive);
    void ReadKnownRecord(CCustomArchive& archive, int kind);
    bool IsCountExpected() const;
    bool TakeCount(DWORD count);
    void CloseDefinition();
    int ReadLine(CCustomArchive& archive);
    int ReadPoint(CCustomArchive& archive);
    int ReadArc(CCustomArchive& archive);
    int ReadText(CCustomArchive& archive);
    int ReadDimension(CCustomArchive& archive);
    int ReadSolid(CCustomArchive& archive);
    int ReadBlockInsert(CCustomArchive& archive);
    int ReadBlockDefinition(CCustomArchive& archive);
    // A plain element: kept as a member of the open definition, else built at once and deleted.
    void KeepOrBuild(CJwCommonElem* element);
    // Reads one plain element of a kind with load(element) and keeps or builds it. One built at
    // once lives on the stack, which costs no allocation.
    template <class Element, class Loader>
    int ReadPlain(Loader load);
    // Builds the host entity of an element read outside a block definition.
    void Build(CJwCommonElem& element);
    // Whether read elements are kept as members of the open block definition instead of built.
    bool KeepsMembers() const { return m_inDefinition && m_openDefinition; }
    uint64_t BuildPlainElement(CJwCommonElem* element, int blockMemberFlag);
    uint64_t BuildDimension(CJwParallelDim* dimension, int blockMemberFlag);
    void CollectImageString(uint64_t entity, const CJwCommonElem* element);
    void BuildBlocks();
    uint64_t BuildBlockMember(CJwCommonElem* member, std::vector<const JwElementList*>& path);
    // Whether a composite built inside the definitions of `path` lies no deeper than kMaxBlockDepth.
    static bool HasRoomForComposite(const std::vector<const JwElementList*>& path);
    uint64_t CreateHostBlocksOnPath(CJwBlock* insert, int checkFlag, std::vector<const JwElementList*>& path);
    bool IsStopRequested() const;
    void PumpOneMessage() const;

    // JWC element groups.
    int ReadJwcElements(CCustomArchive& archive);
    void ReadJwcLines(CCustomArchive& archive, int count);
    void ReadJwcArcs(CCustomArchive& archive, int count);
    void ReadJwcTexts(CCustomArchive& archive, int count);
    void ReadJwcPoints(CCustomArchive& archive, int count);
    uint64_t BuildJwcElement(CJwCommonElem* element);

    // Writer steps (export).
    bool IsWriting() const;
    bool Skips(const void* record) const;
    void WriteClassTag(CFile& file, int kind);
    int WriteRecord(CFile& file, CJwCommonElem& element, int kind, const void* record, int group);
    int WriteDefinitions(CFile& file, ULONGLONG start);
    int EndStopped(CFile& file, ULONGLONG start);
    int WriteParts(CFile& file, uint64_t entity, int topLevel, HostEntityRecord& part);
    int ValidateShape(void* record) const;
    int ValidateText(void* record) const;
    int WriteLine(CFile& file, const void* record, int group);
    int WritePoint(CFile& file, const void* record);
    int WriteCircleArc(CFile& file, const void* record, int group);
    int WriteEllipse(CFile& file, const void* record);
    int WriteArcRecord(CFile& file, const void* record, int group, uint16_t openType);
    int WriteText(CFile& file, uint64_t entity, const void* record);
    int WriteCurve(CFile& file, const void* record);
    int WriteChord(CFile& file, const void* spline, const void* arc, bool first, bool last, int group);
    // Line ends beside the JW record just written; without one, on the entity's own layer.
    int WriteLineEnds(CFile& file, const void* record, const CJwCommonElem* written);
    enum WorkWrite { kKindAny, kKindLine, kKindPoint, kKindCircle };
    int WriteWorkEntity(CFile& file, void* record, WorkWrite kind);
    int WriteArrowOrDot(CFile& file, int kind, GeoPoint point, GeoPoint direction, const void* record);
    int WriteComposite(CFile& file, uint64_t entity, const void* record, int topLevel);
    int WritePolyline(CFile& file, uint64_t entity);
    // Fill regions (jw_element_write_regions.cpp).
    int WriteRegion(CFile& file, uint64_t region, const HostRegionInfo& info, int topLevel);
    int WriteKeptSolid(CFile& file, uint64_t region, const HostRegionInfo& info, int topLevel);
    int WriteCircularSolid(CFile& file, uint64_t region, const HostRegionInfo& info, int topLevel);
    int WritePolygonSolid(CFile& file, uint64_t region, const HostRegionInfo& info, int topLevel);
    int WriteOutlineSolids(CFile& file, uint64_t region, const HostRegionInfo& info, int topLevel);
    void WriteOutlinePiece(CFile& file, uint64_t region, const HostRegionInfo& info, const GeoPoint (&corners)[4]);
    int WriteRegionHatch(CFile& file, uint64_t region, const HostRegionInfo& info, int topLevel);
    int WriteRegionMembers(CFile& file, uint64_t region, int topLevel);
    int WriteHatchLines(CFile& file, uint64_t hatch);
    void SetSolidColour(CJwRegion& solid, const HostRegionInfo& info, bool circular) const;
    static int CollectBoundaryItem(const void* item, const GeoMatrix& t, void* slots);
    int WriteDimensionGroup(CFile& file, uint64_t entity, const void* record);
    int WriteDimension(CFile& file, uint64_t partA, uint64_t partB, uint64_t group);
    int WriteGroup(CFile& file, uint64_t entity, const void* record, int topLevel);
    // A symbol reference as a block of its figure's elements; its insert places the figure.
    int WriteSymbolReference(CFile& file, uint64_t entity, const void* record, int topLevel);
    // The members of a block visited by `step` (0 gives the first, a member the one after it).
    int WriteBlock(CFile& file, uint64_t entity, const void* record, int topLevel,
                   const std::function<uint64_t(uint64_t)>& step);
    int RegisterGroupBlock(CFile& file, uint64_t entity, const void* record, int topLevel, int total, bool hasTotal);
    int WriteGroupInsert(CFile& file, uint64_t entity, const CKvnGroup* group);
    int WriteGroupDefinition(CFile& file, const void* hostGroup, const CKvnGroup& group);

    int32_t m_formatFlag = 1;
    int32_t m_version = 700;
    CJwClassTagList m_tags;
    std::unique_ptr<JwImportConverter> m_builder;
    CTypedPtrList<CObList, CJwBlock*> m_inserts;
    CTypedPtrList<CObList, CJwList*> m_definitions;
    CJwHeader* m_header = nullptr;
    CJwLayer* m_layer = nullptr;
    PenConversionTable* m_pens = nullptr;
    JwImageStringList* m_imageStrings = nullptr;
    uint32_t m_objectsRead = 0;
    uint32_t m_elementCount = 0;
    uint32_t m_definitionsLeft = 0;
    uint32_t m_membersLeft = 0;
    int32_t m_inDefinition = 0;
    int32_t m_definitionsExpected = 0;
    int32_t m_blocksPresent = 0;
    CJwList* m_openDefinition = nullptr;
    int32_t m_imageStringMember = 0;
    // The levels a definition takes where it builds nothing (JwLevelsBuildingNothing).
    std::unordered_map<const JwElementList*, int> m_levelsBuildingNothing;
    int32_t m_definitionCountRead = 0;
    int32_t m_memberCountRead = 0;
    bool m_sectionBroken = false;
    bool m_sectionEnded = false;
    bool m_mainListRead = false;
    bool m_inputEnded = false;
    double m_jwcUnit = 1.0;
    double m_jwcPaperWidth = 0;
    double m_jwcPaperHeight = 0;

    // Writer state (export); the element count above counts the records written.
    JwExportConverter m_converter;
    uint32_t m_definitionsWritten = 0;
    int32_t m_definitionPass = 0;
    int32_t m_gathering = 0;
    CTypedPtrList<CObList, CKvnGroup*> m_groups;
    int32_t m_nextGroupId = 0;
    int32_t m_nextGroupNumber = 1;
    int32_t m_lineEndMode = 0;
    int32_t m_partMode = 0;
    double m_solidScale1 = 1.0;
    double m_solidScale2 = 1.0;
};
