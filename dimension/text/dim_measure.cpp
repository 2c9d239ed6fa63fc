// Measuring a standing dimension again: one function per category group reads the parts that carry
// its measurement (the dimension line, the chain's base line, the arc and its circle, the kept
// point) and answers the value its text states.
#include "dimension/text/dim_measure.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_kind_category.h"
#include "dimension/generate/dim_angular_generator.h"
#include "dimension/generate/dim_chamfer_generator.h"
#include "dimension/search/dim_circle_search.h"
#include "dimension/search/dim_pick_search.h"
#include "dimension/search/dim_search_state.h"
#include "dimension/text/dim_angle_text.h"
#include "dimension/text/dim_auxiliary_records.h"
#include "dimension/text/dim_carrier.h"
#include "dimension/text/dim_text_chars.h"
#include "dimension/text/dim_value_group_records.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_constants.h"
#include "geometry/geo_vector.h"
#include "host/host_coordinates.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_ext_attr.h"
#include "host/host_group.h"
#include "host/host_list.h"

namespace {

using namespace host_record;

// Works out again what a dimension text states. The text's kind gives a category, the category
// picks a measuring function, and that function starts from the member following the text and
// reads the geometry it needs. Results travel in two ways: as a number, and for angles and some
// chamfers also as finished wording in the shared text-change state. The main function then
// applies the measuring scale and, where a function handed back the entity it measured, the length
// conversion for that entity's layer.
constexpr double kTwoPi = 2 * kGeoPi;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr size_t kGroupSubType = 34, kGroupAngleUnit = 36;
constexpr size_t kMaxAngularMembers = 256;
constexpr size_t kMaxWalk = 100000;  // a walk along member links ends after this many steps

// An entity record read from the host; empty (type 0) when the element cannot be read.
struct Entity {
    uint64_t handle = 0;
    uint8_t bytes[kHostEntityRecordBytes] = {};
    bool Read(uint64_t element) {
        // The handle is kept even when the read fails, so the type, not the handle, tells whether
        // there is a record.
        handle = element;
        std::memset(bytes, 0, sizeof bytes);
        return element != 0 && HostReadEntity(element, 0, bytes) != nullptr;
    }
    uint16_t Type() const { return host_record::Type(bytes); }
    uint16_t Kind() const { return Get<uint16_t>(bytes, kKind); }
    uint16_t Word(size_t offset) const { return Get<uint16_t>(bytes, offset); }
    GeoPoint Start() const { return Point(bytes, kLineStart); }
    GeoPoint End() const { return Point(bytes, kLineEnd); }
    bool IsLine() const { return Type() == kLine; }
};

double Wrap(double angle) {
    // fmod keeps the sign: -pi/2 comes out negative and is lifted to 3 pi/2.
    angle = std::fmod(angle, kTwoPi);
    return angle < 0 ? angle + kTwoPi : angle;
}

// The number at the start of the text's string, as the standard conversion reads it.
double LeadingNumber(const Entity& text) {
    const char* s = host_record::Text(text.bytes);
    // "25.4 mm" gives 25.4, while a text that begins with a letter such as "R12" gives 0.
    return s != nullptr ? std::atof(s) : 0.0;
}

// The first text member that follows `member` in the group, or 0.
uint64_t NextTextMember(uint64_t member, Entity* text) {
    Entity m;
    for (uint64_t next = HostNextGroupMember(member), steps = 0; next != 0 && steps < kMaxWalk;
         next = HostNextGroupMember(next), ++steps) {
        // The caller's entity is written only on a hit, so it keeps its content when no text
        // follows.
        if (m.Read(next) && m.Type() == kText) {
            *text = m;
            return next;
        }
    }
    return 0;
}

// Radius of the circle found at the ends of element, with the user's choice among several
// suppressed; 0 when none is found.
double CircleAtEnds(uint64_t element, double margin, Entity* circle) {
    DimSetNoCandidateChoice(1);
    double radius = 0;
    GeoPoint centre{};
    uint64_t found = 0;
    int32_t type = 0;
    // A nonzero answer means that no circle was found. Otherwise the circle is read for the
    // caller, who needs its layer for the length conversion.
    if (DimFindCircleAtLineEnds(element, &radius, &centre, &found, &type, margin) != 0) return 0;
    circle->Read(found);
    return radius;
}

// Categories 1, 5, 6, 10 and 13: the length of the dimension line.
double MeasureLine(uint64_t related, Entity* last) {
    // The line is read straight into last, so its layer also serves the conversion afterwards.
    if (!last->Read(related) || !last->IsLine()) return 0;
    return GeoDistance(last->Start(), last->End());
}

double MeasureChamfer(const Entity& text, const Entity& group, uint64_t related) {
    DimTextChangeState& state = DimTextChange();
    // With sub type 1 nothing is measured: the standing text is handed on as the wording and the
    // value is 0.
    if (group.Word(kGroupSubType) == 1) {
        DimCopyCut(state.text, host_record::Text(text.bytes), sizeof state.text - 1);
        return 0;
    }
    const double tolerance = text.Kind() == 142 ? 1.0 : 0.05;
    uint64_t line = 0;
    DimFindChamferLine(related, &line, tolerance, 0);
    Entity found;
    if (line == 0 || !found.Read(line)) return 0;
    // A hit of a kind other than 12 or 13 is only a stepping stone: a second search starts from it
    // with the last argument set to 1.
    if (found.Kind() != 12 && found.Kind() != 13) DimFindChamferLine(line, &line, 1.0, 1);
    char chamfer[sizeof state.text] = {};
    const double value = DimGetChamferText(line, chamfer, state.valuePrecision);
    // A negative value says that the wording is the answer; otherwise the wording is emptied so
    // that the number counts.
    if (value < 0) {
        DimCopyCut(state.text, chamfer, sizeof state.text - 1);
    } else {
        state.text[0] = '\0';
    }
    return value;
}

// Category 7: the distance of the chain's line from the base line plus the base value.
double MeasureChain(const Entity& text, uint64_t related, Entity* last) {
    if (text.Kind() == 170 || text.Kind() == 370) return 0;
    Entity member;
    if (!member.Read(related)) return 0;
    if (member.IsLine() && member.Kind() >= 173) {
        uint64_t m = related;
        size_t steps = 0;
        // Walks on to the member of kind 171. The loop also ends at the end of the group, at an
        // unreadable member or at the step limit; the check after it answers 0 for all of these,
        // as a failed read leaves kind 0.
        do {
            m = HostNextGroupMemberVariant(m);
        } while (m != 0 && member.Read(m) && member.Kind() != 171 && ++steps < kMaxWalk);
        if (m == 0 || member.Kind() != 171) return 0;
    }
    if (!member.IsLine()) return 0;
    const uint64_t first = HostFirstGroupMember(HostGetOwnerGroup(text.handle));
    const GeoPoint start = member.Start();
    const GeoPoint foot = DimPerpendicularFoot({}, {}, start, first);
    double value = GeoDistance(start, foot);
    *last = member;
    if (first != 0 && NextTextMember(first, last) != 0) value += LeadingNumber(*last);
    return value;
}

// Category 8: the radius of the measured circle times the swept angle of the dimension arc.
double MeasureArcLength(uint64_t related, Entity* last) {
    Entity arc;
    if (!arc.Read(related) || arc.Type() != kArc) return 0;
    GeoPoint turned{};
    // Turning the end direction back by the start direction leaves the sweep itself: from 350 to
    // 20 degrees it is 30 degrees, and with a radius of 100 the length is 52.36.
    GeoUnrotateVector(&turned, Point(arc.bytes, kArcEndCos), Point(arc.bytes, kArcStartCos));
    const double sweep = Wrap(GeoVectorAngle(turned));
    const uint64_t first = HostFirstGroupMember(HostGetOwnerGroup(related));
    double gap = 0;
    DimGetExtensionGap(first, &gap);
    // The radius comes from the measured circle, not from the dimension arc, which stands at a
    // different distance from the centre.
    return CircleAtEnds(first, 2 * gap, last) * sweep;
}

// Category 9: twice the distance from the kept point's foot on the line to its marked end.
double MeasureType9(const Entity& text, const Entity& group, uint64_t related) {
    DimGroupRecord record{};
    record.group = group.handle;
    // Without a group record there is no kept point to measure from, so the number in the text is
    // the answer.
    if (!DimReadGroupRecord(&record)) return LeadingNumber(text);
    Entity line;
    if (!line.Read(related) || !line.IsLine()) return 0;
    const GeoPoint kept{record.type9[0], record.type9[1]};
    const GeoPoint foot = DimPerpendicularFoot({}, {}, kept, related);
    // The start counts as the marked end when it carries a line end; otherwise the end point is
    // taken.
    const GeoPoint end = line.bytes[kStartLineEnd] != 0 ? line.Start() : line.End();
    return 2 * GeoDistance(foot, end);
}

// Category 14: the offset of the line from the base point plus the base value.
double MeasureBaseChain(const Entity& group, uint64_t related, int32_t mode) {
    const uint64_t first = HostFirstGroupMember(group.handle);
    Entity base, next;
    if (first == 0 || !base.Read(first)) return 0;
    const uint64_t after = HostNextGroupMember(first);
    const bool nextRead = next.Read(after);
    // The base value counts only if the second member is a text; otherwise it is 0.
    const double x = nextRead && next.Type() == kText ? LeadingNumber(next) : 0.0;
    double a = GeoNormalizeAngle(GeoPointAngle(base.Start(), base.End()));
    if (a < 0) a += kTwoPi;
    const GeoPoint q = DimShiftPointByGroupValue(base.Start(), a, group.handle);
    Entity line;
    if (!line.Read(related)) return 0;
    if (line.IsLine() && line.Kind() == 373) {
        // For a line of kind 373 the one to measure stands two members further on.
        const uint64_t n = HostNextGroupMemberVariant(HostNextGroupMemberVariant(related));
        if (!line.Read(n)) return 0;
    }
    if (!line.IsLine()) return 0;
    double beta = GeoVectorAngleDegrees(Point(next.bytes, kBaseCos));
    if (beta < 0) beta += 360;
    double d =
        beta == 0 || beta == 180 || beta == 360 ? std::fabs(q.y - line.Start().y) : std::fabs(q.x - line.Start().x);
    // The offset is converted here, before the base value is added, because that value is already
    // a number as written in a text. Mode 2 leaves the offset unconverted.
    if (mode != 2) HostLengthToStored(Layer(line.bytes), &d);
    return d + x;
}

}  // namespace

