// Reading the JWW element section: the element count, the tagged objects of the main list, the
// block-definition list with the member count of each definition, and the per-kind readers that
// build plain elements at once and keep block inserts and definitions for later.
//
// Counts and class tags share the stream: a count stands where the reader expects one (the
// definition count once the main list is read and an insert was met, the member count right
// after a definition record) and is taken as it stands, 0 included; anywhere else zero words
// before a tag are skipped.
#include "jw/jw_element.h"

#include <algorithm>
#include <memory>
#include <string>

#include "conversion/jw_import_converter.h"
#include "conversion/progress_info.h"
#include "host/host_command_start.h"
#include "host/host_list.h"
#include "jw/custom_archive.h"
#include "jw/jw_arc.h"
#include "jw/jw_block_expansion.h"
#include "jw/jw_header.h"
#include "jw/jw_layer.h"
#include "jw/jw_line.h"
#include "jw/jw_parallel_dim.h"
#include "jw/jw_point.h"
#include "jw/jw_region.h"
#include "jw/jw_run_link.h"
#include "jw/jw_string.h"

namespace {

// A count in the count form: a WORD, or 0xFFFF and a DWORD.
DWORD ReadCountForm(CCustomArchive& archive) {
    WORD shortCount = 0;
    archive >> shortCount;
    if (shortCount != kJwLongCountMarker) return shortCount;
    DWORD count = 0;
    archive >> count;
    return count;
}

bool IsClassTag(WORD tag) { return tag == kJwNewClassTag || tag == kJwLongClassTag || (tag & kJwClassTagBit) != 0; }

// Stops the import before a block is built where the program cannot take what the blocks build
// (JwCountBlockExpansion), with the import's own working memory: of the memory, what the machine
// has available (not in use, swap included, within the room of the process's control groups), and
// of the address space, what its limit leaves it, where each entity takes a little more
// (jw_block_bytes::kAddressSpace); where the system does not say, that cannot be known, and the
// answer is no: out of memory. Where the build would take more steps than JwBlockWalkRoom()
// (definitions that insert one another, or hold members refused too deep, and build little or
// nothing), it would take longer than an import may: too long.
// Where they would build more entities than the host holds at once (kHostEntityRoom), no drawing
// of them can be made whole: the host has no room.
void CheckBlocksBuildable(const JwDefinitionList& definitions, const JwInsertList& inserts) {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) AfxThrowMemoryException();
    const auto room = [](uint64_t available) {
        return available > CJwElement::kBlockWorkingBytes ? available - CJwElement::kBlockWorkingBytes : 0;
    };
    const uint64_t memory = room(status.ullAvailPageFile), addressSpace = room(status.ullAvailVirtual);
    const JwBlockExpansion made =
        JwCountBlockExpansion(definitions, inserts, CJwElement::kMaxBlockDepth, std::min(memory, addressSpace));
    // Too long where the count walked past the most (every figure UINT64_MAX) or the walk is too
    // long for what it builds; a count stopped by the memory (bytes UINT64_MAX) is memory's.
    if (made.walk > JwBlockWalkRoom() && (made.walk == UINT64_MAX || made.bytes != UINT64_MAX)) {
        throw HostWorkTooLong("the blocks would take more than " + std::to_string(JwBlockWalkRoom()) + " steps");
    }
    if (made.bytes != UINT64_MAX && made.entities > kHostEntityRoom) {
        throw HostNoRoom("the blocks would build " + std::to_string(made.entities) + " entities");
    }
    // Within the room, the entities are at most the bytes over a line's: no sum below overflows. No
    // fault of the file: the command stops as one the system gave no more memory.
    if (made.bytes > memory || made.bytes > addressSpace ||
        made.entities * jw_block_bytes::kAddressSpace > addressSpace - made.bytes) {
        AfxThrowMemoryException();
    }
}

}  // namespace

