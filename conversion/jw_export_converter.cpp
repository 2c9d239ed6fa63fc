// The export converter: attributes through the layer and pen tables, the drawing-frame and
// markup rules, the scale into JW group units, and the record of each host entity type.
#include "conversion/jw_export_converter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "conversion/extr_cmd_dll.h"
#include "conversion/pen_conversion_table.h"
#include "geometry/geo_vector.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_layers.h"
#include "host/host_record_limits.h"
#include "host/host_text_record.h"
#include "host/host_command_state.h"
#include "jw/jw_arc.h"
#include "jw/jw_block.h"
#include "jw/jw_exact_angle.h"
#include "jw/jw_header.h"
#include "jw/jw_kept_solid.h"
#include "jw/jw_layer.h"
#include "jw/jw_line.h"
#include "jw/jw_parallel_dim.h"
#include "jw/jw_point.h"
#include "jw/jw_region.h"
#include "jw/jw_string.h"

namespace hr = host_record;

namespace {

constexpr int kDrawFrameLayer = 1024;
constexpr int kMarkupLayerGroup = 66;
constexpr int kFirstOverflowLayer = 256;
constexpr BYTE kKeepLayersStyle = CJwBlock::kKeepLayersStyle;
// Host kind codes of auxiliary lines and points, written with the line type of host type 15.
constexpr uint16_t kAuxiliaryLineKind = 10, kAuxiliaryPointKind = 15;
constexpr int kAuxiliaryLineType = 15;
constexpr WORD kAuxiliaryPen = 9;
// A solid of this pen style holds an arc by its parameters: corner 2 keeps its y, corners 3 and 4
// are not coordinates.
constexpr BYTE kArcSolidStyle = 101;
// Host text alignments on the middle of the first and of the last character, which JW has not:
// written at the left and right end of the line.
constexpr uint8_t kFirstCharacterMiddle = 10, kLastCharacterMiddle = 11;

const CExportTransRuleCtl* Rules() {
    CExtrCmdDLL* app = ConvGetApp();
    return app ? &app->GetExportRules() : nullptr;
}

bool IsCompositeType(uint16_t type) {
    return type == hr::kComposite || type == hr::kGroup || type == hr::kKind26 || type == hr::kKind28 ||
           type == hr::kSymbolReference;
}

// Mode 0 writes on the target layer, 1 only while the layer is shown, 2 not at all.
int RuleByMode(int mode, int shown) {
    switch (mode) {
        case 0:
            return JwExportConverter::kTargetLayer;
        case 1:
            return shown ? JwExportConverter::kTargetLayer : JwExportConverter::kNotWritten;
        case 2:
            return JwExportConverter::kNotWritten;
        default:
            return JwExportConverter::kOwnLayer;
    }
}

// A value in JW units: the host's value divided by the divisor (the layer group's scale), or the
// double next to that quotient which the import's one multiplication by the scale turns back into
// exactly the host's value (JwDividedBack): a quotient times the scale is off by a unit in the
// last place now and then at any scale that is no power of two.
double ToJwUnits(double value, double divisor) { return JwDividedBack(value, divisor); }

// A point in JW units, each coordinate as ToJwUnits gives it.
GeoPoint Scaled(GeoPoint p, double divisor) { return {ToJwUnits(p.x, divisor), ToJwUnits(p.y, divisor)}; }

// A circle, arc, ellipse or elliptic arc in JW units: its centre and its radius divided by the
// divisor. An ellipse's axis end stays as the host holds it: the writer takes the radius and
// tilt from it and the centre with the import's multiplication in view. An ellipse whose ratio
// is above what an arc record holds goes out with its axes swapped (JwCarriedEllipse), the same
// curve; the writer has refused one that no record carries.
void ScaleArcFamily(const void* record, double divisor, void* out) {
    std::memcpy(out, record, kHostEntityRecordBytes);
    const GeoPoint centre = hr::Point(record, hr::kCentre);
    hr::SetPoint(out, hr::kCentre, Scaled(centre, divisor));
    const uint16_t type = hr::Type(record);
    if (type == hr::kCircle || type == hr::kArc) {
        hr::Set<double>(out, hr::kRadius, ToJwUnits(hr::Get<double>(record, hr::kRadius), divisor));
    } else if (JwCarriedAxis carried{};
               JwCarriedEllipse(centre, hr::Point(record, hr::kAxisEnd), hr::Get<double>(record, hr::kAxisRatio),
                                hr::kExportCoordinateLimit, &carried)) {
        hr::SetPoint(out, hr::kAxisEnd, carried.axisEnd);
        hr::Set<double>(out, hr::kAxisRatio, carried.ratio);
    }
}

// A temporary arc record of the current version, filled from a scaled host circle, arc,
// ellipse or elliptic arc with the element's attributes, and stored.
int WriteArcFamily(CFile& file, const CJwCommonElem& element, const void* scaled, double divisor) {
    CJwArc arc(kJwCurrentVersion);
    const uint16_t type = hr::Type(scaled);
    if (type == hr::kCircle || type == hr::kArc) {
        CJwArc::FromHostArc(&element, scaled, &arc);
    } else {
        CJwEllipse::FromHostEllipse(&element, scaled, &arc, divisor);
    }
    arc.Store(&file);
    return 1;
}

// A text in JW units: its origin divided by the divisor, and its offset, height and spacing too
// unless they are paper sizes; width factor and directions stay. Divided as points are, a text
// that came from a JW file goes back as it came: a scale transform (the inverse multiplied, the
// height by the length of the turned direction) moved a slanted text's size and origin by a bit
// at every trip.
void ScaleText(const void* record, double divisor, void* out) {
    std::memcpy(out, record, kHostEntityRecordBytes);
    hr::SetPoint(out, hr::kOrigin, Scaled(hr::Point(record, hr::kOrigin), divisor));
    if (hr::Get<uint16_t>(record, hr::kTextFlags) & hr::kTextPaperSizes) return;
    hr::SetPoint(out, hr::kOffsetX, Scaled(hr::Point(record, hr::kOffsetX), divisor));
    for (const size_t length : {hr::kHeight, hr::kSpacing}) {
        hr::Set<double>(out, length, ToJwUnits(hr::Get<double>(record, length), divisor));
    }
}

// The text filled from `stored`, the text with its lengths as the host keeps them.
void PlaceText(CJwString& text, const void* stored, double divisor) {
    HostEntityRecord scaled{};
    ScaleText(stored, divisor, scaled.bytes);
    const bool paperSizes = (hr::Get<uint16_t>(stored, hr::kTextFlags) & hr::kTextPaperSizes) != 0;
    const CJwString::HeldText held{hr::Point(stored, hr::kOrigin), hr::Get<double>(stored, hr::kSpacing), divisor,
                                   paperSizes ? 1.0 : divisor};
    text.FromHostText(scaled.bytes, &held);
}

int WriteText(CFile& file, CJwCommonElem& element, const void* stored, double divisor) {
    CJwString* text = dynamic_cast<CJwString*>(&element);
    if (text == nullptr) return 0;
    PlaceText(*text, stored, divisor);
    text->Store(&file);
    return 1;
}

int WriteSolid(CFile& file, CJwRegion& solid, double divisor) {
    if (solid.HasCornersInJwUnits()) return solid.Store(&file);
    const GeoPoint corner1 = Scaled({solid.GetCornerX(0), solid.GetCornerY(0)}, divisor);
    const GeoPoint corner2 = Scaled({solid.GetCornerX(1), solid.GetCornerY(1)}, divisor);
    solid.SetCorner(0, corner1.x, corner1.y);
    if (const GeoPoint* axisEnd = solid.GetHeldAxisEnd(); axisEnd != nullptr && solid.GetPenStyle() == kArcSolidStyle) {
        // The centre in JW units, then the radius and tilt that join it to the axis end the host
        // holds through the import's way, its multiplication by the scale included.
        const JwAxis axis = JwExactAxis(corner1, *axisEnd, divisor);
        solid.SetCorner(1, axis.radius, solid.GetCornerY(1));
        solid.SetCorner(2, axis.tilt, solid.GetCornerY(2));
    } else if (solid.GetPenStyle() == kArcSolidStyle) {
        solid.SetCorner(1, corner2.x, solid.GetCornerY(1));
    } else {
        solid.SetCorner(1, corner2.x, corner2.y);
        for (int i = 2; i < 4; ++i) {
            const GeoPoint corner = Scaled({solid.GetCornerX(i), solid.GetCornerY(i)}, divisor);
            solid.SetCorner(i, corner.x, corner.y);
        }
    }
    return solid.Store(&file);
}

// Composites, groups and symbol references are written as the JW kind the writer chose.
int WriteComposite(CFile& file, CJwCommonElem& element, double divisor, int mode) {
    switch (element.GetKind()) {
        case kJwKindDimension:
            static_cast<CJwParallelDim&>(element).Store(&file, mode);
            return 1;
        case kJwKindSolid:
            WriteSolid(file, static_cast<CJwRegion&>(element), divisor);
            return 1;
        case kJwKindBlockInsert:
            static_cast<CJwBlock&>(element).Store(&file);
            return 1;
        case kJwKindBlockDefinition:
            static_cast<CJwList&>(element).Store(&file);
            return 1;
        default:
            return 0;
    }
}

}  // namespace

