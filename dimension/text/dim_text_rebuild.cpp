// Rebuilding the carrier of a changed text, step by step: the carrier found, the length it needs
// from its fixed point, its free end moved, the tolerance texts placed again and in move mode the
// text set beside it. In preview mode the changed parts go to the preview primitives instead.
#include "dimension/text/dim_text_rebuild.h"

#include <cmath>
#include <cstring>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_kind_category.h"
#include "dimension/search/dim_search_state.h"
#include "dimension/text/dim_carrier.h"
#include "dimension/text/dim_value_text.h"
#include "dimension/tolerance/dim_tolerance_place.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_text.h"
#include "geometry/geo_vector.h"
#include "host/host_display.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"

namespace {

using namespace host_record;

constexpr double kPi = 3.141592653589793;
constexpr size_t kGroupVariant = 40;

enum Result : int32_t { kRebuilt = 0, kNothing = 1, kUnusable = 2 };

struct Rebuild {
    uint64_t text = 0;
    int32_t mode = 0;
    uint16_t variant = 0;
    GeoPoint t{};  // the text's insertion point
    double g0 = 0, g40 = 0, g72 = 0;
    int32_t auxiliary = 0, form = 0, side = 0;
    uint64_t carrier = 0;
    uint8_t c[kHostEntityRecordBytes] = {};
};

bool ReadRecord(uint64_t element, uint8_t* record) {
    return element != 0 && HostReadEntity(element, 0, record) != nullptr;
}

uint16_t Fold(uint16_t kind) {
    if (kind >= 150 && kind <= 159) return kind - 40;
    if (kind >= 310 && kind <= 319) return kind - 200;
    return kind;
}

bool IsPiece(uint16_t folded) { return folded == 112 || folded == 113 || folded == 118 || folded == 119; }

bool IsChainKind(uint16_t k) { return (k >= 170 && k <= 179) || (k >= 370 && k <= 379); }

GeoPoint Along(GeoPoint p, double length, double angle) {
    return {p.x + length * std::cos(angle), p.y + length * std::sin(angle)};
}

GeoPoint Turned(GeoPoint direction, double angle) {
    const double a = std::atan2(direction.y, direction.x) + angle;
    return {std::cos(a), std::sin(a)};
}

// Places the tolerance texts again beside the text (mode 1, with tolerance texts, no preview).
void PlaceToleranceTexts(const Rebuild& r) {
    DimTextChangeState& s = DimTextChange();
    if (r.mode != 1 || s.toleranceWidth <= 0 || s.previewFlag != 0) return;
    DimToleranceTextSet copy = s.toleranceSet;
    DimPlaceToleranceTexts(r.text, &copy);
}

Result Unusable(const Rebuild& r) {
    PlaceToleranceTexts(r);
    return kUnusable;
}

// Step by step: the carrier found or taken from the state. kRebuilt means go on.
Result FindCarrier(Rebuild* r, const uint8_t* text) {
    DimTextChangeState& s = DimTextChange();
    if (r->mode == 2) {
        const uint8_t alignment = text[kAlignment];
        if ((alignment != 3 && alignment != 9) || DimGetKindCategory(Get<uint16_t>(text, kKind)) == 8) return kNothing;
        DimClassifyTextPlacement(r->text, &r->auxiliary, &r->form, &r->side);
        r->carrier = s.storedCarrier;
    } else if (r->mode == 3) {
        DimClassifyTextPlacement(r->text, &r->auxiliary, &r->form, &r->side);
        r->carrier = DimFindTextCarrier(r->text, r->auxiliary, &r->form);
    } else {
        s.fallback = 0;
        s.searchDistance = r->g0;
        DimClassifyTextPlacement(r->text, &r->auxiliary, &r->form, &r->side);
        r->carrier = DimFindTextCarrier(r->text, r->auxiliary, &r->form);
        if (DimGetTextSettings().carrierOverride != 0) r->carrier = DimGetTextSettings().carrierOverride;
        if (r->carrier == 0) {
            PlaceToleranceTexts(*r);
            return kNothing;
        }
    }
    if (!ReadRecord(r->carrier, r->c)) return Unusable(*r);
    if (!IsPiece(Fold(Get<uint16_t>(r->c, kKind)))) return kRebuilt;
    // A dimension-line piece: the line along the text carries it instead.
    r->carrier = DimFindLineAlongText(r->text, r->t);
    if (r->carrier == 0) return kUnusable;
    if (!ReadRecord(r->carrier, r->c)) return Unusable(*r);
    const uint16_t folded = Fold(Get<uint16_t>(r->c, kKind));
    if (folded == 110 || folded == 111 || (r->mode == 3 && IsPiece(folded))) return kUnusable;
    return kRebuilt;
}

// The length the carrier must have from its fixed point, before the move target is added.
double RequiredLength(const Rebuild& r, GeoPoint foot) {
    const DimTextChangeState& s = DimTextChange();
    const uint16_t k = Get<uint16_t>(r.c, kKind);
    const double w = s.toleranceWidth, width = s.textWidth;
    const double n = IsChainKind(k) ? r.g72 : r.g40;
    if (s.moveFlag == 1) return w + width + n;
    const GeoPoint start = Point(r.c, kLineStart), end = Point(r.c, kLineEnd);
    double distance = 0;
    if (Type(r.c) == kArc) {
        // Along the arc from its fixed end (the end away from the text's side) to the foot.
        const GeoPoint centre = Point(r.c, kCentre);
        const GeoPoint fixed = Point(r.c, r.side > 0 ? kArcEndCos : kArcStartCos);
        const double a = std::fabs(GeoNormalizeAngle(GeoPointAngle(centre, foot) - std::atan2(fixed.y, fixed.x)));
        distance = a * Get<double>(r.c, kRadius);
    } else if (k == 108) {
        distance = GeoDistance(r.c[kStartLineEnd] != 0 ? start : end, foot);
    } else if ((k >= 170 && k <= 176) || k == 178 || (k >= 370 && k <= 376)) {
        distance = GeoDistance(start, foot);
    } else {
        distance = GeoDistance(end, foot);
    }
    if (IsChainKind(k)) return distance + width + r.g72 + w;
    if (r.variant == 5 && k == 127) return GeoDistance(start, end);
    return distance + width + r.g40 + w;
}

// The side of a leader carrier (kinds 193 and 323) by its own direction.
int32_t LeaderSide(const uint8_t* c) {
    double a = GeoPointAngle(Point(c, kLineStart), Point(c, kLineEnd));
    if (std::fabs(a) < 1e-7) a = 0;
    if (a < 0) a += kPi;
    return a > kPi / 2 && a <= 3 * kPi / 2 ? 1 : -1;
}

// Moves the carrier's free end in r.c by the form; false when nothing moves (side 0 of an arc, the
// special variant, a carrier whose type does not fit the form).
bool MoveFreeEnd(Rebuild* r, double length) {
    DimTextChangeState& s = DimTextChange();
    const bool move = s.moveFlag == 1;
    const uint16_t k = Get<uint16_t>(r->c, kKind);
    GeoPoint start = Point(r->c, kLineStart), end = Point(r->c, kLineEnd);
    if (r->form == 1) {
        if (Type(r->c) != kArc) return false;
        const GeoPoint centre = Point(r->c, kCentre);
        const double radius = Get<double>(r->c, kRadius);
        const GeoPoint from = Point(r->c, kArcStartCos), to = Point(r->c, kArcEndCos);
        const GeoPoint s1 = Along(centre, radius, std::atan2(from.y, from.x));
        const GeoPoint e1 = Along(centre, radius, std::atan2(to.y, to.x));
        if (move) {
            GeoFootOnLine(s.moveTarget, s1, e1, &s.moveTarget);
            length += GeoDistance(s.moveTarget, r->side > 0 ? e1 : s1);
        }
        if (r->side == 0 || radius <= 0) return false;
        if (r->side > 0) {
            SetPoint(r->c, kArcStartCos, Turned(to, -length / radius));
        } else {
            SetPoint(r->c, kArcEndCos, Turned(from, length / radius));
        }
        return true;
    }
    const bool line = Type(r->c) == kLine;  // the line forms move lines only
    if (r->form == 2) {
        if (!line) return false;
        if (move) length += GeoDistance(s.moveTarget, start);
        if (k == 108 && r->c[kStartLineEnd] == 0) {
            // Measured from the end: the end stays and the start moves along the line.
            SetPoint(r->c, kLineStart, Along(end, length, GeoPointAngle(end, start)));
        } else {
            SetPoint(r->c, kLineEnd, Along(start, length, GeoPointAngle(start, end)));
        }
        return true;
    }
    if (move) length += GeoDistance(s.moveTarget, end);
    if (k == 170 || k == 370) {
        if (!line) return false;
        SetPoint(r->c, kLineEnd, Along(start, length, GeoPointAngle(start, end)));
        return true;
    }
    if (k != 123) s.specialVariant = 0;
    if (s.specialVariant != 0 || !line) return false;
    SetPoint(r->c, kLineStart, Along(end, length, GeoPointAngle(end, start)));
    return true;
}

DimPrimitive* NextPreview() {
    DimTextChangeState& s = DimTextChange();
    if (s.previewCount >= kDimTextChangePreviewCapacity) return nullptr;
    DimPrimitive* p = &s.preview[s.previewCount++];
    std::memset(p, 0, sizeof *p);
    return p;
}

void PreviewCarrier(const uint8_t* c) {
    DimPrimitive* p = NextPreview();
    if (p == nullptr) return;
    p->type = Type(c);
    if (Type(c) == kArc) {
        p->centre = Point(c, kCentre);
        p->radius = Get<double>(c, kRadius);
        p->startDirection = Point(c, kArcStartCos);
        p->endDirection = Point(c, kArcEndCos);
        p->arcDirection = Get<uint16_t>(c, kArcDirection);
    } else {
        p->start = Point(c, kLineStart);
        p->end = Point(c, kLineEnd);
    }
}

// Takes the entity off the screen, replaces it and draws it again; false when the host refused.
bool Commit(uint64_t element, uint8_t* record) {
    HostEraseEntityDisplay(element, 0);
    const uint64_t replaced = HostReplaceEntity(element, 0, record);
    HostRedrawEntity(element, 0);
    return replaced != 0;
}

// The text at distance g0 from the carrier, on the +90-degree side of its reading direction.
bool MoveText(const Rebuild& r) {
    const DimTextChangeState& s = DimTextChange();
    uint8_t text[kHostEntityRecordBytes];
    if (!ReadRecord(r.text, text)) return false;
    double d = GeoVectorAngle(Point(text, kBaseCos));
    if (d < 0) d += 2 * kPi;
    d += kPi / 2;
    if (d >= 2 * kPi) d -= 2 * kPi;
    SetPoint(text, kOrigin, Along(s.moveTarget, r.g0, d));
    GeoUpdateTextFrame(text);
    if (s.previewFlag == 0) return Commit(r.text, text);
    GeoPoint c[4];
    GeoTextEntityCorners(text, &c[0], &c[1], &c[2], &c[3]);
    for (int i = 0; i < 4; ++i) {
        DimPrimitive* p = NextPreview();
        if (p == nullptr) break;
        p->type = 9;
        p->start = c[i];
        p->end = c[(i + 1) % 4];
    }
    return true;
}

}  // namespace

