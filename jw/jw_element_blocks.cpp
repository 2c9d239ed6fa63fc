// Building what the element section read: plain elements and dimensions through the import
// builder, and blocks once the stream is read. Every insert is linked to the last definition of
// its number; each top-level insert becomes one host group of its definition's members, built
// anew and moved by the insert's placement, nested inserts becoming nested groups. A definition
// already on the building path, or a block or a dimension whose composite would lie deeper than
// kMaxBlockDepth, is refused with 213.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "conversion/jw_import_converter.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_matrix.h"
#include "geometry/geo_text.h"
#include "geometry/geo_transform.h"
#include "geometry/geo_vector.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_ext_attr.h"
#include "host/host_group.h"
#include "host/host_list.h"
#include "host/host_region.h"
#include "host/host_record_limits.h"
#include "host/host_tolerance.h"
#include "jw/jw_element.h"
#include "jw/jw_kept_solid.h"
#include "jw/jw_layer.h"
#include "jw/jw_parallel_dim.h"
#include "jw/jw_region.h"
#include "jw/jw_run_link.h"
#include "jw/jw_string.h"

namespace hr = host_record;

namespace {

constexpr size_t kCompositeRecordBytes = 160;
constexpr uint16_t kRegionSubKind = 81;
constexpr uint32_t kImageStringScaleId = 10540;
constexpr const char* kImageStringScaleName = "JwCadImageStringScale";
constexpr uint16_t kOwnerEntity = 1;
constexpr double kPi = 3.14159265358979323846;

int JwLayerNumber(const CJwCommonElem& element) { return element.GetLayerGroup() * 16 + element.GetLayer(); }

GeoPoint PointAt(const void* record, size_t offset) {
    return {hr::Get<double>(record, offset), hr::Get<double>(record, offset + 8)};
}

// The insert's name up to its first "@", a double-byte character never split.
CString NameBeforeAt(const CString& name) {
    const char* text = name;
    for (const char* at = text; *at != 0;) {
        if (*at == '@') return CString(text, int(at - text));
        at += GeoTextIsLeadByte(at) && at[1] != 0 ? 2 : 1;
    }
    return name;
}

// A member as its insert placed it: the size check, then what the writer refuses, under the
// kind's code as for an element outside a block; so no member is built that the export would
// then drop (a line 3e-12 long, one beyond 1e100).
int CheckPlacedMember(const void* record) {
    if (!CJwElement::CheckEntitySize(record)) return 0;
    if (const int fault = CJwElement::ShapeFault(record)) {
        JwReportError(ConversionErrorCode(fault));
        return 0;
    }
    return 1;
}

// A refused member goes: out of the group that holds it and of the image strings, then deleted.
void DropBlockMember(JwImageStringList* imageStrings, uint64_t owner, uint64_t entity) {
    if (owner != 0) HostRemoveFromGroup(owner, entity);
    if (imageStrings != nullptr) std::erase(*imageStrings, entity);
    HostDeleteEntity(entity, 0);
}

}  // namespace

uint64_t CJwElement::BuildPlainElement(CJwCommonElem* element, int blockMemberFlag) {
    if (element == nullptr || !m_builder) return 0;
    if (element->GetKind() == kJwKindSolid) {
        return m_builder->CreateHostSolid(static_cast<CJwRegion*>(element), blockMemberFlag);
    }
    return m_builder->CreateHostEntity(element, blockMemberFlag);
}

// The parts that the record marks present, as one host composite on the dimension's layer.
uint64_t CJwElement::BuildDimension(CJwParallelDim* dimension, int blockMemberFlag) {
    if (dimension == nullptr || !m_builder) return 0;
    const uint64_t list = HostCreateEntityList();
    if (list == 0) return 0;
    CJwCommonElem* parts[CJwParallelDim::kPartCount] = {
        &dimension->GetLine(),   &dimension->GetText(),   &dimension->GetAuxLine(0), &dimension->GetAuxLine(1),
        &dimension->GetPoint(0), &dimension->GetPoint(1), &dimension->GetPoint(2),   &dimension->GetPoint(3)};
    const int partCount = dimension->GetAuxiliaryFlag() != 0 ? CJwParallelDim::kPartCount : 2;
    int made = 0;
    for (int i = 0; i < partCount; ++i) {
        if (!dimension->GetPartFlag(i)) continue;
        const uint64_t entity = m_builder->CreateHostEntity(parts[i], blockMemberFlag);
        if (entity != 0 && HostAppendToList(list, entity)) ++made;
    }
    const uint64_t composite = made > 0 ? MakeHostComposite(list, JwLayerNumber(*dimension)) : 0;
    HostFreeEntityList(list);
    return composite;
}

