// Building host entities from Jw_cad elements: the record header from the element's attributes,
// the body of each type from its geometry times the scale of its layer group, the size tests with
// the host's distance tolerance, and the point marker of points.
#include "conversion/jw_import_converter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "conversion/conversion_error.h"
#include "conversion/extr_cmd_dll.h"
#include "conversion/pen_conversion_table.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_text.h"
#include "geometry/geo_vector.h"
#include "host/host_display.h"
#include "host/host_entity_ops.h"
#include "host/host_ext_attr.h"
#include "host/host_group.h"
#include "host/host_tolerance.h"
#include "jw/jw_arc.h"
#include "jw/jw_element.h"
#include "jw/jw_layer.h"
#include "jw/jw_line.h"
#include "jw/jw_point.h"
#include "jw/jw_string.h"

namespace hr = host_record;

namespace {

constexpr uint16_t kAuxiliaryLineKind = 10;
constexpr uint16_t kAuxiliaryPointKind = 15;
constexpr int kAuxiliaryPen = 9;
constexpr double kMaxAxisRatio = 10;
constexpr double kMinAxisRatio = 0.0001;
constexpr WORD kTextFlag10000 = 0x0001;
constexpr WORD kTextFlag20000 = 0x0010;
constexpr uint16_t kHostTextBit20000 = 0x2;
constexpr uint16_t kHostTextBit10000 = 0x4;
constexpr uint16_t kHostTextVertical = 0x20;

// Marker kinds of the "PointMarker" attribute.
constexpr int32_t kMarkerTemporary = 7;
constexpr int32_t kMarkerFlagged = 2;
constexpr int32_t kMarkerPlain = 3;

void Report(ConversionErrorCode code) {
    if (CExtrCmdDLL* app = ConvGetApp()) app->ReportError(code);
}

// The sub-line rule of a format (1 JWW, 0 JWC); outside a run the rules' default, on.
int SubLineRule(int formatFlag) {
    CExtrCmdDLL* app = ConvGetApp();
    if (app == nullptr) return 1;
    CImportTransRuleCtl& rules = app->GetImportRules();
    return formatFlag == kJwFormatJwc ? rules.GetJwcSubLine() : rules.GetJwwSubLine();
}

int HostLayerOf(const CJwCommonElem& element) {
    const int jwLayer = element.GetLayerGroup() * 16 + element.GetLayer();
    CExtrCmdDLL* app = ConvGetApp();
    if (app == nullptr) return jwLayer < 256 ? jwLayer : 0;
    return app->GetImportRules().GetHostLayer(jwLayer);
}

// The format flag of the element kinds that carry one; texts count as JWW.
int FormatOf(const CJwCommonElem& element) {
    switch (element.GetKind()) {
        case kJwKindLine:
            return static_cast<const CJwLine&>(element).GetFormatFlag();
        case kJwKindPoint:
            return static_cast<const CJwPoint&>(element).GetFormatFlag();
        case kJwKindArc:
        case kJwKindCircle:
            return static_cast<const CJwDiameter&>(element).GetFormatFlag();
        case kJwKindEllipse:
        case kJwKindEllipticArc:
            return static_cast<const CJwEllipse&>(element).GetFormatFlag();
        default:
            return kJwFormatJww;
    }
}

bool AtMost(double value, double tolerance) { return !(value > tolerance); }

// Whether the distance from a to b (GeoDistance) is certainly above the tolerance, told without
// the square root: one offset beyond twice the tolerance and beyond 1e-8 settles it, while both
// offsets are finite and far from overflowing their squares. Otherwise the distance decides.
// The tests are joined without short cuts: which offset settles it follows the line's direction,
// which no branch could guess from one line to the next.
bool SurelyApart(GeoPoint a, GeoPoint b, double tolerance) {
    const double dx = std::fabs(a.x - b.x);
    const double dy = std::fabs(a.y - b.y);
    const double least = std::max(2 * tolerance, 1e-8);
    return (dx < 1e50) & (dy < 1e50) & ((dx > least) | (dy > least));
}

void SetDirection(void* record, size_t offset, double x, double y) { hr::SetPoint(record, offset, GeoPoint{x, y}); }

// Copies a font name into the 32-byte field: at most 31 bytes, never half a double-byte character.
void SetFontName(void* record, const CString& name) {
    char* field = reinterpret_cast<char*>(record) + hr::kFontName;
    std::memset(field, 0, hr::kFontNameBytes);
    int length = 0;
    for (const char* at = name; *at != 0;) {
        const int bytes = GeoTextCharBytes(at);
        if (length + bytes > int(hr::kFontNameBytes) - 1) break;
        length += bytes;
        at += bytes;
    }
    std::memcpy(field, static_cast<const char*>(name), size_t(length));
}

}  // namespace