void DimMeasureValue(uint64_t text, double* value, double* second, int32_t mode) {
    DimTextChangeState& state = DimTextChange();
    *value = 0;
    state.valueFromRecord = 0;
    Entity t, group;
    // On these early returns the value is 0 and second stays as the caller passed it.
    if (!t.Read(text) || t.Type() != kText) return;
    if (!group.Read(HostGetOwnerGroup(text))) return;
    const int32_t category = DimGetKindCategory(t.Kind());
    // Mode 0 prefers the stored value and answers it without scale or conversion. A category 4
    // text in a group of sub type 1 is left out, because its wording has to be fetched by
    // MeasureChamfer.
    if (mode == 0 && !(group.Word(kGroupSubType) == 1 && category == 4) &&
        DimGetValueAndSecond(text, value, second) != 0) {
        state.valueFromRecord = 1;
        return;
    }
    *second = 0;
    DimReadHostAttributes();
    const uint64_t related = HostNextGroupMemberVariant(text);
    Entity last;
    double v = 0;
    switch (category) {
        case 1:
        case 5:
        case 6:
        case 10:
        case 13:
            v = MeasureLine(related, &last);
            break;
        case 2:
        case 12: {
            const double r = CircleAtEnds(related, 0.05, &last);
            // Sub type 1 states the diameter, so a radius of 12 gives 24.
            v = group.Word(kGroupSubType) == 1 ? 2 * r : r;
            break;
        }
        case 3:
            v = DimMeasureAngle(text);
            break;
        case 4:
            v = MeasureChamfer(t, group, related);
            break;
        case 7:
            v = MeasureChain(t, related, &last);
            break;
        case 8:
            v = MeasureArcLength(related, &last);
            break;
        case 9:
            v = MeasureType9(t, group, related);
            break;
        case 14:
            v = MeasureBaseChain(group, related, mode);
            break;
        default:
            return;
    }
    // A measured 50 at measuring scale 2 becomes 25. Zero and negative values pass unchanged,
    // among them the negative chamfer value that stands for a wording.
    if (v > 0 && state.measuringScale > 0) {
        v /= state.measuringScale;
        *second /= state.measuringScale;
    }
    // The functions for these four categories do not fill last, so there is no layer to convert
    // by; angles are no lengths, and category 14 has done its own conversion.
    if (category != 3 && category != 4 && category != 9 && category != 14) {
        HostLengthToStored(Layer(last.bytes), &v);
    }
    *value = v;
}