void JwExportConverter::SetReferences(CJwHeader* header, CJwLayer* layers, PenConversionTable* pens) {
    if (header) m_header = header;
    if (layers) m_layers = layers;
    if (pens) m_pens = pens;
    m_textScale = 0.0;
    std::fill(std::begin(m_textGroupScales), std::end(m_textGroupScales), 0.0);
}

// A read gives a text's lengths in the size mode's units (the real units of the text's layer
// group for the export): a paper-size text read so would go out at its height on the sheet times
// the group's scale denominator. Size mode and scales stay for the run, so they are asked once.
void JwExportConverter::StoredTextLengths(const void* record, void* out) {
    std::memcpy(out, record, kHostEntityRecordBytes);
    if (m_textScale == 0.0) {
        m_textScale = HostGetDrawingScale();
        m_sizeMode = HostGetSizeMode();
    }
    if (!(m_textScale > 0.0)) return;
    const size_t slot = std::min<size_t>(hr::Layer(record) / 16, std::size(m_textGroupScales) - 1);
    if (m_textGroupScales[slot] == 0.0) {
        const double group = HostGetLayerGroupScale(hr::Layer(record));
        m_textGroupScales[slot] = group > 0.0 && std::isfinite(group) ? group : 1.0;
    }
    HostScaleTextLengths(0, static_cast<uint8_t*>(out) + hr::kTextAttributes, m_sizeMode,
                         m_textScale * m_textGroupScales[slot]);
}