JwImportConverter::JwImportConverter() { std::memset(m_record.bytes, 0, sizeof m_record.bytes); }

void JwImportConverter::SetLayer(CJwLayer* layers) {
    if (layers != nullptr) m_layerTable = layers;
}

void JwImportConverter::SetPenTable(PenConversionTable* pens) {
    if (pens != nullptr) m_penTable = pens;
}

uint16_t JwImportConverter::MapKind(int jwKind) {
    switch (jwKind) {
        case kJwKindLine:
            return hr::kLine;
        case kJwKindPoint:
            return hr::kPoint;
        case kJwKindArc:
            return hr::kArc;
        case kJwKindText:
            return hr::kText;
        case kJwKindCircle:
            return hr::kCircle;
        case kJwKindEllipse:
            return hr::kEllipse;
        case kJwKindEllipticArc:
            return hr::kEllipticArc;
        default:
            return 0;
    }
}

double JwImportConverter::Scale() const { return JwImportLayerScale(m_layerTable, hr::Layer(m_record.bytes)); }

double JwImportConverter::ScaleOf(const CJwCommonElem& element) const {
    return JwImportLayerScale(m_layerTable, HostLayerOf(element));
}

void JwImportConverter::FillHead(const CJwCommonElem& element) {
    // Every entity starts from a cleared record, so no field of the one before survives. Only the
    // bytes the one before may have used are cleared: a line after a line clears 68 bytes, not 228.
    std::memset(m_record.bytes, 0, m_recordUsed);
    void* r = m_record.bytes;
    const uint16_t type = MapKind(element.GetKind());
    hr::Set<uint16_t>(r, hr::kType, type);
    // A build writes the header and its type's body, and the host reads and writes no more than
    // the record of its type.
    m_recordUsed = std::max<size_t>(hr::kHeaderBytes, HostEntityRecordSize(type));
    hr::Set<uint16_t>(r, hr::kLayer, static_cast<uint16_t>(HostLayerOf(element)));
    hr::Set<int16_t>(r, hr::kColour, static_cast<int16_t>(m_penTable->GetHostColor(element.GetPenColour())));
    if (type == hr::kPoint || type == hr::kText) return;
    hr::Set<uint8_t>(r, hr::kLineType, static_cast<uint8_t>(m_penTable->GetHostLineType(element.GetPenStyle())));
    const int width = element.GetPenWidth() != 0 ? m_penTable->FindHostWidth(element.GetPenWidth())
                                                 : m_penTable->GetHostWidth(element.GetPenColour());
    hr::Set<uint8_t>(r, hr::kLineWidth, static_cast<uint8_t>(width));
}

