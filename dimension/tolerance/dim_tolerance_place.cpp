// Placing tolerance texts again after their value text changed: each text moved to its base point
// with the value text's looks, walked along an arc for arc-length dimensions, set at a leader end,
// or deleted with the tolerance kind cleared from the value record.
#include "dimension/tolerance/dim_tolerance_place.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/parts/dim_element_ops.h"
#include "dimension/text/dim_text_chars.h"
#include "dimension/text/dim_text_mask.h"
#include "dimension/text/dim_text_split.h"
#include "dimension/text/dim_value_group_records.h"
#include "dimension/tolerance/dim_fit_table.h"
#include "dimension/tolerance/dim_tolerance_common.h"
#include "dimension/tolerance/dim_tolerance_state.h"
#include "geometry/geo_text.h"
#include "geometry/geo_vector.h"
#include "host/host_coordinates.h"
#include "host/host_display.h"
#include "host/host_display_draw.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_list.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

using namespace host_record;

// Lays tolerance texts out from the end of their value text and writes the changed records back
// through DimReplaceElement. DimPlaceToleranceTexts works on a straight line: it may refit the
// strings first, then sets the fit class and chains the deviations to where that text ended.
// DimPlaceToleranceTextsOnArc does the same with an angle that ArcWalk carries from text to text.
// DimPlaceTextAtLeaderEnd moves the leader and the value text before it calls the straight layout,
// which reads the value text afresh. The deleting functions remove the texts first and then clear
// the kind in the value record.
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = kPi / 2;

bool ReadRecord(uint64_t element, uint8_t* record) {
    return element != 0 && HostReadEntity(element, 0, record) != nullptr;
}

GeoPoint Along(GeoPoint p, double length, double angle) {
    return {p.x + length * std::cos(angle), p.y + length * std::sin(angle)};
}

GeoPoint EndBase(const uint8_t* record) {
    GeoPoint c1, c2, c3, c4;
    GeoTextEntityCorners(record, &c1, &c2, &c3, &c4);
    return c3;
}

// The value text's looks that its tolerance texts take.
struct Looks {
    GeoPoint direction;
    int16_t colour;
    double widthFactor;
    double spacing;
};

// Moves a tolerance text to the base point with alignment 3 and the value text's looks, and
// writes it back; its new end-base corner.
GeoPoint Place(uint64_t element, GeoPoint base, double height, const Looks& looks) {
    uint8_t record[kHostEntityRecordBytes];
    // An element that cannot be read leaves the point unmoved, so the texts after it close up as
    // if it had no width.
    if (!ReadRecord(element, record)) return base;
    SetPoint(record, kOrigin, base);
    record[kAlignment] = 3;
    SetPoint(record, kBaseCos, looks.direction);
    Set<double>(record, kHeight, height);
    Set<int16_t>(record, kColour, looks.colour);
    Set<double>(record, kWidthFactor, looks.widthFactor);
    Set<double>(record, kSpacing, looks.spacing);
    GeoUpdateTextFrame(record);
    DimReplaceElement(element, 0, record);
    return EndBase(record);
}

// A text's string replaced and written back.
void Rewrite(uint64_t element, const char* string) {
    uint8_t record[kHostEntityRecordBytes];
    if (!ReadRecord(element, record)) return;
    Set<uint16_t>(record, kCharCount, static_cast<uint16_t>(std::strlen(string)));
    SetText(record, string);
    GeoUpdateTextFrame(record);
    DimReplaceElement(element, 0, record);
}

void DeleteElement(uint64_t element) {
    // The display is erased and the group left while the element still exists; the deletion comes
    // last.
    HostEraseEntityDisplay(element, 0);
    const uint64_t owner = HostGetOwnerGroup(element);
    if (owner != 0) HostRemoveFromGroup(owner, element);
    DimDeleteElement(element, 0);
}

// Clears the tolerance kind of the text's value record.
int32_t ClearToleranceKind(uint64_t text) {
    DimValueRecord record{};
    record.element = text;
    if (DimReadValueRecord(&record) != 1) return 0;
    if (record.toleranceKind == 0) return 1;
    record.toleranceKind = 0;
    const int32_t written = DimStoreValueRecord(&record);
    DimClearLastValueRecord();
    return written;
}

// Arc placement: each text at the radius and angle, tangent to the circle, the angle then advanced
// by the text's width.
struct ArcWalk {
    GeoPoint centre;
    double radius;  // of the arc: advances are taken on it
    bool outside;
    double angle;
    double lastHeight;