uint64_t CJwElement::MakeHostComposite(uint64_t list, int jwLayer) {
    if (list == 0 || jwLayer < 0 || jwLayer >= 256) return 0;
    uint8_t record[kCompositeRecordBytes] = {};
    hr::Set<uint16_t>(record, hr::kLayer, uint16_t(jwLayer));
    return HostMakeComposite(record, list);
}

// Every insert, top-level or nested, takes the last definition of its number in stream order.
void CJwElement::LinkBlocks() {
    std::unordered_map<int, CJwList*> byNumber;
    for (POSITION pos = m_definitions.GetHeadPosition(); pos != nullptr;) {
        CJwList* definition = m_definitions.GetNext(pos);
        byNumber[definition->GetNumber()] = definition;
    }
    auto link = [&byNumber](CJwBlock* insert) {
        const auto found = byNumber.find(insert->GetNumber());
        if (found == byNumber.end()) return;
        insert->SetMembers(&found->second->GetMembers());
        insert->SetName(found->second->GetName());
    };
    for (POSITION pos = m_inserts.GetHeadPosition(); pos != nullptr;) {
        if (IsStopRequested()) return;
        PumpOneMessage();
        link(m_inserts.GetNext(pos));
    }
    for (POSITION pos = m_definitions.GetHeadPosition(); pos != nullptr;) {
        if (IsStopRequested()) return;
        PumpOneMessage();
        JwElementList& members = m_definitions.GetNext(pos)->GetMembers();
        for (POSITION at = members.GetHeadPosition(); at != nullptr;) {
            CJwCommonElem* member = members.GetNext(at);
            if (member->GetKind() == kJwKindBlockInsert) link(static_cast<CJwBlock*>(member));
        }
    }
}

void CJwElement::BuildBlocks() {
    for (POSITION pos = m_inserts.GetHeadPosition(); pos != nullptr;) {
        if (IsStopRequested()) return;
        PumpOneMessage();
        CreateHostBlocks(m_inserts.GetNext(pos), 1);
    }
}

uint64_t CJwElement::CreateHostBlocks(CJwBlock* insert, int checkFlag) {
    std::vector<const JwElementList*> path;
    return CreateHostBlocksOnPath(insert, checkFlag, path);
}

uint64_t CJwElement::CreateHostBlocksOnPath(CJwBlock* insert, int checkFlag, std::vector<const JwElementList*>& path) {
    if (insert == nullptr || insert->GetMembers() == nullptr) return 0;
    const JwElementList* members = insert->GetMembers();
    if (std::find(path.begin(), path.end(), members) != path.end() || !HasRoomForComposite(path)) {
        JwReportError(ConversionErrorCode::BadBlockList);
        return 0;
    }
    path.push_back(members);
    const uint64_t list = HostCreateEntityList();
    uint64_t group = 0;
    for (POSITION pos = members->GetHeadPosition(); pos != nullptr && list != 0;) {
        if (IsStopRequested()) break;
        PumpOneMessage();
        CJwCommonElem* member = members->GetNext(pos);
        const WORD ownGroup = member->GetLayerGroup();
        const WORD ownLayer = member->GetLayer();
        if (!insert->KeepsMemberLayers()) member->SetLayerGroup(insert->GetLayerGroup()).SetLayer(insert->GetLayer());
        const uint64_t entity = BuildBlockMember(member, path);
        // The definition serves every insert of it: its members keep their own layers.
        member->SetLayerGroup(ownGroup).SetLayer(ownLayer);
        if (entity == 0) continue;
        m_imageStringMember = 0;
        if (member->GetKind() == kJwKindText && m_imageStrings != nullptr &&
            static_cast<CJwString*>(member)->IsImageString()) {
            m_imageStrings->push_back(entity);
            m_imageStringMember = 1;
        }
        if (TransformBlockEntity(entity, insert, checkFlag) == 0 && checkFlag) {
            DropBlockMember(m_imageStrings, 0, entity);
            continue;
        }
        if (group != 0) {
            HostAddToGroup(reinterpret_cast<const void*>(group), entity, 0);
            continue;
        }
        HostAppendToList(list, entity);
        group = MakeHostComposite(list, JwLayerNumber(*insert));
        if (group == 0) continue;
        const CString name = NameBeforeAt(insert->GetName());
        if (!name.IsEmpty()) HostSetGroupName(group, name);
        JwKeepBlockName(group, insert->GetName());
    }
    path.pop_back();
    if (list != 0) HostFreeEntityList(list);
    return group;
}