// The sub-line rule is looked up only for an auxiliary element, the one it decides about.
int JwImportConverter::ApplyAuxiliaryRule(const CJwCommonElem& element) {
    const int kind = element.GetKind();
    if (kind == kJwKindText) return 1;
    const auto* point = kind == kJwKindPoint ? static_cast<const CJwPoint*>(&element) : nullptr;
    const bool auxiliary = point != nullptr
                               ? point->GetTemporary() != 0 || point->GetPenColour() == kAuxiliaryPen
                               : element.GetPenStyle() == kAuxiliaryPen || element.GetPenColour() == kAuxiliaryPen;
    if (!auxiliary) return 1;
    const bool kept = point != nullptr ? SubLineRule(point->GetFormatFlag()) != 0 || point->GetSolidPointMark() != 0
                                       : SubLineRule(FormatOf(element)) != 0;
    if (!kept) {
        ++m_leftOutByRule;
        return 0;
    }
    hr::Set<uint16_t>(m_record.bytes, hr::kKind, kind == kJwKindPoint ? kAuxiliaryPointKind : kAuxiliaryLineKind);
    return 1;
}

int JwImportConverter::BuildGeometry(CJwCommonElem& element, int blockMemberFlag) {
    FillHead(element);
    if (!ApplyAuxiliaryRule(element)) return 0;
    switch (hr::Type(m_record.bytes)) {
        case hr::kLine:
            return BuildLine(element, blockMemberFlag);
        case hr::kPoint:
            return BuildPoint(element);
        case hr::kCircle:
            return BuildCircle(element, blockMemberFlag);
        case hr::kArc:
            return BuildArc(element, blockMemberFlag);
        case hr::kEllipse:
        case hr::kEllipticArc:
            return BuildEllipse(element, blockMemberFlag);
        case hr::kText:
            return BuildText(element, blockMemberFlag);
        default:
            return 0;
    }
}

int JwImportConverter::BuildLine(CJwCommonElem& element, int blockMemberFlag) {
    const auto& line = static_cast<const CJwLine&>(element);
    const double s = Scale();
    const GeoPoint start{line.GetStartX() * s, line.GetStartY() * s};
    const GeoPoint end{line.GetEndX() * s, line.GetEndY() * s};
    if (!blockMemberFlag) {
        const double tolerance = HostGetDistanceTolerance();
        if (!SurelyApart(start, end, tolerance) && AtMost(GeoDistance(start, end), tolerance)) {
            Report(ConversionErrorCode::BadLine);
            return 0;
        }
    }
    hr::SetPoint(m_record.bytes, hr::kLineStart, start);
    hr::SetPoint(m_record.bytes, hr::kLineEnd, end);
    return 1;
}

int JwImportConverter::BuildPoint(CJwCommonElem& element) {
    const auto& point = static_cast<const CJwPoint&>(element);
    const double s = Scale();
    hr::SetPoint(m_record.bytes, hr::kPointAt, GeoPoint{point.GetX() * s, point.GetY() * s});
    return 1;
}

int JwImportConverter::BuildCircle(CJwCommonElem& element, int blockMemberFlag) {
    const auto& circle = static_cast<const CJwDiameter&>(element);
    const double s = Scale();
    const double radius = circle.GetRadius() * s;
    if (!blockMemberFlag && AtMost(radius, HostGetDistanceTolerance())) {
        Report(ConversionErrorCode::BadCircle);
        return 0;
    }
    hr::SetPoint(m_record.bytes, hr::kCentre, GeoPoint{circle.GetCentreX() * s, circle.GetCentreY() * s});
    hr::Set<double>(m_record.bytes, hr::kRadius, radius);
    return 1;
}

int JwImportConverter::BuildArc(CJwCommonElem& element, int blockMemberFlag) {
    const auto& arc = static_cast<const CJwDiameter&>(element);
    const double s = Scale();
    const double radius = arc.GetRadius() * s;
    const GeoPoint start{arc.GetStartDirX(), arc.GetStartDirY()};
    const GeoPoint end{arc.GetEndDirX(), arc.GetEndDirY()};
    if ((!blockMemberFlag && AtMost(radius, HostGetDistanceTolerance())) || GeoCompareVectorAngles(start, end) == 0) {
        Report(ConversionErrorCode::BadArc);
        return 0;
    }
    void* r = m_record.bytes;
    hr::SetPoint(r, hr::kCentre, GeoPoint{arc.GetCentreX() * s, arc.GetCentreY() * s});
    hr::Set<double>(r, hr::kRadius, radius);
    SetDirection(r, hr::kArcStartCos, start.x, start.y);
    SetDirection(r, hr::kArcEndCos, end.x, end.y);
    hr::Set<uint16_t>(r, hr::kArcDirection, static_cast<uint16_t>(arc.GetDirectionFlag()));
    return 1;
}

