// The element section on export: the section's two counted lists, every host entity of the
// export list validated and dispatched by type into JW records, plain elements and splines as
// chords. Groups, composites and chains become block definitions (jw_element_write_groups.cpp).
// The writer works on its own copy of each entity's record and never changes the host's entity.
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "conversion/conversion_strings.h"
#include "conversion/jw_export_converter.h"
#include "conversion/trans_rule_ini.h"
#include "geometry/geo_transform.h"
#include "geometry/geo_validate.h"
#include "host/host_attached.h"
#include "host/host_display.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_export_options.h"
#include "host/host_list.h"
#include "host/host_memory.h"
#include "host/host_record_limits.h"
#include "host/host_tolerance.h"
#include "jw/jw_arc.h"
#include "jw/jw_element.h"
#include "jw/jw_line.h"
#include "jw/jw_point.h"
#include "jw/jw_run_link.h"
#include "jw/jw_string.h"

namespace {

using namespace host_record;

constexpr double kCoordinateLimit = kExportCoordinateLimit;
constexpr double kLengthLimit = kExportLengthLimit;
constexpr uint16_t kAuxiliaryKind1 = 10, kAuxiliaryKind2 = 15;
constexpr uint16_t kSplineRangeFault = 0x400;
constexpr int kChordsPerControlPoint = 5;
constexpr size_t kArcRecordBytes = 92;

// Two empty lists: the section of a stopped or empty export.
void WriteEmptyLists(CFile& file) {
    JwWriteCount(file, 0);
    JwWriteCount(file, 0);
}

bool StartsWithImageMark(const void* record) {
    const char* text = Text(record);
    return text != nullptr && std::strncmp(text, "^@BM", 4) == 0;
}

GeoPoint Direction(const void* record, size_t cosOffset) {
    return {Double(record, cosOffset), Double(record, cosOffset + 8)};
}

double Distance(GeoPoint a, GeoPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Whether two points lie more than `limit` apart. The distance is never less than the larger of
// the two offsets, so a line whose offset alone exceeds the limit needs no square root; the
// answer is the same as from the distance itself.
bool FartherApart(GeoPoint a, GeoPoint b, double limit) {
    // The larger offset is taken without a branch: which of the two it is follows the line's
    // direction, which no branch could guess from one line to the next. std::max gives an x offset
    // that is not a number, so the y offset is then tested on its own.
    const double dx = std::fabs(a.x - b.x);
    const double dy = std::fabs(a.y - b.y);
    return std::max(dx, dy) > limit || dy > limit || Distance(a, b) > limit;
}

// A record of its type's size read from a record copy (part mode) or from the host.
bool ReadRecord(uint64_t entity, bool copy, HostEntityRecord& record) {
    if (copy) {
        const size_t size = HostEntityRecordSize(Type(reinterpret_cast<const void*>(entity)));
        std::memcpy(record.bytes, reinterpret_cast<const void*>(entity), size != 0 ? size : kHostEntityRecordBytes);
        return true;
    }
    return HostReadEntity(entity, 0, record.bytes) != nullptr;
}

}  // namespace

bool CJwElement::IsCoordinateInRange(GeoPoint point) { return HeldPoint(point.x, point.y); }

bool CJwElement::IsWriting() const { return m_definitionPass != 0 || m_gathering == 0; }

bool CJwElement::IsOutputTarget(int hostLayer) const {
    if (m_converter.ApplyDrawFrameRule(hostLayer) == JwExportConverter::kNotWritten ||
        m_converter.ApplyMarkupRule(hostLayer) == JwExportConverter::kNotWritten) {
        return false;
    }
    return !JwExportRules().GetNotOutputHiddenLayer() || m_converter.IsLayerShown(hostLayer);
}

bool CJwElement::Skips(const void* record) const { return JwIsStopRequested() || !IsOutputTarget(Layer(record)); }

void CJwElement::WriteClassTag(CFile& file, int kind) { m_tags.WriteClassTag(file, kind, m_elementCount); }

int CJwElement::WriteRecord(CFile& file, CJwCommonElem& element, int kind, const void* record, int group) {
    if (IsWriting()) {
        WriteClassTag(file, kind);
        element.SetKind(kind);
        m_converter.ConvertAndWrite(file, element, record, group, JwExportConverter::kWriteWhole);
        ++m_elementCount;
    }
    return 1;
}

int CJwElement::WriteJww(CFile& file) {
    if (JwIsStopRequested()) {
        WriteEmptyLists(file);
        return 0;
    }
    const uint64_t* exportList = JwGetExportList();
    if (exportList == nullptr) {
        return 0;
    }
    const uint64_t list = *exportList;
    m_converter.SetReferences(m_header, m_layer, m_pens);
    JwBeginProgress(uint64_t(HostCountListEntities(list)));
    m_solidScale1 = JwReadSolidScale("SOLIDCONVERTSCALE");
    m_solidScale2 = JwReadSolidScale("SOLIDCONVERTSCALE2");
    const ULONGLONG start = JwBeginCount(file);
    m_definitionPass = 0;
    m_elementCount = 0;
    HostRewindEntityList(list);
    for (int64_t entity = HostNextListEntity(list); entity > 0; entity = HostNextListEntity(list)) {
        if (JwIsStopRequested()) {
            HostEndListIteration(list);
            return EndStopped(file, start);
        }
        JwPumpMessage();
        WriteEntity(file, uint64_t(entity), 1);
        JwStepProgress(1);
    }
    HostEndListIteration(list);
    JwEndCount(file, start, m_elementCount);
    return WriteDefinitions(file, start);
}

// The definition list: every recorded group, nested ones first, each with its members.
int CJwElement::WriteDefinitions(CFile& file, ULONGLONG start) {
    const ULONGLONG definitions = JwBeginCount(file);
    if (!m_groups.IsEmpty()) {
        JwBeginProgress(uint64_t(m_groups.GetCount()), 1);
        JwSetProgressPhase(1);
    }
    m_definitionPass = 1;
    m_definitionsWritten = 0;
    for (POSITION pos = m_groups.GetHeadPosition(); pos != nullptr;) {
        CKvnGroup* group = m_groups.GetNext(pos);
        if (JwIsStopRequested()) {
            m_definitionPass = 0;
            return EndStopped(file, start);
        }
        JwPumpMessage();
        WriteGroupDefinition(file, group->m_hostGroup, *group);
        JwStepProgress(1);
    }
    JwEndCount(file, definitions, m_definitionsWritten);
    m_definitionPass = 0;
    return 1;
}

// A stop: the section is cut back to two empty lists, so that it reads as empty.
int CJwElement::EndStopped(CFile& file, ULONGLONG start) {
    m_elementCount = 0;
    m_definitionsWritten = 0;
    file.Seek(LONGLONG(start), CFile::begin);
    WriteEmptyLists(file);
    file.SetLength(file.GetPosition());
    return 0;
}

int CJwElement::WriteEntity(CFile& file, uint64_t entity, int topLevel) {
    if (JwIsStopRequested()) {
        return 0;
    }
    HostEntityRecord record{};
    if (!ReadRecord(entity, m_partMode != 0, record) || !ValidateHostEntity(record.bytes)) {
        return 0;
    }
    const uint16_t type = Type(record.bytes);
    if (!m_partMode && !(type == kText && StartsWithImageMark(record.bytes)) && HostCountEntityParts(entity) != 0) {
        HostEntityRecord part{};
        if (HostReadEntityPart(entity, 1, part.bytes) != 0) {
            return WriteParts(file, entity, topLevel, part);
        }
    }
    switch (type) {
        case kLine:
            return WriteLine(file, record.bytes, 0);
        case kPoint:
            return WritePoint(file, record.bytes);
        case kCircle:
        case kArc:
            return WriteCircleArc(file, record.bytes, 0);
        case kText:
            return WriteText(file, entity, record.bytes);
        case kEllipse:
        case kEllipticArc:
            return WriteEllipse(file, record.bytes);
        case kSpline:
            return WriteCurve(file, record.bytes);
        case kComposite:
        case kGroup:
        case kKind26:
        case kKind28:
        case kSymbolReference:
            return WriteComposite(file, entity, record.bytes, topLevel);
        default:
            return 0;
    }
}

// The parts of an entity, from part 1 (already read) to the first that cannot be read.
int CJwElement::WriteParts(CFile& file, uint64_t entity, int topLevel, HostEntityRecord& part) {
    int total = 0;
    for (uint16_t index = 1;; ++index) {
        if (index > 1 && HostReadEntityPart(entity, index, part.bytes) == 0) {
            return total;
        }
        if (JwIsStopRequested()) {
            return 0;
        }
        m_partMode = 1;
        JwPumpMessage();
        if (!HostIsEntityHidden(part.bytes)) {
            total += WriteEntity(file, reinterpret_cast<uint64_t>(part.bytes), topLevel);
        }
        m_partMode = 0;
    }
}

int CJwElement::ValidateHostEntity(void* record) const {
    const uint16_t kind = Get<uint16_t>(record, kKind);
    if ((kind == kAuxiliaryKind1 || kind == kAuxiliaryKind2) && !JwExportRules().GetOutputSubline()) {
        return 0;
    }
    if (HostIsEntityHidden(record)) {
        return 0;
    }
    if (!ValidateShape(record)) {
        return 0;
    }
    if (Type(record) == kText && ((Get<uint16_t>(record, kTextFlags) & kTextEncodingBits) >> kTextEncodingShift) == 1 &&
        HostExcludesEncodedTexts()) {
        return 0;
    }
    if (ShapeFault(record) != 0) {
        JwReportError(ConversionErrorCode::BadEntityShape);
        return 0;
    }
    return 1;
}

namespace {

ConversionErrorCode CodeOf(uint16_t type) {
    switch (type) {
        case kLine:
            return ConversionErrorCode::BadLine;
        case kCircle:
            return ConversionErrorCode::BadCircle;
        case kArc:
            return ConversionErrorCode::BadArc;
        case kText:
            return ConversionErrorCode::BadText;
        case kEllipse:
            return ConversionErrorCode::BadEllipse;
        case kEllipticArc:
            return ConversionErrorCode::BadEllipticArc;
        default:
            return ConversionErrorCode::BadEntityShape;
    }
}

bool HeldDirectionAt(const void* record, size_t cosOffset) {
    return HeldDirection(Double(record, cosOffset), Double(record, cosOffset + 8));
}

// An ellipse's centre and axis end, each a point within 1e100, and its ratio.
bool HeldEllipseAxes(const void* record) {
    return HeldPoint(Double(record, kCentre), Double(record, kCentre + 8)) &&
           HeldPoint(Double(record, kAxisEnd), Double(record, kAxisEnd + 8)) && HeldRatio(Double(record, kAxisRatio));
}

// True when every value of the record that a drawing holds within limits is within them
// (host_record_limits.h), as korvan's store loader checks them field by field: a point's place, a
// radius, an arc's ends, an ellipse's centre, axis end and ratio, a text's sizes, offset and
// directions. What the import builds, the store then takes back.
bool HoldsValues(const void* record) {
    switch (Type(record)) {
        case kPoint:
            return HeldPoint(Double(record, kPointAt), Double(record, kPointAt + 8));
        case kCircle:
            return HeldSize(Double(record, kRadius));
        case kArc:
            return HeldSize(Double(record, kRadius)) && HeldDirectionAt(record, kArcStartCos) &&
                   HeldDirectionAt(record, kArcEndCos);
        case kEllipse:
            return HeldEllipseAxes(record);
        case kEllipticArc:
            return HeldEllipseAxes(record) && HeldDirectionAt(record, kEllipticStartCos) &&
                   HeldDirectionAt(record, kEllipticEndCos);
        case kText:
            return HeldSize(Double(record, kHeight)) && HeldLength(Double(record, kWidthFactor)) &&
                   HeldCoordinate(Double(record, kSpacing)) &&
                   HeldPoint(Double(record, kOffsetX), Double(record, kOffsetY)) && HeldDirectionAt(record, kBaseCos) &&
                   HeldDirectionAt(record, kSecondCos) && HeldDirectionAt(record, kThirdCos);
        default:
            return true;
    }
}

// An ellipse or elliptic arc the writer takes: a ratio that no arc record carries, the axes swapped
// or not, is refused, and so is an elliptic arc whose ends lie together or that the import would
// take for a whole ellipse. An arc is never written as an ellipse: its ends lie apart on the sheet.
bool IsEllipseWritable(const void* record) {
    const GeoPoint centre = Point(record, kCentre);
    JwCarriedAxis carried{};
    if (!(Distance(centre, Point(record, kAxisEnd)) > kLengthLimit) ||
        !JwCarriedEllipse(centre, Point(record, kAxisEnd), Double(record, kAxisRatio), kCoordinateLimit, &carried)) {
        return false;
    }
    if (Type(record) == kEllipse) return true;
    const GeoPoint start = Direction(record, kEllipticStartCos), end = Direction(record, kEllipticEndCos);
    return ExportEndsApart(start, end, HostGetAngleTolerance()) &&
           !JwReadsWhole(centre, carried, start, end, Get<uint16_t>(record, kEllipticDirection));
}

// True when the record's own shape is one the writer takes (the per-type limits; the sizes that
// make a figure, a radius and a text's height, are held values).
bool IsShapeWritable(const void* record) {
    if (!HoldsValues(record)) return false;
    switch (Type(record)) {
        case kLine: {
            const GeoPoint a = Point(record, kLineStart), b = Point(record, kLineEnd);
            return CJwElement::IsCoordinateInRange(a) && CJwElement::IsCoordinateInRange(b) &&
                   FartherApart(a, b, kLengthLimit);
        }
        case kCircle:
            return CJwElement::IsCoordinateInRange(Point(record, kCentre));
        case kArc:
            return CJwElement::IsCoordinateInRange(Point(record, kCentre)) &&
                   ExportEndsApart(Direction(record, kArcStartCos), Direction(record, kArcEndCos),
                                   HostGetAngleTolerance());
        case kText:
            return CJwElement::IsCoordinateInRange(Point(record, kOrigin)) &&
                   HeldTextPlace(Double(record, kOrigin), Double(record, kOrigin + 8), Double(record, kOffsetX),
                                 Double(record, kOffsetY)) &&
                   Double(record, kHeight) * Double(record, kWidthFactor) > kLengthLimit;
        case kEllipse:
        case kEllipticArc:
            return IsEllipseWritable(record);
        default:
            return true;
    }
}

}  // namespace

int CJwElement::ShapeFault(const void* record) {
    if (!IsShapeWritable(record)) {
        return int(CodeOf(Type(record)));
    }
    // Only the per-type geometry check of the entity check decides. A check without repair
    // writes nothing, so it looks at the record itself.
    const uint16_t geometry = GeoValidateShape(const_cast<void*>(record), 0);
    const bool rangeFaultOnly = Type(record) == kSpline && (geometry & kSplineRangeFault) != 0;
    return geometry != 0 && !rangeFaultOnly ? int(ConversionErrorCode::BadEntityShape) : 0;
}

// The per-type checks of the writer's own copy (0 after reporting its code), then its adjustments:
// the direction word of a circle or ellipse cleared, a text's missing font name filled in.
int CJwElement::ValidateShape(void* record) const {
    if (!IsShapeWritable(record)) {
        JwReportError(CodeOf(Type(record)));
        return 0;
    }
    switch (Type(record)) {
        case kCircle:
            Set<uint16_t>(record, kArcDirection, 0);
            return 1;
        case kText:
            return ValidateText(record);
        case kEllipse:
            Set<uint16_t>(record, kEllipticDirection, 0);
            return 1;
        case kComposite:
            Set<uint16_t>(record, kLayer, 0);
            return 1;
        default:
            return 1;
    }
}

int CJwElement::ValidateText(void* record) const {
    auto* font = static_cast<char*>(record) + kFontName;
    if (font[0] == 0) {
        const CString name = JwDefaultFontName();
        std::memcpy(font, static_cast<LPCSTR>(name), size_t(std::min(name.GetLength(), int(kFontNameBytes) - 1)));
    }
    return 1;
}

int CJwElement::WriteLine(CFile& file, const void* record, int group) {
    if (Skips(record)) {
        return 0;
    }
    CJwLine line(m_version);
    int records = WriteRecord(file, line, kJwKindLine, record, group);
    if (!m_lineEndMode) {
        records += WriteLineEnds(file, record, &line);
    }
    return records;
}

int CJwElement::WritePoint(CFile& file, const void* record) {
    if (Skips(record)) {
        return 0;
    }
    CJwPoint point(m_version);
    return WriteRecord(file, point, kJwKindPoint, record, 0);
}

int CJwElement::WriteCircleArc(CFile& file, const void* record, int group) {
    return WriteArcRecord(file, record, group, kArc);
}

int CJwElement::WriteEllipse(CFile& file, const void* record) { return WriteArcRecord(file, record, 0, kEllipticArc); }

// A JW arc record, with the line ends of the open figure type.
int CJwElement::WriteArcRecord(CFile& file, const void* record, int group, uint16_t openType) {
    if (Skips(record)) {
        return 0;
    }
    CJwArc arc(m_version);
    int records = WriteRecord(file, arc, kJwKindArc, record, group);
    if (Type(record) == openType && !m_lineEndMode) {
        records += WriteLineEnds(file, record, &arc);
    }
    return records;
}

int CJwElement::WriteText(CFile& file, uint64_t entity, const void* record) {
    if (Skips(record)) {
        return 0;
    }
    // A text whose alignment or offset moves the start the import reads past the limits it
    // checks is left out, as one its offset moves there: written, it was refused on import.
    if (!m_converter.ReadsTextBackInRange(file, record, m_version)) {
        JwReportError(ConversionErrorCode::BadText);
        return 0;
    }
    CJwString text(m_version);
    const int records = WriteRecord(file, text, kJwKindText, record, 0);
    if (IsWriting() && StartsWithImageMark(record) && m_imageStrings != nullptr && !m_partMode) {
        m_imageStrings->push_back(entity);
    }
    return records;
}

// A spline as 5 chords per control-point step, all with one new group number.
int CJwElement::WriteCurve(CFile& file, const void* record) {
    if (Skips(record)) {
        return 0;
    }
    const int points = Get<uint16_t>(record, kPointCount);
    if (points < 2) {
        return 0;
    }
    const int n = kChordsPerControlPoint * (points - 1);
    if (!IsWriting()) {
        return n + WriteLineEnds(file, record, nullptr);
    }
    GeoSplineRecord spline{};
    std::memcpy(&spline, record, sizeof spline);
    void* arcs = HostAllocMemory(kArcRecordBytes * size_t(n + 1));
    if (arcs == nullptr) {
        return 0;
    }
    if (!GeoSplineToArcs(spline, n, arcs)) {
        HostFreeMemory(arcs);
        return 0;
    }
    const int group = m_nextGroupNumber;
    int records = 0;
    for (int i = 0; i < n; ++i) {
        if (JwIsStopRequested()) {
            HostFreeMemory(arcs);
            return 0;
        }
        records += WriteChord(file, record, static_cast<const uint8_t*>(arcs) + kArcRecordBytes * size_t(i), i == 0,
                              i == n - 1, group);
    }
    HostFreeMemory(arcs);
    ++m_nextGroupNumber;
    return records;
}

// One chord of a spline: a work line from the arc's start to its end, carrying the spline's
// header and its line ends on the first and last chord only.
int CJwElement::WriteChord(CFile& file, const void* spline, const void* arc, bool first, bool last, int group) {
    HostEntityRecord line{};
    std::memcpy(line.bytes, spline, kHeaderBytes);
    Set<uint16_t>(line.bytes, kType, kLine);
    const GeoPoint centre = Point(arc, kCentre);
    const double radius = Double(arc, kRadius);
    const GeoPoint from = Direction(arc, kArcStartCos), to = Direction(arc, kArcEndCos);
    SetPoint(line.bytes, kLineStart, {centre.x + radius * from.x, centre.y + radius * from.y});
    SetPoint(line.bytes, kLineEnd, {centre.x + radius * to.x, centre.y + radius * to.y});
    Set<uint8_t>(line.bytes, kStartLineEnd, first ? Get<uint8_t>(spline, kStartLineEnd) : 0);
    Set<uint8_t>(line.bytes, kStartLineEnd + 1, last ? Get<uint8_t>(spline, kStartLineEnd + 1) : 0);
    const uint64_t work = HostAddWorkEntity(line.bytes);
    if (work == 0) {
        return 0;  // the chord cannot be written: it is not counted
    }
    HostEntityRecord stored{};
    const int records = HostReadEntity(work, 0, stored.bytes) != nullptr ? WriteLine(file, stored.bytes, group) : 0;
    HostDeleteWorkEntity(work);
    return records;
}

double JwReadSolidScale(const char* key) {
    constexpr double kStandardScale = 10;
    CExtrCmdDLL* app = ConvGetApp();
    if (app == nullptr || app->GetRuleIniPath().IsEmpty()) {
        return kStandardScale;
    }
    const TransRuleIni ini("JWCADOUT", app->GetRuleIniPath());
    const double value = std::atof(ini.ReadText(key, CString(), 64));
    if (value == 0 || !std::isfinite(value)) {
        ini.Write(key, int(kStandardScale));
        return kStandardScale;
    }
    return value;
}

// Loaded whole into the room of the record's field: cut to 15 bytes, the name no longer equalled
// the host's Gothic font, and ALTERNATIVEFONT never applied to the texts that took it.
CString JwDefaultFontName() { return ConvLoadString(kStrHostGothicFont, int(kFontNameBytes)); }
