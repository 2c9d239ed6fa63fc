// The element section on export, compound entities: polylines, dimension groups, and host groups,
// composites, chains and symbol references written as JW block definitions with a block insert
// where they stand.
// A top-level group is visited twice: in the main pass its members are only counted and the
// group recorded as a CKvnGroup; in the definition pass its members are written after the
// definition record. Nested groups are recorded before their enclosing one and so are defined
// first; inside a definition they stand as inserts.
#include <cmath>
#include <cstring>

#include "conversion/jw_export_converter.h"
#include "fill/symbol.h"
#include "host/host_chains.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_record_limits.h"
#include "host/host_group.h"
#include "host/host_region.h"
#include "jw/jw_element.h"
#include "jw/jw_line.h"
#include "jw/jw_parallel_dim.h"
#include "jw/jw_point.h"
#include "jw/jw_run_link.h"
#include "jw/jw_string.h"

namespace {

using namespace host_record;

constexpr uint16_t kDimensionPartKind1 = 112, kDimensionPartKind2 = 113;
constexpr int kFirstBodyWord = 32;

const void* RecordOf(uint64_t entity) { return reinterpret_cast<const void*>(entity); }

bool IsDimensionPart(uint64_t member) {
    const uint16_t kind = Get<uint16_t>(RecordOf(member), kKind);
    return kind == kDimensionPartKind1 || kind == kDimensionPartKind2;
}

// The member after this one by the walk of the entity's kind; 0 at the end.
uint64_t NextMember(uint16_t type, uint64_t member) {
    if (type == kKind26) {
        HostEntityRecord record{};
        return HostNextChainEntity26(member, record.bytes);
    }
    if (type == kKind28) {
        return HostNextChainEntity28(member);
    }
    return HostNextGroupMember(member);
}

uint64_t FirstMember(uint16_t type, uint64_t entity) {
    return type == kKind26 || type == kKind28 ? NextMember(type, entity) : HostFirstGroupMember(entity);
}

// The block of a symbol reference holds its figure as the definition keeps it; the insert places
// it as the reference does: x' = R S (x - b) + p, with S the scales s and s times the aspect
// ratio, R the turn, b the definition's base point and p the insertion point. The insertion
// point written is therefore p - R S b.
void PlaceSymbolInsert(uint64_t reference, const void* record, CJwBlock& insert) {
    uint8_t definition[kSymbolRecordBytes] = {};
    const GeoPoint base = SymbolReadDefinition(SymbolGetDefinition(reference), definition) != 0
                              ? Point(definition, kSymbolBase)
                              : GeoPoint{0, 0};
    const double s = Double(record, kSymbolScale);
    const double sy = s * SymbolGetAspect(reference);
    const GeoPoint r = Point(record, kSymbolCos), p = Point(record, kSymbolInsertion);
    const GeoPoint scaled{base.x * s, base.y * sy};
    insert.SetInsertPoint(p.x - (r.x * scaled.x - r.y * scaled.y), p.y - (r.y * scaled.x + r.x * scaled.y));
    insert.SetScales(s, sy);
    insert.SetRotation(std::atan2(r.y, r.x));
}

}  // namespace

int CJwElement::WriteComposite(CFile& file, uint64_t entity, const void* record, int topLevel) {
    const uint16_t type = Type(record);
    int records = 0;
    if (Get<uint16_t>(record, kKind) == kPolylineKind) {
        records += WritePolyline(file, entity);
    }
    if (type == kGroup) {
        records += WriteDimensionGroup(file, entity, record);
    }
    if (type == kSymbolReference) {
        return records + WriteSymbolReference(file, entity, record, topLevel);
    }
    if (type == kComposite) {
        HostRegionInfo info{};
        if (HostGetRegionInfo(entity, &info) != 0) {
            return records + WriteRegion(file, entity, info, topLevel);
        }
    }
    return records != 0 ? records : WriteGroup(file, entity, record, topLevel);
}

int CJwElement::WritePolyline(CFile& file, uint64_t entity) {
    const int group = m_nextGroupNumber;
    int records = 0;
    for (uint64_t member = HostFirstGroupMember(entity); member != 0; member = HostNextGroupMember(member)) {
        if (JwIsStopRequested()) {
            return 0;
        }
        HostEntityRecord record{};
        if (HostReadEntity(member, 0, record.bytes) == nullptr || !ValidateHostEntity(record.bytes)) {
            continue;
        }
        records += Type(record.bytes) == kLine ? WriteLine(file, record.bytes, group)
                                               : WriteCircleArc(file, record.bytes, group);
    }
    ++m_nextGroupNumber;
    return records;
}