bool CJwElement::HasRoomForComposite(const std::vector<const JwElementList*>& path) {
    return int(path.size()) < kMaxBlockDepth;
}

uint64_t CJwElement::BuildBlockMember(CJwCommonElem* member, std::vector<const JwElementList*>& path) {
    switch (member->GetKind()) {
        case kJwKindBlockInsert:
            return CreateHostBlocksOnPath(static_cast<CJwBlock*>(member), 0, path);
        case kJwKindDimension:
            // Its composite would lie deeper than a store holds and the export writes.
            if (!HasRoomForComposite(path)) {
                JwReportError(ConversionErrorCode::BadBlockList);
                return 0;
            }
            return BuildDimension(static_cast<CJwParallelDim*>(member), 1);
        default:
            return BuildPlainElement(member, 1);
    }
}

namespace {

bool IsIdentity(const GeoMatrix& m) {
    return m.m00 == 1 && m.m01 == 0 && m.m10 == 0 && m.m11 == 1 && m.tx == 0 && m.ty == 0;
}

}  // namespace

uint64_t CJwElement::TransformBlockEntity(uint64_t entity, const CJwBlock* insert, int checkFlag) {
    HostEntityRecord record{};
    if (entity == 0 || insert == nullptr || HostReadEntity(entity, 0, &record) == nullptr) return 0;
    const uint16_t type = hr::Get<uint16_t>(&record, hr::kType);
    if (type == hr::kComposite && hr::Get<uint16_t>(&record, hr::kKind) == kRegionSubKind) {
        GeoMatrix matrix{};
        if (BuildInsertMatrix(insert, hr::Layer(&record), &matrix)) {
            TransformRegion(entity, matrix);
            JwPlaceKeptSolid(entity, insert->GetScaleX(), insert->GetScaleY(), insert->GetRotation(),
                             {insert->GetInsertX(), insert->GetInsertY()});
        }
        return entity;
    }
    if (type == hr::kComposite || type == hr::kGroup) {
        for (uint64_t member = HostFirstGroupMember(entity); member != 0;) {
            const uint64_t next = HostNextGroupMember(member);
            if (TransformBlockEntity(member, insert, checkFlag) == 0 && checkFlag) {
                DropBlockMember(m_imageStrings, entity, member);
            }
            member = next;
        }
        // A group whose every member was refused is refused with them.
        return checkFlag && HostFirstGroupMember(entity) == 0 ? 0 : entity;
    }
    GeoMatrix matrix{};
    if (!BuildInsertMatrix(insert, hr::Layer(&record), &matrix)) return entity;
    HostEntityRecord moved = record;
    // An insert at the origin, unscaled and unturned, leaves its members as they are: put through
    // the matrix, a slanted text's direction and height would be normalised again and move by a
    // bit at every trip through a file.
    if (!IsIdentity(matrix)) {
        GeoTransformEntity(&moved, &record, matrix);
        HostReplaceEntity(entity, 0, &moved);
    }
    if (type == hr::kText) {
        GeoMatrix turn{};
        if (BuildTextTurnMatrix(insert, &moved, &turn)) {
            HostEntityRecord turned{};
            GeoTransformEntity(&turned, &moved, turn);
            moved = turned;
            HostReplaceEntity(entity, 0, &moved);
        }
        SetImageStringScale(entity, insert);
    }
    if (checkFlag && !CheckPlacedMember(&moved)) return 0;
    return entity;
}