CJwElement::CJwElement() : m_inserts(10), m_definitions(10), m_groups(10) {}

CJwElement::~CJwElement() { FreeLists(); }

void CJwElement::SetHeader(CJwHeader* header) {
    if (header) m_header = header;
}

void CJwElement::SetLayer(CJwLayer* layer) {
    if (layer) m_layer = layer;
}

void CJwElement::SetPenTable(PenConversionTable* pens) {
    if (pens) m_pens = pens;
}

void CJwElement::SetImage(JwImageStringList* imageStrings) {
    if (imageStrings) m_imageStrings = imageStrings;
}

bool CJwElement::IsStopRequested() const { return JwIsStopRequested(); }

void CJwElement::PumpOneMessage() const { JwPumpMessage(); }

int CJwElement::ReadJww(CCustomArchive& archive) {
    if (IsStopRequested() || !m_header || !m_layer || !m_pens || !m_imageStrings) return 0;
    if (m_formatFlag == 0 || archive.IsStoring()) return 0;
    return ReadJwwElements(archive);
}

// 1 when objects follow; 0 when the section is empty (the count after it is consumed).
int CJwElement::ReadElementCount(CCustomArchive& archive) {
    m_elementCount = ReadCountForm(archive);
    if (m_elementCount != 0) return 1;
    ReadCountForm(archive);  // the definition count of an empty section
    return 0;
}

int CJwElement::ReadJwwElements(CCustomArchive& archive) {
    if (!ReadElementCount(archive)) return 1;
    if (!m_builder) m_builder = std::make_unique<JwImportConverter>();
    m_builder->SetLayer(m_layer);
    m_builder->SetPenTable(m_pens);
    for (bool done = false; !done;) {
        if (IsStopRequested()) return 1;
        done = ReadObject(archive) != 0;
    }
    // The data ended before the section did: the file is cut short. What was read is built.
    if (m_inputEnded) {
        JwReportError(ConversionErrorCode::FileBroken);
        m_sectionBroken = true;
    }
    if (m_blocksPresent) {
        JwSetProgressPhase(kPhaseBlocks);
        LinkBlocks();
        CheckBlocksBuildable(m_definitions, m_inserts);
        BuildBlocks();
    }
    FreeLists();
    // Without inserts the (unused) definition count closes the section; after a broken or
    // cut-short section nothing more is read.
    if (!m_blocksPresent && !m_sectionBroken && m_mainListRead) ReadCountForm(archive);
    return 1;
}

bool CJwElement::IsCountExpected() const {
    if (m_inDefinition && m_openDefinition) return !m_memberCountRead;
    return m_definitionsExpected && !m_definitionCountRead && m_objectsRead >= m_elementCount;
}

// Takes a count met where one is expected; false when the section ends with it.
bool CJwElement::TakeCount(DWORD count) {
    if (m_inDefinition && m_openDefinition) {
        m_membersLeft = count;
        m_memberCountRead = 1;
        m_openDefinition->SetMemberCount(int(count));
        if (count == 0) CloseDefinition();
    } else {
        m_definitionsLeft = count;
        m_definitionCountRead = 1;
        if (count == 0) m_sectionEnded = true;
    }
    return !m_sectionEnded;
}

// The open definition has all its members.
void CJwElement::CloseDefinition() {
    m_inDefinition = 0;
    m_memberCountRead = 0;
    m_openDefinition = nullptr;
    if (!m_definitionCountRead) return;
    if (m_definitionsLeft > 0) --m_definitionsLeft;
    if (m_definitionsLeft == 0) {
        m_definitionsExpected = 0;
        m_definitionCountRead = 0;
        m_sectionEnded = true;
    }
}