    // Turns a length into an angle on the arc: length 5 on radius 50 gives 0.1 radian. Outside the
    // arc the texts run clockwise, so the angle falls; inside it grows.
    void Advance(double length) { angle += (outside ? -1 : 1) * length / radius; }
    void PlaceAll(const uint64_t* elements, int32_t count, double at) {
        for (int32_t i = 0; i < count; ++i) {
            uint8_t record[kHostEntityRecordBytes];
            if (!ReadRecord(elements[i], record)) continue;
            SetPoint(record, kOrigin, Along(centre, at, angle));
            // A quarter turn from the radius, written as three quarters the other way. Outside at
            // 90 degrees this gives 90 + 270 = 360, text running right over the top; inside at 270
            // degrees it gives 270 - 270 = 0, text running right along the bottom.
            const double turn = angle + (outside ? 3 * kHalfPi : -3 * kHalfPi);
            SetPoint(record, kBaseCos, {std::cos(turn), std::sin(turn)});
            GeoUpdateTextFrame(record);
            HostEraseEntityDisplay(elements[i], 0);
            DimReplaceElement(elements[i], 0, record);
            HostRedrawEntity(elements[i], 0);
            GeoPoint c1, c2, c3, c4;
            GeoTextEntityCorners(record, &c1, &c2, &c3, &c4);
            Advance(GeoDistance(c2, c3));
            lastHeight = Get<double>(record, kHeight);
        }
    }
};

// Counts come from the caller and index fixed arrays, so a negative count becomes 0, and 25 with a
// capacity of 20 becomes 20.
int32_t Bounded(int32_t count, int32_t capacity) { return count < 0 ? 0 : count > capacity ? capacity : count; }

}  // namespace

void DimFillToleranceFromFitTable(uint64_t text, DimToleranceTextSet* set) {
    if (HostSendMessage(kMsgHostSwitch, 3, 0) == 0) return;
    uint8_t value[kHostEntityRecordBytes];
    if (!ReadRecord(text, value)) return;
    char saved[20] = {};
    bool replaced = false;
    double number = 0;
    char fitClass[16] = {};
    DimValueRecord record{};
    record.element = text;
    if (DimReadValueRecord(&record) == 1) {
        double scale = 1;
        DimGetGroupScale(text, &scale);
        // The record's value is multiplied by the group's scale before it is converted for the
        // text's layer: 25 with scale 2 is converted from 50.
        number = record.value * scale;
        HostLengthToStored(Layer(value), &number);
        DimCopyCut(fitClass, record.fitClass, sizeof record.fitClass - 1);
        // Only a bare name is joined to the system data folder: a record is outside input.
        if (DimIsBareFileName(record.tableFile)) {
            DimGetFitTableFileName(saved);
            DimSetFitTableFileName(record.tableFile);
            replaced = true;
        }
    } else {
        int32_t grouping = 0;
        char prefix[256], digits[256], suffix[256];
        DimSplitText(text, &grouping, prefix, digits, suffix);
        number = std::atof(digits);
        uint8_t fit[kHostEntityRecordBytes];
        if (set->fitText != 0 && ReadRecord(set->fitText, fit) && Text(fit) != nullptr) {
            DimCopyCut(fitClass, Text(fit), sizeof fitClass - 1);
        }
    }
    if (fitClass[0] != '\0') {
        DimSignText sign;
        char upper[10], lower[10];
        if (DimLookupFitDeviations(number, fitClass, upper, lower) == 0) {
            if (set->lowerText != 0) Rewrite(set->lowerText, lower);
            uint8_t r[kHostEntityRecordBytes];
            if (set->upperText != 0 && ReadRecord(set->upperText, r)) {
                char string[kDimDeviationTextBytes];
                // The present string decides the form: one that begins with the sign is written
                // again as sign plus upper deviation, and the symmetric flag is set to match,
                // which DimPlaceToleranceTexts reads right after.
                if (sign.Begins(Text(r))) {
                    set->symmetric = 1;
                    DimMakePlusMinusText(string, sizeof string, sign.Get(), upper);
                } else {
                    set->symmetric = 0;
                    DimCopyCut(string, upper, sizeof string - 1);
                }
                Rewrite(set->upperText, string);
            }
        }
    }
    // A table name taken from the record is exchanged for the saved one here, also after an empty
    // fit class or a failed lookup. An empty saved name is not set.
    if (replaced && saved[0] != '\0') DimSetFitTableFileName(saved);
}