int32_t DimRebuildParts(uint64_t text, int32_t mode) {
    DimTextChangeState& s = DimTextChange();
    Rebuild r;
    r.text = text;
    r.mode = mode;
    uint8_t record[kHostEntityRecordBytes];
    const uint64_t group = HostGetOwnerGroup(text);
    if (ReadRecord(group, record) && Type(record) == kHostGroupType) r.variant = Get<uint16_t>(record, kGroupVariant);
    s.sideRestriction = 0;
    if (!ReadRecord(text, record)) return kNothing;
    r.t = Point(record, kOrigin);
    s.rebuildMode = mode;
    const DimAttributeSet& attributes = DimReadHostAttributes();
    r.g0 = dim_set::Get<double>(attributes.block228, 0);
    r.g40 = dim_set::Get<double>(attributes.block228, 40);
    r.g72 = dim_set::Get<double>(attributes.block228, 72);

    if (const Result found = FindCarrier(&r, record); found != kRebuilt) return found;
    const uint16_t k = Get<uint16_t>(r.c, kKind);
    GeoPoint foot{};
    if (s.moveFlag == 1) {
        s.moveTarget = DimPerpendicularFoot({}, {}, s.moveTarget, r.carrier);
    } else {
        foot = DimPerpendicularFoot({}, {}, r.t, r.carrier);
        if (Type(r.c) == kArc) {
            const GeoPoint centre = Point(r.c, kCentre);
            foot = Along(centre, Get<double>(r.c, kRadius), GeoPointAngle(centre, r.t));
        }
    }
    double length = RequiredLength(r, foot);
    if (k == 193 || k == 323) r.side = LeaderSide(r.c);
    if (r.side < 0) length -= s.toleranceWidth;

    MoveFreeEnd(&r, length);
    if (s.previewFlag == 0) {
        if (!Commit(r.carrier, r.c)) return kUnusable;
    } else {
        PreviewCarrier(r.c);
    }
    if (s.moveFlag == 1 && !MoveText(r)) return kUnusable;
    PlaceToleranceTexts(r);
    return kRebuilt;
}