int CJwElement::ReadTaggedObject(CCustomArchive& archive) {
    for (;;) {
        if (IsStopRequested()) return kJwKindNone;
        if (IsCountExpected()) {
            if (JwIsProgressComplete()) {
                m_inputEnded = true;
                return kJwKindNone;
            }
            if (!TakeCount(ReadCountForm(archive))) return kJwKindNone;
            continue;
        }
        WORD tag = 0;
        while (tag == 0) {
            if (JwIsProgressComplete()) {
                m_inputEnded = true;
                return kJwKindNone;
            }
            archive >> tag;
        }
        if (IsClassTag(tag)) {
            const int kind = m_tags.ReadClassTag(archive, tag, m_objectsRead);
            // A reference to a class never registered is a damaged file (101 was reported).
            if (kind == kJwKindNone && tag != kJwNewClassTag) m_sectionBroken = true;
            return kind;
        }
        // A number where no count is expected is no object: passed over.
    }
}

// 1 when the section is over.
int CJwElement::ReadObject(CCustomArchive& archive) {
    const int kind = ReadTaggedObject(archive);
    if (kind == kJwKindNone || m_sectionEnded) {
        m_objectsRead = std::max(m_objectsRead, m_elementCount);
        return 1;
    }
    // A member counts against its definition whether it is kept or refused (a block insert of scale
    // 0, a degenerate arc): it was read whole, and the definition's next member or the next
    // definition follows it.
    const bool member = KeepsMembers() && kind != kJwKindBlockDefinition;
    ReadKnownRecord(archive, kind);
    if (member && m_membersLeft > 0) --m_membersLeft;
    ++m_objectsRead;
    if (m_objectsRead == m_elementCount) m_mainListRead = true;
    if (m_inDefinition && m_memberCountRead && m_membersLeft == 0) CloseDefinition();
    if (m_sectionEnded) return 1;
    if (m_objectsRead < m_elementCount) return 0;
    return m_definitionsExpected ? 0 : 1;
}

// One record of a known kind, read and kept or built; its bytes go into the progress at its end.
void CJwElement::ReadKnownRecord(CCustomArchive& archive, int kind) {
    CCustomArchive::ProgressBatch batch(archive);
    switch (kind) {
        case kJwKindLine:
            ReadLine(archive);
            break;
        case kJwKindPoint:
            ReadPoint(archive);
            break;
        case kJwKindArc:
            ReadArc(archive);
            break;
        case kJwKindText:
            ReadText(archive);
            break;
        case kJwKindDimension:
            ReadDimension(archive);
            break;
        case kJwKindSolid:
            ReadSolid(archive);
            break;
        case kJwKindBlockInsert:
            ReadBlockInsert(archive);
            break;
        default:
            ReadBlockDefinition(archive);
            break;
    }
}

void CJwElement::KeepOrBuild(CJwCommonElem* element) {
    if (KeepsMembers()) {
        m_openDefinition->GetMembers().AddTail(element);
        return;
    }
    std::unique_ptr<CJwCommonElem> owned(element);
    Build(*element);
}

void CJwElement::Build(CJwCommonElem& element) {
    const uint64_t entity = BuildPlainElement(&element, 0);
    if (element.GetKind() == kJwKindText) CollectImageString(entity, &element);
}

void CJwElement::CollectImageString(uint64_t entity, const CJwCommonElem* element) {
    if (entity == 0 || m_imageStrings == nullptr || element->GetKind() != kJwKindText) return;
    if (static_cast<const CJwString*>(element)->IsImageString()) m_imageStrings->push_back(entity);
}

// Lines are most of a drawing: one that is built at once (outside a block definition) is read
// into a line on the stack, which costs no allocation, and goes straight to the builder (a line
// is no solid and no image text).
int CJwElement::ReadLine(CCustomArchive& archive) {
    if (!KeepsMembers()) {
        CJwLine line(m_version);
        if (!line.Load(&archive, kJwFormatJww)) return 0;
        if (m_builder) m_builder->CreateHostEntity(&line, 0);
        return 1;
    }
    auto line = std::make_unique<CJwLine>(m_version);
    if (!line->Load(&archive, kJwFormatJww)) return 0;
    KeepOrBuild(line.release());
    return 1;
}