void DimPlaceToleranceTexts(uint64_t text, DimToleranceTextSet* set) {
    const DimToleranceSettings s = DimReadToleranceSettings();
    const double d = 0.2 / s.scale;
    uint8_t value[kHostEntityRecordBytes];
    if (!ReadRecord(text, value)) return;
    // The offsets are zeroed in this local copy alone, so the end is measured from the text's
    // plain position; the value text is not written back here.
    Set<double>(value, kOffsetX, 0);
    Set<double>(value, kOffsetY, 0);
    const double height = Get<double>(value, kHeight);
    const Looks looks{{Get<double>(value, kBaseCos), Get<double>(value, kBaseSin)},
                      Get<int16_t>(value, kColour),
                      Get<double>(value, kWidthFactor),
                      Get<double>(value, kSpacing)};
    GeoUpdateTextFrame(value);
    const GeoPoint end = EndBase(value);
    const double t = DimTextDirectionAngle(value);

    const uint64_t list = HostCreateEntityList();
    for (uint64_t e : {set->fitText, set->upperText, set->lowerText}) {
        if (e != 0 && list != 0) HostAppendToList(list, e);
    }
    const bool listed = list != 0 && HostCountListEntities(list) > 0;
    if (listed) HostRefreshEntityList(list);
    // Refitting comes before the layout because it can change the strings, and so their widths,
    // and the symmetric flag.
    if (DimGetRefitOnPlace() == 1) DimFillToleranceFromFitTable(text, set);

    if (set->fitText != 0 || set->upperText != 0 || set->lowerText != 0) {
        GeoPoint p = Along(end, set->fitText != 0 ? s.gapFit : s.gapTol, t);
        GeoPoint afterFit = end;
        if (set->fitText != 0) {
            afterFit = Place(set->fitText, p, height, looks);
            p = Along(afterFit, s.gapTol, t);
        }
        if (set->symmetric == 0) {
            // Stacked deviations: with scale 1, height 4, factor 0.5 and gapUD 1, the lower text
            // stands 0.2 below the base line and the upper one 2 + 1 = 3 above the lower, at 2.8
            // over the base line.
            p = Along(p, d, t - kHalfPi);
            const double small = s.factor * height;
            if (set->lowerText != 0) Place(set->lowerText, p, small, looks);
            if (set->upperText != 0)
                Place(set->upperText, Along(p, small / s.scale + s.gapUD, t + kHalfPi), small, looks);
        } else if (set->upperText != 0) {
            // A symmetric tolerance is one text at full height on the value text's base line, so
            // the lower text is not placed.
            Place(set->upperText, Along(afterFit, s.gapTol, t), height, looks);
        }
    }
    if (list != 0) {
        if (listed) HostShowEntityList(list);
        HostFreeEntityList(list);
    }
}

void DimPlaceToleranceTextsOnArc(uint64_t text, uint64_t arc, const DimToleranceTextLists* lists) {
    if (text == 0 || lists == nullptr) return;
    const int32_t fitCount = Bounded(lists->fitCount, 10);
    const int32_t upperCount = Bounded(lists->upperCount, 20);
    const int32_t lowerCount = Bounded(lists->lowerCount, 20);
    if (fitCount == 0 && upperCount == 0 && lowerCount == 0) return;
    const DimToleranceSettings s = DimReadToleranceSettings();
    const double d = 0.2 / s.scale;
    uint8_t arcRecord[kHostEntityRecordBytes], value[kHostEntityRecordBytes];
    if (!ReadRecord(arc, arcRecord) || !ReadRecord(text, value)) return;
    const GeoPoint centre = Point(arcRecord, kCentre);
    const double radius = Get<double>(arcRecord, kRadius);
    if (radius <= 0) return;
    const GeoPoint end = EndBase(value);
    const double rho = GeoDistance(centre, end);
    // The value text's end fixes the start angle and, by its distance from the centre, the side:
    // farther than the radius counts as outside.
    ArcWalk walk{centre, radius, rho > radius, std::atan2(end.y - centre.y, end.x - centre.x),
                 Get<double>(value, kHeight)};
    if (fitCount > 0) walk.Advance(s.gapFit);
    walk.PlaceAll(lists->fit, fitCount, rho);
    // Lower and upper texts both start from this angle, one row above the other.
    const double afterFit = walk.angle;
    const double sign = walk.outside ? -1 : 1;
    walk.Advance(s.gapTol);
    // Outside, the row below the base line lies nearer the centre; inside, farther from it. With
    // rho 52 outside and d 0.2 the lower row stands at 51.8.
    walk.PlaceAll(lists->lower, lowerCount, rho + sign * d);
    walk.angle = afterFit;
    walk.Advance(s.gapTol);
    // Uses the height of the text placed last, hence the lower row goes first. Outside with rho
    // 52, d 0.2, height 2 and gapUD 1 the row stands at 52 - (0.2 - 3) = 54.8. Without lower texts
    // the height is that of the last fit text, or of the value text.
    walk.PlaceAll(lists->upper, upperCount, rho + sign * (d - (walk.lastHeight + s.gapUD)));
}