int JwImportConverter::BuildEllipse(CJwCommonElem& element, int blockMemberFlag) {
    const auto& ellipse = static_cast<const CJwEllipse&>(element);
    const bool partial = element.GetKind() == kJwKindEllipticArc;
    const ConversionErrorCode code = partial ? ConversionErrorCode::BadEllipticArc : ConversionErrorCode::BadEllipse;
    const double s = Scale();
    const GeoPoint scale{s, s};
    const GeoPoint centre{ellipse.GetCentreX() * s, ellipse.GetCentreY() * s};
    const GeoPoint axisEnd = ellipse.GetScaledAxisEnd(&scale);
    const double ratio = ellipse.GetFlatness();
    const GeoPoint start{ellipse.GetStartDirX(), ellipse.GetStartDirY()};
    const GeoPoint end{ellipse.GetEndDirX(), ellipse.GetEndDirY()};
    const bool tooSmall = !blockMemberFlag && AtMost(GeoDistance(centre, axisEnd), HostGetDistanceTolerance());
    const bool badRatio = !(ratio >= kMinAxisRatio && ratio <= kMaxAxisRatio);
    if (tooSmall || badRatio || (partial && GeoCompareVectorAngles(start, end) == 0)) {
        Report(code);
        return 0;
    }
    void* r = m_record.bytes;
    hr::SetPoint(r, hr::kCentre, centre);
    hr::SetPoint(r, hr::kAxisEnd, axisEnd);
    hr::Set<double>(r, hr::kAxisRatio, ratio);
    if (partial) {
        SetDirection(r, hr::kEllipticStartCos, start.x, start.y);
        SetDirection(r, hr::kEllipticEndCos, end.x, end.y);
        hr::Set<uint16_t>(r, hr::kEllipticDirection, static_cast<uint16_t>(ellipse.GetDirectionFlag()));
    }
    return 1;
}

int JwImportConverter::BuildText(CJwCommonElem& element, int blockMemberFlag) {
    auto& text = static_cast<CJwString&>(element);
    const double s = Scale();
    const double t = HostGetDistanceTolerance();
    const double height = text.GetCharHeight() * s;
    // A height of 0 or one that is not finite has no width factor: refused before dividing,
    // also for block members, whose height test waits for the insert's transform.
    if (!std::isfinite(height) || height == 0 || !std::isfinite(text.GetCharWidth())) {
        Report(ConversionErrorCode::BadText);
        return 0;
    }
    const double widthFactor = text.GetCharWidth() / text.GetCharHeight();
    if ((!blockMemberFlag && AtMost(height, t)) || AtMost(height * widthFactor, t) || text.GetText().IsEmpty()) {
        Report(ConversionErrorCode::BadText);
        return 0;
    }
    void* r = m_record.bytes;
    hr::Set<double>(r, hr::kHeight, height);
    hr::Set<double>(r, hr::kWidthFactor, widthFactor);
    hr::Set<double>(r, hr::kSpacing, text.GetSpacing() * s);
    SetFontName(r, text.GetFontName());
    uint16_t flags = 0;
    if (text.GetTextFlags() & kTextFlag20000) flags |= kHostTextBit20000;
    if (text.GetTextFlags() & kTextFlag10000) flags |= kHostTextBit10000;
    if (text.GetVerticalFlag()) flags |= kHostTextVertical;
    hr::Set<uint16_t>(r, hr::kTextFlags, flags);
    hr::Set<double>(r, hr::kThirdCos, 1.0);
    hr::Set<double>(r, hr::kThirdSin, 0.0);
    hr::SetText(r, text.GetText());
    hr::Set<uint8_t>(r, hr::kAlignment, text.GetHostAlignment());
    SetDirection(r, hr::kSecondCos, 1.0, 0.0);
    SetDirection(r, hr::kBaseCos, text.GetDirectionX(), text.GetDirectionY());
    const GeoPoint scale{s, s};
    const GeoPoint origin = text.GetScaledOrigin(&scale);
    hr::SetPoint(r, hr::kOrigin, origin);
    GeoTextFrame frame;
    const uint16_t count = GeoTextFrameAtCounted(text.GetText(), origin, m_record.bytes + hr::kTextAttributes, &frame);
    hr::Set<uint16_t>(r, hr::kCharCount, count);
    std::memcpy(m_record.bytes + hr::kFrame, &frame, sizeof frame);
    return 1;
}

