// The element section on export, line ends: JW records have none, so the start and end symbols of
// a host line, arc or elliptic arc are written beside it as JW elements of their own: an arrow as
// two short lines, a dot as a point or a small circle, any other symbol as the figures of the fill
// library's line-end code. While they are written the line-end mode keeps the figures from
// getting symbols of their own.
#include <cmath>
#include <cstring>
#include <numbers>

#include "fill/line_end.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_intersect_primitives.h"
#include "geometry/geo_vector.h"
#include "host/host_drawing_blocks.h"
#include "host/host_drawing_records.h"
#include "host/host_entity_builders.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_tolerance.h"
#include "jw/jw_common_elem.h"
#include "jw/jw_element.h"
#include "jw/jw_run_link.h"

namespace {

using namespace host_record;

constexpr uint8_t kArrowKind = 1, kDotKind = 2;

uint8_t EndKind(const void* record, int end) {
    return Get<uint8_t>(record, end == 0 ? kStartLineEnd : kEndLineEnd) & 0x0F;
}

GeoPoint Unit(GeoPoint v) {
    const double length = std::hypot(v.x, v.y);
    return {v.x / length, v.y / length};
}

// The point of an end and the unit direction from it into the element; false for a type that
// has none (or a line of length 0).
bool EndPointAndDirection(const void* record, int end, GeoPoint* point, GeoPoint* direction) {
    switch (Type(record)) {
        case kLine: {
            const GeoPoint a = Point(record, kLineStart), b = Point(record, kLineEnd);
            if (!(std::hypot(b.x - a.x, b.y - a.y) > 0)) return false;
            *point = end == 0 ? a : b;
            *direction = end == 0 ? Unit({b.x - a.x, b.y - a.y}) : Unit({a.x - b.x, a.y - b.y});
            return true;
        }
        case kArc: {
            const GeoPoint c = Point(record, kCentre);
            const double r = Double(record, kRadius);
            const GeoPoint d = Point(record, end == 0 ? kArcStartCos : kArcEndCos);
            *point = {c.x + r * d.x, c.y + r * d.y};
            *direction = end == 0 ? GeoPoint{-d.y, d.x} : GeoPoint{d.y, -d.x};
            if (Get<uint16_t>(record, kArcDirection) != 0) *direction = {-direction->x, -direction->y};
            return true;
        }
        case kEllipticArc: {
            const GeoPoint d = Point(record, end == 0 ? kEllipticStartCos : kEllipticEndCos);
            GeoEllipsePointInDirection(point, record, d);
            double a = 0, b = 0;
            GeoPoint axis{};
            GeoGetEllipseAxes(record, &a, &b, &axis);
            GeoPoint t{};
            GeoEllipseTangent(*point, Point(record, kCentre), a, b, axis, &t);
            GeoPoint turned{};
            GeoUnrotateVector(&turned, t, d);
            const bool set = Get<uint16_t>(record, kEllipticDirection) != 0;
            const bool startRule = (set && turned.y > 0) || (!set && turned.y < 0);
            if (end == 0 ? startRule : !startRule) t = {-t.x, -t.y};
            *direction = t;
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

int CJwElement::WriteLineEnds(CFile& file, const void* record, const CJwCommonElem* written) {
    if (JwIsStopRequested() || !IsOutputTarget(Layer(record))) {
        return 0;
    }
    const uint8_t kinds[2] = {EndKind(record, 0), EndKind(record, 1)};
    if (kinds[0] == 0 && kinds[1] == 0) {
        return 0;
    }
    LineEndFigures figures[2]{};
    LineEndBuild(static_cast<const HostEntityRecord*>(record), figures);
    if (!IsWriting()) {
        int count = 0;
        for (int end = 0; end < 2; ++end) {
            count += kinds[end] == kArrowKind ? 2 : kinds[end] == kDotKind ? 1 : figures[end].count;
        }
        return count;
    }
    m_lineEndMode = 1;
    const uint16_t layer =
        written != nullptr ? uint16_t(written->GetLayerGroup() * 16 + written->GetLayer()) : Layer(record);
    int records = 0;
    for (int end = 0; end < 2; ++end) {
        if (kinds[end] == kArrowKind || kinds[end] == kDotKind) {
            GeoPoint point{}, direction{};
            if (EndPointAndDirection(record, end, &point, &direction)) {
                records += WriteArrowOrDot(file, kinds[end], point, direction, record);
            }
            continue;
        }
        for (int i = 0; i < figures[end].count; ++i) {
            Set<uint16_t>(&figures[end].records[i], kLayer, layer);
            records += WriteWorkEntity(file, &figures[end].records[i], kKindAny);
        }
    }
    m_lineEndMode = 0;
    return records;
}

// A record added as a work entity, written as `kind` says (any: by its type, top level), removed.
int CJwElement::WriteWorkEntity(CFile& file, void* record, WorkWrite kind) {
    const uint64_t work = HostAddWorkEntity(record);
    if (work == 0) {
        return 0;  // refused by the host: skipped
    }
    int records = 0;
    HostEntityRecord stored{};
    if (kind == kKindAny) {
        records = WriteEntity(file, work, 1);
    } else if (HostReadEntity(work, 0, stored.bytes) != nullptr) {
        records = kind == kKindLine    ? WriteLine(file, stored.bytes, 0)
                  : kind == kKindPoint ? WritePoint(file, stored.bytes)
                                       : WriteCircleArc(file, stored.bytes, 0);
    }
    HostDeleteWorkEntity(work);
    return records;
}

int CJwElement::WriteArrowOrDot(CFile& file, int kind, GeoPoint point, GeoPoint direction, const void* record) {
    if (JwIsStopRequested() || !IsOutputTarget(Layer(record))) {
        return 0;
    }
    // Arrow lengths and dot sizes are paper sizes, on the sheet at the scale of the line's own layer
    // group (which holds the line in its real units), as the line-end figures are.
    const double layerScale = LineEndScale(Layer(record));
    const double s = layerScale > 0 && std::isfinite(layerScale) ? layerScale : 1.0;
    HostEntityRecord figure{};
    std::memcpy(figure.bytes, record, kHeaderBytes);
    Set<uint8_t>(figure.bytes, kLineType, 0);
    Set<uint8_t>(figure.bytes, kStartLineEnd, 0);
    Set<uint8_t>(figure.bytes, kEndLineEnd, 0);
    const CExportTransRuleCtl& rules = JwExportRules();
    int records = 0;
    if (kind == kArrowKind) {
        const double a = rules.GetArrowAngle() * std::numbers::pi / 180, length = rules.GetArrowLength() / s;
        const double c = std::cos(a), n = std::sin(a), dx = direction.x, dy = direction.y;
        const GeoPoint tips[2] = {{point.x + (dx * c - dy * n) * length, point.y + (dx * n + dy * c) * length},
                                  {point.x + (dx * c + dy * n) * length, point.y + (-dx * n + dy * c) * length}};
        Set<uint16_t>(figure.bytes, kType, kLine);
        for (const GeoPoint tip : tips) {
            SetPoint(figure.bytes, kLineStart, point);
            SetPoint(figure.bytes, kLineEnd, tip);
            records += WriteWorkEntity(file, figure.bytes, kKindLine);
        }
        return records;
    }
    const double diameter = rules.GetDotDiameter();
    if (GeoValuesEqual(diameter, 0)) {
        Set<uint16_t>(figure.bytes, kType, kPoint);
        SetPoint(figure.bytes, kPointAt, point);
        return WriteWorkEntity(file, figure.bytes, kKindPoint);
    }
    Set<uint16_t>(figure.bytes, kType, kCircle);
    SetPoint(figure.bytes, kCentre, point);
    Set<double>(figure.bytes, kRadius, diameter / 2 / s);
    return WriteWorkEntity(file, figure.bytes, kKindCircle);
}