double DimMeasureAngle(uint64_t text) {
    DimTextChangeState& state = DimTextChange();
    // Emptied at once, so that the returns of 0 below leave no wording from an earlier call.
    state.text[0] = '\0';
    Entity group;
    if (!group.Read(HostGetOwnerGroup(text))) return 0;
    const int32_t unit = group.Word(kGroupAngleUnit);
    std::vector<uint64_t> members;
    HostMemberWalk walk(group.handle);
    for (uint64_t m = walk.Next(); m != 0 && members.size() < kMaxAngularMembers; m = walk.Next()) {
        members.push_back(m);
    }
    const DimAttributeSet& set = DimReadHostAttributes();
    int32_t alongArc = 0, variant = 0, reserved = 0, groupUnit = 0, toleranceMode = 0;
    DimGetAngularGroupInfo(text, &alongArc, &variant, &reserved, &groupUnit, &toleranceMode);
    Entity arc, line, member;
    for (uint64_t m : members) {
        if (!member.Read(m)) continue;
        // The first arc and the first line in member order are taken; later ones are ignored.
        if (member.Type() == kArc && arc.handle == 0) arc = member;
        if (member.IsLine() && line.handle == 0) line = member;
    }
    if (arc.handle == 0) return 0;
    const GeoPoint c = Point(arc.bytes, kCentre);
    const double r = Double(arc.bytes, kRadius);
    const GeoPoint u = Point(arc.bytes, kArcStartCos), w = Point(arc.bytes, kArcEndCos);
    const GeoPoint s{c.x + r * u.x, c.y + r * u.y}, e{c.x + r * w.x, c.y + r * w.y};
    double omega = 0;
    if (variant == 3) {
        uint64_t through = 0;
        Entity k;
        if (line.handle != 0) DimFindLinesThroughPoint(line.handle, line.End(), &through, 0.05);
        if (k.Read(through) && k.IsLine()) {
            // Reduces the direction of the found line to its smallest angle with either axis: 150
            // degrees becomes 60 and then 30, and 80 becomes 10. Without a line through the point
            // the angle stays 0.
            double phi = Wrap(GeoSafeAtan2(k.End().y - k.Start().y, k.End().x - k.Start().x));
            while (phi >= kGeoPi / 2) phi -= kGeoPi / 2;
            if (phi > kGeoPi / 4) phi = kGeoPi / 2 - phi;
            omega = phi;
        }
    } else {
        const double a1 = Wrap(GeoPointAngle(c, s)), a2 = Wrap(GeoPointAngle(c, e));
        // The sweep runs counterclockwise from start to end: 350 to 20 degrees is 360 - 350 + 20 =
        // 30.
        omega = a2 >= a1 ? a2 - a1 : kTwoPi - a1 + a2;
    }
    const double degrees = omega * kDegreesPerRadian;
    const int32_t zeroWord = dim_set::Get<uint16_t>(set.block102, dim_set::kZeroSuppression);
    // Only unit 1 takes the zero suppression from the attributes; the others pass a fixed 1, and a
    // unit other than 1 or 2 is formatted as 0.
    if (unit == 1) {
        DimFormatAngle(1, degrees, state.text, state.valuePrecision, zeroWord);
    } else {
        DimFormatAngle(unit == 2 ? 2 : 0, degrees, state.text, state.valuePrecision, 1);
    }
    return degrees;
}