uint64_t JwImportConverter::CreateHostEntity(CJwCommonElem* element, int blockMemberFlag) {
    if (element == nullptr || m_layerTable == nullptr || m_penTable == nullptr) return 0;
    if (!BuildGeometry(*element, blockMemberFlag)) return 0;
    // What the export could not write back is refused here, under its kind's code. A block
    // member is checked once its insert has placed it, but for a value that is no number.
    const void* record = m_record.bytes;
    if (const int fault = blockMemberFlag ? CJwElement::BlockMemberFault(record) : CJwElement::ShapeFault(record)) {
        Report(ConversionErrorCode(fault));
        return 0;
    }
    const uint64_t entity = HostAddEntity(m_record.bytes);
    // Should the host have changed the type, the bytes of either type are in use.
    m_recordUsed = std::max<size_t>(m_recordUsed, HostEntityRecordSize(hr::Type(m_record.bytes)));
    if (entity == 0) {
        // The host refused the element (it has no room for it, or a block member not yet placed
        // is one it does not hold): the drawing misses it, so the user is told, under its kind's
        // code where the writer would refuse it too, else under the code of an element that
        // cannot be made.
        const int fault = blockMemberFlag ? CJwElement::ShapeFault(record) : 0;
        Report(fault != 0 ? ConversionErrorCode(fault) : ConversionErrorCode::BadEntityShape);
        return 0;
    }
    if (element->GetKind() != kJwKindPoint) return entity;
    const auto& point = static_cast<const CJwPoint&>(*element);
    int32_t marker = kMarkerPlain;
    if (point.GetTemporary() != 0 && point.GetSolidPointMark() == 0) {
        marker = kMarkerTemporary;
    } else if (point.IsFlagBit6Set()) {
        marker = kMarkerFlagged;
    }
    uint8_t data[kHostPointMarkerBytes];
    const double zero = 0.0;
    const double one = 1.0;
    std::memcpy(data, &marker, sizeof marker);
    std::memcpy(data + 4, &zero, sizeof zero);
    std::memcpy(data + 12, &one, sizeof one);
    HostSetPointMarker(entity, data);
    return entity;
}

uint64_t JwImportConverter::ReplaceHostEntity(uint64_t oldEntity, void* record) {
    if (record == nullptr || oldEntity == 0) return 0;
    HostEraseEntityDisplay(oldEntity, 0);
    const uint64_t owner = HostGetOwnerGroup(oldEntity);
    const uint64_t entity = HostAddEntity(record);
    if (entity == 0) return 0;  // refused: the old entity stays
    // The old entity leaves its group before it goes, so that it never outlives a group it was
    // the only member of.
    const bool onlyMember = owner != 0 && HostCountGroupMembers(owner, 1) <= 1;
    if (owner != 0) HostRemoveFromGroup(owner, oldEntity);
    HostDeleteEntity(oldEntity, 0);
    if (onlyMember) HostDeleteEntity(owner, 0);
    return entity;
}