template <class Element, class Loader>
int CJwElement::ReadPlain(Loader load) {
    if (!KeepsMembers()) {
        Element element(m_version);
        if (!load(element)) return 0;
        Build(element);
        return 1;
    }
    auto kept = std::make_unique<Element>(m_version);
    if (!load(*kept)) return 0;
    KeepOrBuild(kept.release());
    return 1;
}

int CJwElement::ReadPoint(CCustomArchive& archive) {
    return ReadPlain<CJwPoint>([&](CJwPoint& point) { return point.Load(&archive, kJwFormatJww); });
}

// An arc record becomes a circle or circular arc at flatness exactly 1, else an ellipse or an
// elliptic arc; a degenerate shape is reported by the conversion and dropped.
int CJwElement::ReadArc(CCustomArchive& archive) {
    CJwArc arc(m_version);
    if (!arc.Load(&archive, kJwFormatJww)) return 0;
    if (arc.IsCircular()) {
        return ReadPlain<CJwDiameter>([&](CJwDiameter& circle) { return circle.FromArc(&arc, kJwFormatJww); });
    }
    return ReadPlain<CJwEllipse>([&](CJwEllipse& ellipse) { return ellipse.FromArc(&arc, kJwFormatJww); });
}

int CJwElement::ReadText(CCustomArchive& archive) {
    return ReadPlain<CJwString>([&](CJwString& text) { return text.Load(&archive); });
}

int CJwElement::ReadDimension(CCustomArchive& archive) {
    auto dimension = std::make_unique<CJwParallelDim>(m_version);
    if (!dimension->Load(&archive)) return 0;
    if (m_inDefinition && m_openDefinition) {
        KeepOrBuild(dimension.release());
        return 1;
    }
    BuildDimension(dimension.get(), 0);
    return 1;
}

int CJwElement::ReadSolid(CCustomArchive& archive) {
    return ReadPlain<CJwRegion>([&](CJwRegion& solid) { return solid.Load(&archive); });
}

int CJwElement::ReadBlockInsert(CCustomArchive& archive) {
    auto insert = std::make_unique<CJwBlock>(m_version);
    // An insert refused (212) was read whole: the block definitions still follow the elements, and
    // one inside a definition still counts among its members (ReadObject).
    m_blocksPresent = 1;
    m_definitionsExpected = 1;
    if (!insert->Load(&archive)) return 0;
    if (m_inDefinition && m_openDefinition) {
        m_openDefinition->GetMembers().AddTail(insert.release());
    } else {
        m_inserts.AddTail(insert.release());
    }
    return 1;
}

int CJwElement::ReadBlockDefinition(CCustomArchive& archive) {
    auto definition = std::make_unique<CJwList>(m_version);
    if (!definition->Load(&archive)) return 0;
    m_openDefinition = definition.get();
    m_definitions.AddTail(definition.release());
    m_inDefinition = 1;
    m_memberCountRead = 0;
    m_membersLeft = 0;
    return 1;
}

void CJwElement::FreeLists() {
    for (POSITION pos = m_definitions.GetHeadPosition(); pos != nullptr;) {
        CJwList* definition = m_definitions.GetNext(pos);
        JwElementList& members = definition->GetMembers();
        for (POSITION at = members.GetHeadPosition(); at != nullptr;) delete members.GetNext(at);
        members.RemoveAll();
        delete definition;
    }
    m_definitions.RemoveAll();
    for (POSITION pos = m_inserts.GetHeadPosition(); pos != nullptr;) delete m_inserts.GetNext(pos);
    m_inserts.RemoveAll();
    for (POSITION pos = m_groups.GetHeadPosition(); pos != nullptr;) delete m_groups.GetNext(pos);
    m_groups.RemoveAll();
    m_openDefinition = nullptr;
    m_inDefinition = 0;
}