void DimPlaceTextAtLeaderEnd(double reference, uint64_t leader, uint64_t text, GeoPoint point, int32_t, double gap,
                             double halfTolerance, const DimToleranceTextSet* set) {
    const DimAttributeSet& attributes = DimReadHostAttributes();
    const double a0 = dim_set::Get<double>(attributes.block228, 0);
    const double a48 = dim_set::Get<double>(attributes.block228, 48);
    uint8_t line[kHostEntityRecordBytes];
    if (!ReadRecord(leader, line)) return;
    HostEraseEntityDisplay(leader, 0);
    const GeoPoint first = Point(line, kLineStart), second = Point(line, kLineEnd);
    // The direction runs from the second end to the first, the end that is moved, and is brought
    // into 0 to 2 pi.
    double theta = std::atan2(first.y - second.y, first.x - second.x);
    if (theta < 0) theta += 2 * kPi;
    const double degrees = theta * 180 / kPi;
    const bool vertical = std::fabs(degrees - 90) <= 0.001 || std::fabs(degrees - 270) <= 0.001;
    const GeoPoint along{std::cos(theta), std::sin(theta)};
    if (vertical) {
        SetPoint(line, kLineStart, {first.x, point.y > reference ? point.y - gap : point.y + gap});
    } else {
        SetPoint(line, kLineStart, {point.x - gap * along.x, point.y - gap * along.y});
    }
    DimReplaceElement(leader, 0, line);
    HostRedrawEntity(leader, 0);

    uint8_t value[kHostEntityRecordBytes];
    if (!ReadRecord(text, value)) return;
    HostEraseEntityDisplay(text, 0);
    GeoPoint converted = point;
    HostConvertPoint(1, Layer(value), &converted);
    uint8_t alignment = (vertical ? converted.y : converted.x) > reference ? 9 : 3;
    const double direction = DimTextDirectionAngle(value);
    // A text directed between 90 and 270 degrees runs the opposite way, so the alignments change
    // places.
    if (direction >= 1.5707963268948966 && direction <= 4.71238898048469) alignment = alignment == 9 ? 3 : 9;
    const bool withTolerance = set != nullptr && (set->fitText != 0 || set->upperText != 0 || set->lowerText != 0);
    const GeoPoint m{std::cos(theta + kHalfPi), std::sin(theta + kHalfPi)};
    GeoPoint base = Point(value, kOrigin);
    if (alignment == 3) {
        if (vertical) {
            base.y = point.y + a48;
        } else {
            // For a leader direction of 180 degrees, along is (-1, 0) and m is (0, -1), so the
            // base lies a48 to the right of the point and a0 above it.
            base = {point.x - a48 * along.x - a0 * m.x, point.y - a48 * along.y - a0 * m.y};
        }
    } else if (vertical) {
        base.y = point.y - a48 - (withTolerance ? 2 * halfTolerance : 0);
    } else {
        base = {point.x - a48 * along.x + a0 * m.x, point.y - a48 * along.y + a0 * m.y};
        // The tolerance texts follow the end of the value text, so it is set back by their full
        // extent: a half of 5 leaves 10 units.
        if (withTolerance) base = {base.x - 2 * halfTolerance * along.x, base.y - 2 * halfTolerance * along.y};
    }
    value[kAlignment] = alignment;
    SetPoint(value, kOrigin, base);
    GeoUpdateTextFrame(value);
    DimReplaceElement(text, 0, value);
    HostRedrawEntity(text, 0);
    if (set != nullptr) {
        // The layout may change the set when it refits, so it works on a copy and the caller's set
        // stays as it was.
        DimToleranceTextSet copy = *set;
        DimPlaceToleranceTexts(text, &copy);
    }
}

int32_t DimDeleteToleranceTexts(DimToleranceTextSet* set) {
    for (uint64_t* element : {&set->fitText, &set->upperText, &set->lowerText}) {
        if (*element == 0) continue;
        DeleteElement(*element);
        *element = 0;
    }
    // Both steps act on the current text, which DimReadToleranceTexts and DimCollectToleranceTexts
    // set, not on an argument.
    DimRefreshTextMask(DimGetCurrentText());
    return ClearToleranceKind(DimGetCurrentText());
}

int32_t DimDeleteToleranceTextLists(uint64_t text, DimToleranceTextLists* lists) {
    const int32_t fitCount = Bounded(lists->fitCount, 10);
    const int32_t upperCount = Bounded(lists->upperCount, 20);
    const int32_t lowerCount = Bounded(lists->lowerCount, 20);
    for (int32_t i = 0; i < fitCount; ++i) DeleteElement(lists->fit[i]);
    for (int32_t i = 0; i < upperCount; ++i) DeleteElement(lists->upper[i]);
    for (int32_t i = 0; i < lowerCount; ++i) DeleteElement(lists->lower[i]);
    lists->fitCount = lists->upperCount = lists->lowerCount = 0;
    return ClearToleranceKind(text);
}
