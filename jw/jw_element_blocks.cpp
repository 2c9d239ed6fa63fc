// Building what the element section read: plain elements and dimensions through the import
// builder, and blocks once the stream is read. Every insert is linked to the last definition of
// its number; each top-level insert becomes one host group of its definition's members, built
// anew and moved by the insert's placement, nested inserts becoming nested groups. A definition
// already on the building path, or a block or a dimension whose composite would lie deeper than
// kMaxBlockDepth, is refused with 213. A definition that makes nothing (JwLevelsBuildingNothing)
// is not opened: refused with 213 where opening it would refuse something, else passed over.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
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
#include "jw/jw_block_expansion.h"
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

// A refused member goes: out of the group that holds it and of the image strings, then deleted
// with what it still holds (a fill region its seed point).
void DropBlockMember(JwImageStringList* imageStrings, uint64_t owner, uint64_t entity) {
    HostEntityRecord record{};
    const uint16_t type = HostReadEntity(entity, 0, &record) != nullptr ? hr::Type(&record) : 0;
    if (type == hr::kComposite || type == hr::kGroup) {
        for (uint64_t member = HostFirstGroupMember(entity); member != 0; member = HostFirstGroupMember(entity)) {
            DropBlockMember(imageStrings, entity, member);
        }
    }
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
    m_levelsBuildingNothing = JwLevelsBuildingNothing(m_definitions);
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
    // A definition that makes nothing is not opened: where it would refuse what lies too deep or
    // round a ring, it is refused.
    if (const auto found = m_levelsBuildingNothing.find(members);
        found != m_levelsBuildingNothing.end() && found->second != kJwBuildsSomething) {
        if (size_t(found->second) + path.size() > size_t(kMaxBlockDepth))
            JwReportError(ConversionErrorCode::BadBlockList);
        return 0;
    }
    if (std::find(path.begin(), path.end(), members) != path.end() || !HasRoomForComposite(path)) {
        JwReportError(ConversionErrorCode::BadBlockList);
        return 0;
    }
    path.push_back(members);
    // The list that makes the group comes with the first member built.
    uint64_t list = 0;
    uint64_t group = 0;
    for (POSITION pos = members->GetHeadPosition(); pos != nullptr;) {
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
        if (TransformBlockEntity(entity, insert, checkFlag) == 0) {
            DropBlockMember(m_imageStrings, 0, entity);
            continue;
        }
        if (group != 0) {
            HostAddToGroup(reinterpret_cast<const void*>(group), entity, 0);
            continue;
        }
        if (list == 0 && (list = HostCreateEntityList()) == 0) {
            DropBlockMember(m_imageStrings, 0, entity);
            break;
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

// The places, lengths and directions of a member's record that its insert moves; 0 ends a list.
struct MovedFields {
    uint16_t type;
    size_t points[3];
    size_t lengths[4];
    size_t directions[3];
};

constexpr MovedFields kMovedFields[] = {
    {hr::kLine, {hr::kLineStart, hr::kLineEnd}, {}, {}},
    {hr::kPoint, {hr::kPointAt}, {}, {}},
    {hr::kCircle, {hr::kCentre}, {hr::kRadius}, {}},
    {hr::kArc, {hr::kCentre}, {hr::kRadius}, {hr::kArcStartCos, hr::kArcEndCos}},
    {hr::kEllipse, {hr::kCentre, hr::kAxisEnd}, {}, {}},
    {hr::kEllipticArc, {hr::kCentre, hr::kAxisEnd}, {}, {hr::kEllipticStartCos, hr::kEllipticEndCos}},
    {hr::kText,
     {hr::kOrigin, hr::kFrame, hr::kFrame + 16},
     {hr::kOffsetX, hr::kOffsetY, hr::kHeight, hr::kSpacing},
     {hr::kBaseCos, hr::kFrame + 32}},
};

const MovedFields* MovedFieldsOf(uint16_t type) {
    for (const MovedFields& fields : kMovedFields) {
        if (fields.type == type) return &fields;
    }
    return nullptr;
}

bool Finite(GeoPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Whether the geometry library maps the point through the matrix as it is: it gives a point that is
// not finite, or whose products with the matrix are not, as its failure point (1e10, 1e10), which
// lies inside what a drawing holds.
bool Maps(GeoPoint p, const GeoMatrix& m) {
    for (const double v : {p.x * m.m00, p.y * m.m01, p.x * m.m10, p.y * m.m11, m.tx, m.ty}) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

constexpr GeoPoint kNowhere{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};

// Whether the matrix scales its two axes apart, beyond the distance tolerance of their ratio (as the
// geometry library's general transform judges it): then a circle it places is an ellipse. A turn or
// a mirror, the placement of an insert at equal scales, scales none apart.
bool Stretches(const GeoMatrix& m) {
    const double ratio = std::hypot(m.m01, m.m11) / std::hypot(m.m00, m.m10);
    return std::isfinite(ratio) && ratio > 0 && !GeoValuesEqual(ratio, 1);
}

// The direction words of a circle and an ellipse, after the radius and after the ratio.
constexpr size_t kCircleDirection = hr::kRadius + 8;
constexpr size_t kEllipseDirection = hr::kAxisRatio + 8;

// A circle or arc as the ellipse or elliptic arc of ratio 1 that it is, its axis end at its radius
// along x, its sense and ends kept.
HostEntityRecord AsEllipse(const void* record) {
    const bool arc = hr::Type(record) == hr::kArc;
    HostEntityRecord ellipse{};
    std::memcpy(ellipse.bytes, record, hr::kHeaderBytes);
    hr::Set<uint16_t>(ellipse.bytes, hr::kType, arc ? hr::kEllipticArc : hr::kEllipse);
    const GeoPoint centre = hr::Point(record, hr::kCentre);
    hr::SetPoint(ellipse.bytes, hr::kCentre, centre);
    hr::SetPoint(ellipse.bytes, hr::kAxisEnd, {centre.x + hr::Double(record, hr::kRadius), centre.y});
    hr::Set<double>(ellipse.bytes, hr::kAxisRatio, 1.0);
    if (!arc) {
        hr::Set<uint16_t>(ellipse.bytes, kEllipseDirection, hr::Get<uint16_t>(record, kCircleDirection));
        return ellipse;
    }
    hr::SetPoint(ellipse.bytes, hr::kEllipticStartCos, hr::Point(record, hr::kArcStartCos));
    hr::SetPoint(ellipse.bytes, hr::kEllipticEndCos, hr::Point(record, hr::kArcEndCos));
    hr::Set<uint16_t>(ellipse.bytes, hr::kEllipticDirection, hr::Get<uint16_t>(record, hr::kArcDirection));
    return ellipse;
}

// An axis of an ellipse, as its end's offset from the centre, and the other axis's length over its own.
struct EllipseAxis {
    GeoPoint axis;
    double ratio;
};

// The axes of the ellipse c + p cos t + q sin t, which a matrix makes of an ellipse's half-axes (p
// and q, conjugate half-diameters), from the singular values of [p q] in closed form (the minor one
// as the area over the major, exact however flat the ellipse): the axis nearer p, pointing p's way,
// so that the axis end stays on the side of the centre where the matrix puts the ellipse's own.
EllipseAxis AxisOf(GeoPoint p, GeoPoint q) {
    const double e = (p.x + q.y) / 2, f = (p.x - q.y) / 2, g = (p.y + q.x) / 2, h = (p.y - q.x) / 2;
    const double major = std::hypot(e, h) + std::hypot(f, g);
    const double minor = std::fabs(p.x * q.y - p.y * q.x) / major;
    const double turn = (std::atan2(g, f) + std::atan2(h, e)) / 2;
    const GeoPoint u{std::cos(turn), std::sin(turn)};
    const double along = u.x * p.x + u.y * p.y, across = u.x * p.y - u.y * p.x;
    if (std::fabs(along) >= std::fabs(across)) {
        const double length = along < 0 ? -major : major;
        return {{u.x * length, u.y * length}, minor / major};
    }
    const double length = across < 0 ? -minor : minor;
    return {{-u.y * length, u.x * length}, major / minor};
}

GeoPoint MapVector(GeoPoint v, const GeoMatrix& m) { return {m.m00 * v.x + m.m01 * v.y, m.m10 * v.x + m.m11 * v.y}; }

// The axis end and ratio of an ellipse or elliptic arc that the matrix stretches, in `out`, which
// the geometry library's transform made of it (the centre and axis end where the matrix puts them,
// the ratio kept, which holds for a turn or a mirror only): where the placed half-axes stay
// perpendicular (a stretch along the ellipse's own axes, within the rounding of their product),
// the axis end stays and the ratio is the placed half-axes' lengths over each other; else the axes
// of the ellipse they make.
void SetStretchedAxes(void* out, const void* ellipse, const GeoMatrix& m) {
    const GeoPoint centre = hr::Point(ellipse, hr::kCentre), axisEnd = hr::Point(ellipse, hr::kAxisEnd);
    const GeoPoint p{axisEnd.x - centre.x, axisEnd.y - centre.y};
    const double ratio = hr::Double(ellipse, hr::kAxisRatio);
    const GeoPoint first = MapVector(p, m), second = MapVector({-p.y * ratio, p.x * ratio}, m);
    const double firstLength = std::hypot(first.x, first.y), secondLength = std::hypot(second.x, second.y);
    const double epsilon = std::numeric_limits<double>::epsilon();
    if (std::fabs(first.x * second.x + first.y * second.y) <= 4 * epsilon * firstLength * secondLength) {
        hr::Set<double>(out, hr::kAxisRatio, secondLength / firstLength);
        return;
    }
    const EllipseAxis placed = AxisOf(first, second);
    const GeoPoint placedCentre = hr::Point(out, hr::kCentre);
    hr::SetPoint(out, hr::kAxisEnd, {placedCentre.x + placed.axis.x, placedCentre.y + placed.axis.y});
    hr::Set<double>(out, hr::kAxisRatio, placed.ratio);
}

// The record placed by the factor k (about the origin) and then the matrix. The factor is applied
// here to every place and length, so that the matrix, of determinant 1 or -1, stays where the
// geometry library's guarded square roots hold (a direction is divided by at most 1e50, a length
// scaled by at most 1e50 and by nothing below 3.2e-9): placed by one matrix at scale 1e60, an arc's
// directions were no unit vectors and its radius 1e10 times too short. A matrix that stretches (an
// insert of unequal scales) makes a circle or arc the ellipse or elliptic arc it becomes, and gives
// an ellipse the axes it then has; placed as a circle of the scales' mean, the circle inscribed in
// a block's square crossed the sides of the rectangle that the square became. A place or direction
// the matrix cannot map, or that is no number, goes nowhere (NaN) rather than to the failure point,
// so that the member's check refuses it, through every nesting. A record of another type goes
// through the matrix of both.
void PlaceRecord(void* out, const void* record, double k, const GeoMatrix& matrix) {
    const MovedFields* fields = MovedFieldsOf(hr::Type(record));
    if (fields == nullptr) {
        GeoTransformEntity(out, record, GeoMatrixMultiply(matrix, GeoMatrixScale(k)));
        return;
    }
    HostEntityRecord scaled{};
    std::memcpy(scaled.bytes, record, sizeof scaled.bytes);
    for (const size_t at : fields->points) {
        if (at != 0) hr::SetPoint(scaled.bytes, at, {hr::Double(record, at) * k, hr::Double(record, at + 8) * k});
    }
    for (const size_t at : fields->lengths) {
        if (at != 0) hr::Set<double>(scaled.bytes, at, hr::Double(record, at) * k);
    }
    const uint16_t type = hr::Type(record);
    const bool curve = type == hr::kCircle || type == hr::kArc || type == hr::kEllipse || type == hr::kEllipticArc;
    const bool stretched = curve && Stretches(matrix);
    if (stretched && (type == hr::kCircle || type == hr::kArc)) {
        scaled = AsEllipse(scaled.bytes);
        fields = MovedFieldsOf(hr::Type(scaled.bytes));
    }
    GeoTransformEntity(out, scaled.bytes, matrix);
    if (stretched) SetStretchedAxes(out, scaled.bytes, matrix);
    for (const size_t at : fields->points) {
        if (at != 0 && !Maps(hr::Point(scaled.bytes, at), matrix)) hr::SetPoint(out, at, kNowhere);
    }
    for (const size_t at : fields->directions) {
        if (at != 0 && !Finite(hr::Point(scaled.bytes, at))) hr::SetPoint(out, at, kNowhere);
    }
}

// A point placed as PlaceRecord places a record's.
GeoPoint PlacePoint(GeoPoint p, double k, const GeoMatrix& matrix) {
    const GeoPoint scaled{p.x * k, p.y * k};
    if (!Maps(scaled, matrix)) return kNowhere;
    GeoPoint placed{};
    GeoTransformPoint(&placed, scaled, matrix);
    return placed;
}

}  // namespace

int CJwElement::BlockMemberFault(const void* record) {
    const MovedFields* fields = MovedFieldsOf(hr::Type(record));
    if (fields == nullptr) return 0;
    bool finite = true;
    for (const size_t at : fields->points) finite = finite && (at == 0 || Finite(hr::Point(record, at)));
    for (const size_t at : fields->lengths) finite = finite && (at == 0 || std::isfinite(hr::Double(record, at)));
    for (const size_t at : fields->directions) finite = finite && (at == 0 || Finite(hr::Point(record, at)));
    return finite ? 0 : ShapeFault(record);
}

uint64_t CJwElement::TransformBlockEntity(uint64_t entity, const CJwBlock* insert, int checkFlag) {
    HostEntityRecord record{};
    if (entity == 0 || insert == nullptr || HostReadEntity(entity, 0, &record) == nullptr) return 0;
    const uint16_t type = hr::Get<uint16_t>(&record, hr::kType);
    if (type == hr::kComposite && hr::Get<uint16_t>(&record, hr::kKind) == kRegionSubKind) {
        return PlaceBlockRegion(entity, hr::Layer(&record), insert, checkFlag);
    }
    if (type == hr::kComposite || type == hr::kGroup) {
        for (uint64_t member = HostFirstGroupMember(entity); member != 0;) {
            const uint64_t next = HostNextGroupMember(member);
            if (TransformBlockEntity(member, insert, checkFlag) == 0) DropBlockMember(m_imageStrings, entity, member);
            member = next;
        }
        // A group whose every member was refused is refused with them.
        return checkFlag && HostFirstGroupMember(entity) == 0 ? 0 : entity;
    }
    double k = 1;
    GeoMatrix matrix{};
    if (!BuildInsertMatrix(insert, hr::Layer(&record), &k, &matrix)) return entity;
    HostEntityRecord moved = record;
    // An insert at the origin, unscaled and unturned, leaves its members as they are: put through
    // the matrix, a slanted text's direction and height would be normalised again and move by a
    // bit at every trip through a file.
    if (k != 1 || !IsIdentity(matrix)) {
        PlaceRecord(&moved, &record, k, matrix);
        HostReplaceEntity(entity, 0, &moved);
    }
    if (type == hr::kText) {
        GeoMatrix turn{};
        if (BuildTextTurnMatrix(insert, &moved, &turn)) {
            HostEntityRecord turned{};
            PlaceRecord(&turned, &moved, 1, turn);
            moved = turned;
            HostReplaceEntity(entity, 0, &moved);
        }
        SetImageStringScale(entity, insert);
    }
    if (checkFlag && !CheckPlacedMember(&moved)) return 0;
    return entity;
}

// A fill region moved by its insert, with the solid it was read from. The top-level insert's
// region is checked where it lands (`HeldPlacedRegion`) and refused (211) beyond what a drawing
// holds; so is one whose loops the host would not set again, at any depth.
uint64_t CJwElement::PlaceBlockRegion(uint64_t region, int hostLayer, const CJwBlock* insert, int checkFlag) {
    double k = 1;
    GeoMatrix matrix{};
    if (!BuildInsertMatrix(insert, hostLayer, &k, &matrix)) return region;
    if (!TransformRegion(region, matrix, k) ||
        (checkFlag && !HeldPlacedRegion(region, JwImportLayerScale(m_layer, hostLayer)))) {
        JwReportError(ConversionErrorCode::BadSolid);
        return 0;
    }
    JwPlaceKeptSolid(region, insert->GetScaleX(), insert->GetScaleY(), insert->GetRotation(),
                     {insert->GetInsertX(), insert->GetInsertY()});
    return region;
}

// Whether a drawing holds the region as its inserts placed it, as the import holds a solid it reads:
// its seed and reference points within 1e100, every loop item as `HostHeldLoopItem` holds it, and a
// loop of segments only a polygon whose first corners lie apart on paper (the host's coordinates
// over the scale of the region's layer group, `CJwRegion::MakesPolygonRegion`), so that the solid
// the export writes of it comes back.
bool CJwElement::HeldPlacedRegion(uint64_t region, double scale) {
    HostRegionInfo info{};
    HostEntityRecord seed{};
    const uint64_t seedPoint = HostFirstGroupMember(region);
    if (HostGetRegionInfo(region, &info) == 0 || seedPoint == 0 || HostReadEntity(seedPoint, 0, &seed) == nullptr) {
        return false;
    }
    const GeoPoint at = PointAt(seed.bytes, hr::kPointAt);
    if (!hr::HeldPoint(at.x, at.y) || !hr::HeldPoint(info.reference[0], info.reference[1])) return false;
    for (uint16_t i = 0; i < info.loopCount; ++i) {
        const uint64_t loop = HostGetRegionLoop(region, i);
        const uint16_t count = HostRegionLoopItemCount(loop);
        GeoPoint corners[4] = {};
        bool segmentsOnly = true;
        for (uint16_t j = 0; j < count; ++j) {
            GeoPoint start{};
            HostRegionLoopItem item{};
            HostReadRegionLoopItem(loop, j, &start, &item);
            HostReadRegionLoopEntity(loop, j, &start);
            if (!HostHeldLoopItem(start, item)) return false;
            segmentsOnly = segmentsOnly && item.kind == kHostLoopSegment;
            if (j < 4) corners[j] = {start.x / scale, start.y / scale};
        }
        if (count == 0 || (segmentsOnly && (count < 3 || !CJwRegion::MakesPolygonRegion(corners)))) return false;
    }
    return true;
}

namespace {

struct RegionPlacement {
    GeoMatrix matrix;
    double k;
};

// One item of a region's loop placed as PlaceRecord places a record, as the host's record of it
// would go: an arc's centre, radius and direction, an elliptic arc's centre, axis end, ratio and
// direction, an arc that the placement stretches becoming the elliptic arc it places; a segment
// moves its start point only. Without an item, the region's reference point.
void TransformRegionItem(GeoPoint* point, HostRegionLoopItem* item, void* context) {
    const auto& placement = *static_cast<const RegionPlacement*>(context);
    *point = PlacePoint(*point, placement.k, placement.matrix);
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
    PlaceRecord(moved.bytes, record.bytes, placement.k, placement.matrix);
    const GeoPoint centre = PointAt(moved.bytes, hr::kCentre);
    item->centre[0] = centre.x;
    item->centre[1] = centre.y;
    if (hr::Type(moved.bytes) == hr::kArc) {
        item->radiusOrAxis[0] = hr::Get<double>(moved.bytes, hr::kRadius);
        item->direction = hr::Get<uint16_t>(moved.bytes, hr::kArcDirection);
        return;
    }
    const GeoPoint axisEnd = PointAt(moved.bytes, hr::kAxisEnd);
    if (arc) item->kind = kHostLoopEllipticArc;
    item->radiusOrAxis[0] = axisEnd.x;
    item->radiusOrAxis[1] = axisEnd.y;
    item->ratio = hr::Get<double>(moved.bytes, hr::kAxisRatio);
    item->direction = hr::Get<uint16_t>(moved.bytes, hr::kEllipticDirection);
}

}  // namespace

int CJwElement::TransformRegion(uint64_t region, const GeoMatrix& matrix, double k) {
    if (region == 0) return 0;
    if (const uint64_t seed = HostFirstGroupMember(region)) {
        HostEntityRecord record{};
        if (HostReadEntity(seed, 0, &record) != nullptr) {
            hr::SetPoint(record.bytes, hr::kPointAt, PlacePoint(PointAt(record.bytes, hr::kPointAt), k, matrix));
            HostReplaceEntity(seed, 0, &record);
        }
    }
    RegionPlacement placement{matrix, k};
    return HostRewriteRegionLoops(region, TransformRegionItem, &placement);
}

// The insert's placement of an entity on the host layer as a factor k and a matrix of determinant
// 1 or -1 after it (k times the matrix is the whole placement): S (the scales about the origin, k
// their geometric mean, exactly the scale when both are as large), then R (the insert's angle),
// then T (to the insertion point times the scale of the entity's layer group). The block is
// composed on paper: a member built at its group's scale g is g times its paper figure, and
// g (P + R S m) = g P + R S (g m), so each built entity, nested ones too, moves by the insertion
// point at its own group's scale.
int CJwElement::BuildInsertMatrix(const CJwBlock* insert, int hostLayer, double* k, GeoMatrix* matrix) const {
    if (insert == nullptr || k == nullptr || matrix == nullptr) return 0;
    const double s0 = JwImportLayerScale(m_layer, hostLayer);
    const double sx = insert->GetScaleX(), sy = insert->GetScaleY();
    *k = std::fabs(sx) == std::fabs(sy) ? std::fabs(sx) : std::sqrt(std::fabs(sx)) * std::sqrt(std::fabs(sy));
    const GeoPoint origin{0, 0};
    GeoPoint direction{};
    GeoDirectionFromAngle(&direction, insert->GetRotation());
    const GeoMatrix scale = GeoMatrixScaleAbout(origin, sx / *k, sy / *k);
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