GeoPoint DimShiftPointByGroupValue(GeoPoint point, double angle, uint64_t element) {
    Entity group;
    // Without a readable group or a stored record the answer is (0, 0), not the point itself.
    if (!group.Read(element) || group.Type() != kGroup) return {0, 0};
    const HostExtAttrRecord request = HostMakeExtAttrRecord(kDimFormatRecordId, "");
    const HostExtAttrResult result = HostGetExtAttr(kHostOwnerGroup, element, &request);
    if (result.count <= 0 || result.stored == 0) return {0, 0};
    double v = 0;
    const uint64_t list = result.stored;
    HostRewindEntityList(list);
    for (int64_t item = HostNextListEntity(list); item != 0 && item != -1; item = HostNextListEntity(list)) {
        HostExtAttrRecord stored;
        std::memcpy(&stored, reinterpret_cast<const void*>(item), sizeof stored);
        // A break, not a return, so that the list is still ended and freed below.
        if (stored.length < 1 || stored.length > 255 || stored.data == 0) break;
        // The stored data comes with a length, so it is copied into a string to give atof a
        // terminator. With several items the last one decides.
        const std::string data(reinterpret_cast<const char*>(stored.data), static_cast<size_t>(stored.length));
        v = std::atof(data.c_str());
    }
    HostEndListIteration(list);
    HostFreeEntityList(list);
    // Adding pi shifts against the given direction: at angle 0 a value of 5 takes (10, 0) to (5,
    // 0).
    return {point.x + v * std::cos(angle + kGeoPi), point.y + v * std::sin(angle + kGeoPi)};
}