namespace {

// One item of a region's loop through the matrix, as the host's record of it would go: an arc's
// centre, radius and direction, an elliptic arc's centre, axis end, ratio and direction; a
// segment moves its start point only. Without an item, the region's reference point.
void TransformRegionItem(GeoPoint* point, HostRegionLoopItem* item, void* context) {
    const GeoMatrix& matrix = *static_cast<const GeoMatrix*>(context);
    GeoTransformPoint(point, *point, matrix);
    if (item == nullptr || item->kind == kHostLoopSegment) return;
    const bool arc = item->kind == kHostLoopArc;
    HostEntityRecord record{};
    void* r = record.bytes;
    hr::Set<uint16_t>(r, hr::kType, arc ? hr::kArc : hr::kEllipticArc);
    hr::SetPoint(r, hr::kCentre, {item->centre[0], item->centre[1]});
    if (arc) {
        hr::Set<double>(r, hr::kRadius, item->radiusOrAxis[0]);
        hr::Set<uint16_t>(r, hr::kArcDirection, item->direction);
    } else {
        hr::SetPoint(r, hr::kAxisEnd, {item->radiusOrAxis[0], item->radiusOrAxis[1]});
        hr::Set<double>(r, hr::kAxisRatio, item->ratio);
        hr::Set<uint16_t>(r, hr::kEllipticDirection, item->direction);
    }
    HostEntityRecord moved{};
    GeoTransformEntity(moved.bytes, record.bytes, matrix);
    const GeoPoint centre = PointAt(moved.bytes, hr::kCentre);
    item->centre[0] = centre.x;
    item->centre[1] = centre.y;
    if (arc) {
        item->radiusOrAxis[0] = hr::Get<double>(moved.bytes, hr::kRadius);
        item->direction = hr::Get<uint16_t>(moved.bytes, hr::kArcDirection);
        return;
    }
    const GeoPoint axisEnd = PointAt(moved.bytes, hr::kAxisEnd);
    item->radiusOrAxis[0] = axisEnd.x;
    item->radiusOrAxis[1] = axisEnd.y;
    item->ratio = hr::Get<double>(moved.bytes, hr::kAxisRatio);
    item->direction = hr::Get<uint16_t>(moved.bytes, hr::kEllipticDirection);
}

}  // namespace

int CJwElement::TransformRegion(uint64_t region, const GeoMatrix& matrix) {
    if (region == 0) return 0;
    if (const uint64_t seed = HostFirstGroupMember(region)) {
        HostEntityRecord record{};
        if (HostReadEntity(seed, 0, &record) != nullptr) {
            GeoPoint at = PointAt(record.bytes, hr::kPointAt);
            GeoTransformPoint(&at, at, matrix);
            hr::SetPoint(record.bytes, hr::kPointAt, at);
            HostReplaceEntity(seed, 0, &record);
        }
    }
    GeoMatrix context = matrix;
    return HostRewriteRegionLoops(region, TransformRegionItem, &context);
}

// S (scales about the origin) first, then R (the insert's angle), then T (to the insertion point
// times the scale of the entity's layer group). The block is composed on paper: a member built at
// its group's scale k is k times its paper figure, and k (P + R S m) = k P + R S (k m), so each
// built entity, nested ones too, moves by the insertion point at its own group's scale.
int CJwElement::BuildInsertMatrix(const CJwBlock* insert, int hostLayer, GeoMatrix* matrix) const {
    if (insert == nullptr || matrix == nullptr) return 0;
    const double s0 = JwImportLayerScale(m_layer, hostLayer);
    const GeoPoint origin{0, 0};
    GeoPoint direction{};
    GeoDirectionFromAngle(&direction, insert->GetRotation());
    const GeoMatrix scale = GeoMatrixScaleAbout(origin, insert->GetScaleX(), insert->GetScaleY());
    const GeoMatrix rotation = GeoMatrixRotationAbout(origin, direction);
    const GeoMatrix translation = GeoMatrixTranslation({insert->GetInsertX() * s0, insert->GetInsertY() * s0});
    *matrix = GeoMatrixMultiply(translation, GeoMatrixMultiply(rotation, scale));
    return 1;
}