// A dimension group: pairs of a line part and a text part become dimensions; parts that find
// no partner and the members that are no parts are written alone.
int CJwElement::WriteDimensionGroup(CFile& file, uint64_t entity, const void* record) {
    if (Get<uint16_t>(record, kFirstBodyWord) != 1 || JwExportRules().GetConvertDimensionMode() != 1) {
        return 0;
    }
    int records = 0;
    uint64_t held = 0;
    for (uint64_t member = HostFirstGroupMember(entity); member != 0; member = HostNextGroupMember(member)) {
        if (!IsDimensionPart(member)) {
            if (held != 0) {
                records += WriteEntity(file, held, 1);
                held = 0;
            }
            continue;
        }
        if (held == 0) {
            held = member;
        } else if (Type(RecordOf(held)) == Type(RecordOf(member))) {
            records += WriteEntity(file, held, 1);
            held = member;
        } else {
            records += WriteDimension(file, held, member, entity);
            held = 0;
        }
    }
    if (held != 0) {
        records += WriteEntity(file, held, 1);
    }
    if (records == 0) {
        return 0;
    }
    for (uint64_t member = HostFirstGroupMember(entity); member != 0; member = HostNextGroupMember(member)) {
        if (!IsDimensionPart(member)) {
            records += WriteEntity(file, member, 1);
        }
    }
    return records;
}

int CJwElement::WriteDimension(CFile& file, uint64_t partA, uint64_t partB, uint64_t group) {
    const uint64_t textPart = Type(RecordOf(partA)) == kText ? partA : partB;
    const uint64_t linePart = textPart == partA ? partB : partA;
    HostEntityRecord lineRecord{}, textRecord{}, groupRecord{};
    if (HostReadEntity(linePart, 0, lineRecord.bytes) == nullptr ||
        HostReadEntity(textPart, 0, textRecord.bytes) == nullptr ||
        HostReadEntity(group, 0, groupRecord.bytes) == nullptr || Skips(groupRecord.bytes)) {
        return 0;
    }
    if (IsWriting()) {
        WriteClassTag(file, kJwKindDimension);
        CJwParallelDim dimension(m_version);
        dimension.SetKind(kJwKindDimension);
        using Mode = JwExportConverter::WriteMode;
        m_converter.ConvertAndWrite(file, dimension, groupRecord.bytes, 0, Mode::kWriteAttributes);
        m_converter.ConvertAndWrite(file, dimension.GetLine(), lineRecord.bytes, 0, Mode::kWriteWhole);
        m_converter.ConvertAndWrite(file, dimension.GetText(), textRecord.bytes, 0, Mode::kWriteWhole);
        m_converter.ConvertAndWrite(file, dimension, groupRecord.bytes, 0, Mode::kWriteAuxiliaryFlag);
        HostEntityRecord empty{};
        Set<uint16_t>(empty.bytes, kType, kLine);
        for (int i = 0; i < 2; ++i) {
            m_converter.ConvertAndWrite(file, dimension.GetAuxLine(i), empty.bytes, 0, Mode::kWriteAsHeld);
        }
        Set<uint16_t>(empty.bytes, kType, kPoint);
        for (int i = 0; i < 4; ++i) {
            m_converter.ConvertAndWrite(file, dimension.GetPoint(i), empty.bytes, 0, Mode::kWriteAsHeld);
        }
        ++m_elementCount;
    }
    return 1 + WriteLineEnds(file, lineRecord.bytes, nullptr);
}

// A group, composite or chain as a block: its members counted (main pass) or written (the
// definition pass of a top-level call), then the block recorded or its insert written.
int CJwElement::WriteGroup(CFile& file, uint64_t entity, const void* record, int topLevel) {
    const uint16_t type = Type(record);
    return WriteBlock(file, entity, record, topLevel, [type, entity](uint64_t previous) {
        return previous == 0 ? FirstMember(type, entity) : NextMember(type, previous);
    });
}

// A top-level reference's figure comes through the host's element walk. A nested reference is
// itself an element of the enclosing figure, where that walk goes on with the enclosing figure's
// next element, so its own figure is walked through its definition.
int CJwElement::WriteSymbolReference(CFile& file, uint64_t entity, const void* record, int topLevel) {
    if (topLevel) {
        return WriteBlock(file, entity, record, topLevel, [entity](uint64_t previous) {
            HostEntityRecord element{};
            return SymbolFirstElement(previous == 0 ? entity : previous, &element);
        });
    }
    const uint64_t definition = SymbolGetDefinition(entity);
    return WriteBlock(file, entity, record, topLevel, [definition](uint64_t previous) {
        if (definition == 0) {
            return uint64_t{0};
        }
        return previous == 0 ? SymbolFirstDefinitionElement(definition)
                             : SymbolNextDefinitionElement(definition, previous);
    });
}