void JwExportConverter::ConvertAttributes(CFile& file, CJwCommonElem& element, const void* hostHeader, int group,
                                          double& ratio) {
    if (group != 0) element.SetGroup(group);
    const int layer = hr::Layer(hostHeader);
    if (layer < kFirstOverflowLayer) {
        element.SetLayerGroup(WORD(layer / 16)).SetLayer(WORD(layer % 16));
    } else {
        const CExportTransRuleCtl* rules = Rules();
        const int target = rules ? rules->GetTargetLayerOfMaxOver() : 0;
        const double scale = HostGetDrawingScale();
        ratio = (scale * HostGetLayerGroupScale(layer)) / (scale * HostGetLayerGroupScale(target));
        element.SetLayerGroup(WORD(target / 16)).SetLayer(WORD(target % 16));
    }
    const uint16_t type = hr::Type(hostHeader);
    if (type == hr::kImage) return;
    if (IsCompositeType(type)) {
        if (element.GetKind() != kJwKindSolid) element.SetPenStyle(kKeepLayersStyle);
        return;
    }
    if (m_pens == nullptr) return;
    element.SetPenColour(WORD(m_pens->GetJwColor(hr::Get<uint16_t>(hostHeader, hr::kColour))));
    if (type == hr::kText) return;
    const uint16_t kind = hr::Get<uint16_t>(hostHeader, hr::kKind);
    int lineType = hr::Get<uint8_t>(hostHeader, hr::kLineType);
    if (kind == kAuxiliaryLineKind || kind == kAuxiliaryPointKind) {
        // Jw_cad takes an element of the auxiliary pen or line type as auxiliary. An auxiliary
        // element in the auxiliary pen's colour (as the import gives an element of pen 9) stays
        // so by that pen, with its own line type: given the auxiliary line type as well, a solid
        // one came back dotted, host line type 15, from its first trip, and given another pen of
        // that colour (an SXF one) it came back with that pen's width. Any other stays so by the
        // auxiliary line type, its colour being no pen's mark of it.
        if (IsAuxiliaryPenColour(element.GetPenColour())) {
            element.SetPenColour(kAuxiliaryPen);
        } else {
            lineType = kAuxiliaryLineType;
        }
    }
    element.SetPenWidth(WORD(m_pens->GetJwWidth(element.GetPenColour(), hr::Get<uint8_t>(hostHeader, hr::kLineWidth))));
    if (m_header) element.SetPenStyle(BYTE(m_pens->GetJwLineType(file, *m_header, lineType)));
}

// Whether a JW colour written has the value of the auxiliary pen: values are matched to the pens
// 1 to 8 and the SXF ones, never to pen 9, so its colour goes out as another pen of that value.
bool JwExportConverter::IsAuxiliaryPenColour(int jwColour) const {
    const ColorConversionTable& colours = m_pens->Colors();
    return colours.GetValue(jwColour) == colours.GetValue(kAuxiliaryPen) &&
           colours.GetValue(kAuxiliaryPen) != ColorConversionTable::kNotGiven;
}