// A text of an insert mirrored in y is turned by half a turn about its frame.
int CJwElement::BuildTextTurnMatrix(const CJwBlock* insert, const void* textRecord, GeoMatrix* matrix) const {
    if (insert == nullptr || textRecord == nullptr || matrix == nullptr || !(insert->GetScaleY() < 0)) return 0;
    GeoTextFrame frame{};
    std::memcpy(&frame, static_cast<const uint8_t*>(textRecord) + hr::kFrame, sizeof frame);
    GeoPoint centre{};
    if (m_imageStringMember) {
        GeoPoint c1{}, c2{}, c3{}, c4{};
        GeoTextFrameCorners(frame, &c1, &c2, &c3, &c4);
        centre = {(c2.x + c3.x) / 2, (c2.y + c3.y) / 2};
    } else {
        centre = {(frame.x1 + frame.x2) / 2, (frame.y1 + frame.y2) / 2};
    }
    GeoPoint halfTurn{};
    GeoDirectionFromAngle(&halfTurn, kPi);
    *matrix = GeoMatrixRotationAbout(centre, halfTurn);
    return 1;
}

void CJwElement::SetImageStringScale(uint64_t entity, const CJwBlock* insert) const {
    if (!m_imageStringMember || insert == nullptr) return;
    const double scales[2] = {insert->GetScaleX(), insert->GetScaleY()};
    if (scales[0] < 0 && scales[1] < 0) return;
    if (std::fabs(scales[0]) == 1.0 && std::fabs(scales[1]) == 1.0) return;
    HostExtAttrRecord attribute = HostMakeExtAttrRecord(kImageStringScaleId, kImageStringScaleName);
    attribute.length = int32_t(sizeof scales);
    attribute.data = reinterpret_cast<uint64_t>(scales);
    HostSetExtAttr(kOwnerEntity, entity, &attribute);
}

int CJwElement::CheckEntitySize(const void* record) {
    if (record == nullptr) return 1;
    const double t = HostGetDistanceTolerance();
    const uint16_t type = hr::Get<uint16_t>(record, hr::kType);
    auto sameDirections = [record](size_t startCos, size_t endCos) {
        return !hr::ExportEndsApart(PointAt(record, startCos), PointAt(record, endCos), HostGetAngleTolerance());
    };
    ConversionErrorCode code{};
    switch (type) {
        case hr::kLine:
            if (!(GeoDistance(PointAt(record, hr::kLineStart), PointAt(record, hr::kLineEnd)) > t)) {
                code = ConversionErrorCode::BadLine;
            }
            break;
        case hr::kCircle:
            if (!(hr::Get<double>(record, hr::kRadius) > t)) code = ConversionErrorCode::BadCircle;
            break;
        case hr::kArc:
            if (!(hr::Get<double>(record, hr::kRadius) > t) || sameDirections(hr::kArcStartCos, hr::kArcEndCos)) {
                code = ConversionErrorCode::BadArc;
            }
            break;
        case hr::kText: {
            const double height = hr::Get<double>(record, hr::kHeight);
            if (!(height > t) || !(height * hr::Get<double>(record, hr::kWidthFactor) > t)) {
                code = ConversionErrorCode::BadText;
            }
            break;
        }
        case hr::kEllipse:
        case hr::kEllipticArc: {
            const bool flat = !(GeoDistance(PointAt(record, hr::kCentre), PointAt(record, hr::kAxisEnd)) > t);
            if (type == hr::kEllipse && flat) code = ConversionErrorCode::BadEllipse;
            if (type == hr::kEllipticArc && (flat || sameDirections(hr::kEllipticStartCos, hr::kEllipticEndCos))) {
                code = ConversionErrorCode::BadEllipticArc;
            }
            break;
        }
        default:
            break;
    }
    if (code == ConversionErrorCode{}) return 1;
    JwReportError(code);
    return 0;
}