int CJwElement::WriteBlock(CFile& file, uint64_t entity, const void* record, int topLevel,
                           const std::function<uint64_t(uint64_t)>& step) {
    const int32_t gathering = m_gathering;
    if (topLevel) {
        m_gathering = 1;
    }
    int total = 0;
    if (!m_definitionPass || topLevel) {
        for (uint64_t member = step(0); member != 0; member = step(member)) {
            if (JwIsStopRequested()) {
                m_gathering = gathering;
                return 0;
            }
            JwPumpMessage();
            total += WriteEntity(file, member, 0);
        }
    }
    m_gathering = gathering;
    if (m_definitionPass && !topLevel) {
        return RegisterGroupBlock(file, entity, record, topLevel, 0, true);
    }
    return RegisterGroupBlock(file, entity, record, topLevel, total, total > 0);
}

int CJwElement::RegisterGroupBlock(CFile& file, uint64_t entity, const void* record, int topLevel, int total,
                                   bool hasTotal) {
    if (JwIsStopRequested() || !hasTotal || !IsOutputTarget(Layer(record))) {
        return 0;
    }
    if (m_definitionPass) {
        return topLevel ? 1 : WriteGroupInsert(file, entity, nullptr);
    }
    if (total <= 0) {
        return 0;
    }
    auto* group = new CKvnGroup;
    group->m_id = m_nextGroupId++;
    // A group built from a JW block goes back under the block's whole name.
    group->m_name = JwKeptBlockName(entity);
    if (group->m_name.IsEmpty()) group->m_name.Format("KVN_GROUP_%d", group->m_id);
    group->m_hostGroup = RecordOf(entity);
    group->m_elementCount = total;
    m_groups.AddTail(group);
    return topLevel ? WriteGroupInsert(file, entity, group) : 1;
}

int CJwElement::FindGroupNumber(const void* hostGroup) const {
    for (POSITION pos = m_groups.GetHeadPosition(); pos != nullptr;) {
        const CKvnGroup* group = m_groups.GetNext(pos);
        if (group->m_hostGroup == hostGroup) {
            return group->m_id;
        }
    }
    return -1;
}

// The insert of a recorded block, written whatever the gathering flag.
int CJwElement::WriteGroupInsert(CFile& file, uint64_t entity, const CKvnGroup* group) {
    const int number = group != nullptr ? group->m_id : FindGroupNumber(RecordOf(entity));
    if (number < 0) {
        return 0;
    }
    HostEntityRecord record{};
    if (HostReadEntity(entity, 0, record.bytes) == nullptr) {
        return 0;
    }
    WriteClassTag(file, kJwKindBlockInsert);
    CJwBlock insert(m_version);
    insert.SetKind(kJwKindBlockInsert);
    insert.SetNumber(number);
    if (Type(record.bytes) == kSymbolReference) {
        PlaceSymbolInsert(entity, record.bytes, insert);
    }
    m_converter.ConvertAndWrite(file, insert, record.bytes, 0, JwExportConverter::kWriteWhole);
    ++m_elementCount;
    return 1;
}

// The definition record, then the members; the member count is the number of records written.
int CJwElement::WriteGroupDefinition(CFile& file, const void* hostGroup, const CKvnGroup& group) {
    HostEntityRecord record{};
    const uint64_t entity = reinterpret_cast<uint64_t>(hostGroup);
    if (HostReadEntity(entity, 0, record.bytes) == nullptr) {
        return 0;
    }
    // The layer the group was recorded with: a composite's is taken as 0.
    if (!IsOutputTarget(Type(record.bytes) == kComposite ? 0 : Layer(record.bytes))) {
        return 0;
    }
    WriteClassTag(file, kJwKindBlockDefinition);
    CJwList definition(m_version);
    definition.SetKind(kJwKindBlockDefinition);
    definition.SetNumber(group.m_id);
    definition.SetReferenceFlag(1);
    definition.SetName(group.m_name);
    definition.SetMemberCount(group.m_elementCount);
    m_converter.ConvertAndWrite(file, definition, record.bytes, 0, JwExportConverter::kWriteWhole);
    // The record ends with room for the long count form, settled once the members are written.
    const ULONGLONG countPosition = file.GetPosition() - sizeof(WORD) - sizeof(DWORD);
    ++m_elementCount;
    ++m_definitionsWritten;
    const uint32_t before = m_elementCount;
    const int members = WriteEntity(file, entity, 1);
    JwEndCount(file, countPosition, m_elementCount - before);
    return 1 + members;
}