double JwExportConverter::Prepare(CFile& file, CJwCommonElem& element, const void* record, int group, int mode) {
    uint8_t header[hr::kHeaderBytes];
    std::memcpy(header, record, sizeof header);
    if (element.GetKind() == kJwKindSolid) {
        // The record is the host's own (its handle): the region goes on the layer of its first
        // member, as the element writer decides its kept record and outline by.
        hr::Set<uint16_t>(header, hr::kLayer, uint16_t(JwSolidHostLayer(reinterpret_cast<uint64_t>(record))));
    }
    const int ownLayer = hr::Layer(header);
    const int frame = ApplyDrawFrameRule(ownLayer);
    const int markup = ApplyMarkupRule(ownLayer);
    const CExportTransRuleCtl* rules = Rules();
    if (frame == kTargetLayer) {
        hr::Set<uint16_t>(header, hr::kLayer, uint16_t(rules ? rules->GetDrawFrameTarget() : 0));
    } else if (markup == kTargetLayer) {
        hr::Set<uint16_t>(header, hr::kLayer, uint16_t(rules ? rules->GetMarkupTarget() : 0));
    }

    double ratio = 0;
    if (mode == kWriteWhole || mode == kWriteAttributes) ConvertAttributes(file, element, header, group, ratio);
    double divisor = 1;
    if (frame != kTargetLayer && markup != kTargetLayer && m_layers) {
        divisor = m_layers->GetGroupScale(element.GetLayerGroup());
    }
    if (!GeoValuesEqual(ratio, 0)) divisor /= ratio;
    return divisor;
}

int JwExportConverter::ConvertAndWrite(CFile& file, CJwCommonElem& element, const void* record, int group, int mode) {
    if (record == nullptr) return 0;
    const double divisor = Prepare(file, element, record, group, mode);
    const uint16_t type = hr::Type(record);
    switch (type) {
        case hr::kLine: {
            CJwLine* line = dynamic_cast<CJwLine*>(&element);
            if (line == nullptr) return 0;
            if (mode == kWriteWhole) {
                const GeoPoint start = Scaled(hr::Point(record, hr::kLineStart), divisor);
                const GeoPoint end = Scaled(hr::Point(record, hr::kLineEnd), divisor);
                line->SetStart(start.x, start.y);
                line->SetEnd(end.x, end.y);
            }
            line->Store(&file);
            return 1;
        }
        case hr::kPoint: {
            CJwPoint* point = dynamic_cast<CJwPoint*>(&element);
            if (point == nullptr) return 0;
            if (mode == kWriteWhole) {
                const GeoPoint at = Scaled(hr::Point(record, hr::kPointAt), divisor);
                point->SetPosition(at.x, at.y);
                if (hr::Get<uint16_t>(record, hr::kKind) == kAuxiliaryPointKind) point->SetTemporary(1);
            }
            point->Store(&file);
            return 1;
        }
        case hr::kCircle:
        case hr::kArc:
        case hr::kEllipse:
        case hr::kEllipticArc: {
            HostEntityRecord scaled{};
            ScaleArcFamily(record, divisor, scaled.bytes);
            return WriteArcFamily(file, element, scaled.bytes, divisor);
        }
        case hr::kText: {
            HostEntityRecord stored{};
            StoredTextLengths(record, stored.bytes);
            return WriteText(file, element, stored.bytes, divisor);
        }
        default:
            return IsCompositeType(type) ? WriteComposite(file, element, divisor, mode) : 0;
    }
}

bool JwExportConverter::ReadsTextBackInRange(CFile& file, const void* record, int version) {
    // Aligned as JW aligns it and without an offset, the text's start is the one whose import
    // gives back the host's own origin, which the writer's shape check has taken.
    const uint8_t alignment = hr::Get<uint8_t>(record, hr::kAlignment);
    const GeoPoint offset = hr::Point(record, hr::kOffsetX);
    if (alignment != kFirstCharacterMiddle && alignment != kLastCharacterMiddle && offset.x == 0 && offset.y == 0) {
        return true;
    }
    CJwString text(version);
    text.SetKind(kJwKindText);
    const double divisor = Prepare(file, text, record, 0, kWriteWhole);
    HostEntityRecord stored{};
    StoredTextLengths(record, stored.bytes);
    PlaceText(text, stored.bytes, divisor);
    const GeoPoint read = text.GetReadOrigin();
    return hr::HeldPoint(read.x, read.y);
}

int JwExportConverter::ApplyDrawFrameRule(int hostLayer) const {
    if (hostLayer != kDrawFrameLayer) return kOwnLayer;
    const CExportTransRuleCtl* rules = Rules();
    const int mode = rules ? rules->GetDrawFrameMode() : 0;
    return RuleByMode(mode, mode == 1 ? IsLayerShown(hostLayer) : 0);
}

int JwExportConverter::ApplyMarkupRule(int hostLayer) const {
    if (hostLayer / 16 != kMarkupLayerGroup) return kOwnLayer;
    const CExportTransRuleCtl* rules = Rules();
    const int mode = rules ? rules->GetMarkupMode() : 0;
    return RuleByMode(mode, mode == 1 ? IsLayerShown(hostLayer) : 0);
}

int JwExportConverter::IsLayerShown(int hostLayer) const { return HostIsLayerShown(hostLayer); }
