// Finding tolerance texts again, in order of trust: the value record's list, the group's members by
// kind, then a geometric search of the strip beyond the text's end (or along the dimension line).
#include "dimension/tolerance/dim_tolerance_read.h"

#include <cmath>
#include <cstring>
#include <functional>

#include "dimension/attributes/dim_kind_category.h"
#include "dimension/search/dim_search_conditions.h"
#include "dimension/text/dim_text_chars.h"
#include "dimension/text/dim_value_group_records.h"
#include "dimension/tolerance/dim_tolerance_common.h"
#include "dimension/tolerance/dim_tolerance_state.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_text.h"
#include "geometry/geo_vector.h"
#include "host/host_command_state.h"
#include "host/host_coordinates.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_list.h"
#include "host/host_search.h"

namespace {

using namespace host_record;

// Fills a tolerance text set from a value text and measures the room such texts take.
// DimReadToleranceTexts and DimCollectToleranceTexts rely on a value record when one can be read;
// without it the first searches the strip after the text, and the second sorts the group's members
// or searches along the line, depending on the line's kind. Host searches go through SearchStrip,
// which passes elements to a visitor, and DimAssignToleranceText files them into free slots.
// Search conditions belong to the host, so both searching functions save them first and restore
// them on leaving. The width functions add gaps and text widths.
constexpr double kPi = 3.141592653589793;
constexpr int16_t kFilterSet = 6;
constexpr int32_t kModeFirst = 2, kModeBeyondFit = 11, kModeAlongLine = 3;

bool ReadRecord(uint64_t element, uint8_t* record) {
    return element != 0 && HostReadEntity(element, 0, record) != nullptr;
}

uint16_t Kind(const uint8_t* record) { return Get<uint16_t>(record, kKind); }

// The search settings for tolerance texts and the search mode.
void SetSearch(int32_t mode) {
    HostSetConditionItem3(kFilterSet, 0xa200010);
    HostSetConditionItem12b(kFilterSet, 2);
    // The same five kinds that DimAssignToleranceText sorts; a kind added in one place is needed
    // in the other.
    const uint16_t kinds[5] = {101, 102, 103, 104, 105};
    HostSetConditionCodeList(kFilterSet, 5, kinds);
    HostSetConditionItem16(mode);
    HostSetConditionItem11(kHostSearchSet, 1);
    HostSetConditionItem14(0, 12);
}

// Searches the strip as a box when `box`, else as a frame along `direction`; walks the first list
// (or the second with two lists) and frees what the host gave. False when the host found nothing.
bool SearchStrip(GeoPoint first, GeoPoint second, GeoPoint direction, bool box, bool secondList,
                 const std::function<void(uint64_t, const uint8_t*)>& visit) {
    uint64_t lists[2] = {0, 0};
    int32_t found = 0;
    if (box) {
        found = HostSearchEntitiesInBox(first, second, &lists[0], &lists[1]);
    } else {
        HostSearchFrame frame{first, second, direction};
        found = HostSearchEntitiesInFrame(&frame, &lists[0], &lists[1]);
    }
    if (found == 0) return false;
    const uint64_t walked = lists[secondList ? 1 : 0];
    if (walked != 0) {
        uint8_t record[kHostEntityRecordBytes];
        const int64_t count = HostCountListEntities(walked);
        HostRewindEntityList(walked);
        for (int64_t i = 0; i < count; ++i) {
            const int64_t next = HostNextListEntity(walked);
            if (next <= 0) break;
            // An element that cannot be read is passed over.
            if (HostReadEntity(static_cast<uint64_t>(next), 0, record) != nullptr) {
                visit(static_cast<uint64_t>(next), record);
            }
        }
        HostEndListIteration(walked);
    }
    for (uint64_t list : lists) {
        if (list != 0) HostFreeEntityList(list);
    }
    return true;
}

GeoPoint Along(GeoPoint p, GeoPoint u, double length) { return {p.x + length * u.x, p.y + length * u.y}; }

double DegreesOf(GeoPoint from, GeoPoint to) {
    double a = std::atan2(to.y - from.y, to.x - from.x) * 180 / kPi;
    if (a < 0) a += 360;
    // A tiny negative angle plus 360 can round to 360 itself; this brings it back to 0, so the
    // result stays in 0 up to but not including 360.
    if (a >= 360) a -= 360;
    return a;
}

// The corners of a text whose frame was recomputed; with size mode 1 a text with paper sizes is
// measured as stored.
void Corners(uint8_t* record, GeoPoint c[4]) {
    GeoUpdateTextFrame(record);
    const uint16_t flags = Get<uint16_t>(record, kTextFlags);
    if (HostGetSizeMode() == 1 && (flags & kTextPaperSizes) != 0) {
        // The flag is cleared in a copy, since the caller goes on using the record.
        uint8_t copy[kHostEntityRecordBytes];
        std::memcpy(copy, record, sizeof copy);
        Set<uint16_t>(copy, kTextFlags, flags & ~kTextPaperSizes);
        GeoTextEntityCorners(copy, &c[0], &c[1], &c[2], &c[3]);
    } else {
        GeoTextEntityCorners(record, &c[0], &c[1], &c[2], &c[3]);
    }
}

void ClearSet(DimToleranceTextSet* set) {
    set->symmetric = set->fitPresent = set->upperPresent = set->lowerPresent = 0;
    set->fitText = set->upperText = set->lowerText = 0;
}

void SetFromRecord(const DimValueRecord& r, DimToleranceTextSet* set) {
    set->symmetric = r.toleranceFlag;
    set->fitText = r.fitClassText;
    set->upperText = r.upperText;
    set->lowerText = r.lowerText;
    // The Present flags are set from a record alone; after a search the identifiers tell what was
    // found.
    set->fitPresent = r.fitClassText != 0 ? 1 : 0;
    set->upperPresent = r.upperText != 0 ? 1 : 0;
    set->lowerPresent = r.lowerText != 0 ? 1 : 0;
}

double TextWidth(uint64_t element, const char** string = nullptr) {
    uint8_t record[kHostEntityRecordBytes];
    if (!ReadRecord(element, record)) return 0;
    if (string != nullptr) *string = Text(record);
    GeoPoint c1, c2, c3, c4;
    GeoTextEntityCorners(record, &c1, &c2, &c3, &c4);
    return GeoDistance(c1, c4);
}

void Append(char* text, size_t capacity, const char* string) {
    if (string == nullptr || capacity == 0) return;
    // One byte is kept for the terminator: with capacity 10 and 6 bytes used, at most 3 more are
    // added. A full buffer takes nothing.
    const size_t used = strnlen(text, capacity - 1);
    DimCopyCut(text + used, string, capacity - 1 - used);
}

// The geometric search beyond the end of the value text (and beyond its fit-class text).
int32_t SearchBeyondText(uint64_t text, uint8_t* value, DimToleranceTextSet* set) {
    const double scale = DimReadToleranceSettings().scale;
    const uint64_t owner = HostGetOwnerGroup(text);
    // Saved before SetSearch changes the conditions; each return below restores them first.
    DimSaveSearchConditions();
    GeoPoint c[4];
    Corners(value, c);
    const double t = DimTextDirectionAngle(value);
    const GeoPoint u{std::cos(t), std::sin(t)};
    // One character's width, by which the strip reaches past the text: height 3.5, width factor
    // 0.8 and scale 1 give 2.8.
    const double charWidth = Get<double>(value, kHeight) * Get<double>(value, kWidthFactor) / scale;
    // Tolerance texts are made after their value text, in its group and direction.
    const auto admits = [&](uint64_t element, const uint8_t* r) {
        if (Type(r) != kText || Kind(r) <= 100 || element < text) return false;
        if (owner != 0 && HostGetOwnerGroup(element) != owner) return false;
        return std::fabs(DimTextDirectionAngle(r) - t) <= 0.001;
    };
    SetSearch(kModeFirst);
    // A text directed at exactly 90 or 270 degrees is searched by a plain box, any other by a
    // frame turned to its direction.
    const bool box = t == kPi / 2 || t == 3 * kPi / 2;
    const bool searched =
        SearchStrip(c[2], Along(c[3], u, charWidth), u, box, false, [&](uint64_t element, const uint8_t* r) {
            if (!admits(element, r)) return;
            if (Kind(r) != 105) {
                DimAssignToleranceText(r, element, set);
                return;
            }
            if (set->fitText == 0) set->fitText = element;
            DimCopyCut(set->fitClass, Text(r), sizeof set->fitClass - 1);
        });
    if (!searched) {
        // Nothing found by the host gives 1. A 0 says that it found something, though admits may
        // have turned it all down.
        DimRestoreSearchConditions();
        return 1;
    }
    if (set->fitText == 0) {
        DimRestoreSearchConditions();
        return 0;
    }
    // The deviations follow the fit-class text: search again beyond it.
    set->upperText = set->lowerText = 0;
    set->symmetric = 0;
    uint8_t fit[kHostEntityRecordBytes];
    if (ReadRecord(set->fitText, fit)) {
        GeoPoint f[4];
        GeoUpdateTextFrame(fit);
        GeoTextEntityCorners(fit, &f[0], &f[1], &f[2], &f[3]);
        // The fit-class text has its own height, so the reach is measured from it and not from the
        // value text.
        const double fitChar = Get<double>(fit, kHeight) * Get<double>(fit, kWidthFactor) / scale;
        SetSearch(kModeBeyondFit);
        SearchStrip(f[2], Along(f[3], u, fitChar), u, u.x == 0 && u.y == 1, true,
                    [&](uint64_t element, const uint8_t* r) {
                        if (admits(element, r) && Kind(r) >= 101 && Kind(r) <= 104) {
                            DimAssignToleranceText(r, element, set);
                        }
                    });
    }
    DimRestoreSearchConditions();
    return 0;
}

// The search along the dimension line for the texts of a grouped value text.
int32_t SearchAlongLine(uint64_t text, uint8_t* value, const uint8_t* line, DimToleranceTextSet* set) {
    GeoPoint p1 = Point(line, kLineStart), p2 = Point(line, kLineEnd);
    double a = DegreesOf(p1, p2);
    // The line is turned so that its angle does not lie above 90 and up to 270: one at 180 degrees
    // swaps its ends and becomes 0, one at 270 becomes 90.
    if (a > 90 && a <= 270) {
        std::swap(p1, p2);
        a = DegreesOf(p1, p2);
    }
    GeoPoint c[4];
    GeoUpdateTextFrame(value);
    GeoTextEntityCorners(value, &c[0], &c[1], &c[2], &c[3]);
    // Two opposite corners of the text; for a text running backwards the other pair is taken, so
    // that low and high keep their places along the line.
    GeoPoint low = c[1], high = c[3];
    const double b = DegreesOf(c[0], c[3]);
    if (b > 90 && b <= 270) {
        low = c[2];
        high = c[0];
    }
    double h = Get<double>(value, kHeight);
    HostLengthFromStored(Layer(line), &h);
    GeoPoint f, f2, v, w;
    GeoFootOnLine(low, p1, p2, &f);
    const bool onSegment = GeoPointOnSegment(p1, p2, f) != 0;
    GeoUnitDirection(&v, f, p1);
    GeoFootOnLine(high, p1, p2, &f2);
    GeoUnitDirection(&w, f2, p2);
    const double length = GeoDistance(p2, f2) + h;
    const bool sameSide = std::fabs(v.x - w.x) <= 0.001 && std::fabs(v.y - w.y) <= 0.001;
    // Equal directions with the first foot on the segment mean that the second foot has passed p2,
    // so w points back and the sign is turned. With ends at 0 and 100 and feet at 95 and 105, the
    // strip grows outwards by 5 + h instead of back towards p2.
    const double k = sameSide && onSegment ? -length : length;
    w = {k * w.x, k * w.y};
    // At the low end the strip starts one text height nearer to p1.
    v = {h * v.x, h * v.y};
    const double radians = a * kPi / 180;
    DimSaveSearchConditions();
    SetSearch(kModeAlongLine);
    const bool searched =
        SearchStrip({low.x + v.x, low.y + v.y}, {high.x + w.x, high.y + w.y}, {std::cos(radians), std::sin(radians)},
                    a == 90 || a == 270, false, [&](uint64_t element, const uint8_t* r) {
                        // Identifiers below the value text's are passed over, as in the search
                        // beyond the text, but neither group nor direction is tested.
                        if (Type(r) == kText && Kind(r) > 100 && element >= text)
                            DimAssignToleranceText(r, element, set);
                    });
    DimRestoreSearchConditions();
    return searched ? 0 : 1;
}

}  // namespace

void DimAssignToleranceText(const void* record, uint64_t element, DimToleranceTextSet* set) {
    const auto* r = static_cast<const uint8_t*>(record);
    switch (Kind(r)) {
        case 101:
        case 103:
            // The first text filed keeps its slot, and returning here keeps a later one from
            // changing the symmetric flag.
            if (set->upperText != 0) return;
            set->upperText = element;
            // Kind 101 alone settles the symmetric flag, by whether its string begins with the
            // sign; kind 103 leaves it.
            if (Kind(r) == 101) {
                DimSignText sign;
                set->symmetric = sign.Begins(Text(r)) ? 1 : 0;
            }
            return;
        case 102:
        case 104:
            if (set->lowerText == 0) set->lowerText = element;
            return;
        case 105:
            if (set->fitText == 0) set->fitText = element;
            return;
        default:
            return;
    }
}

int32_t DimReadToleranceTexts(uint64_t text, DimToleranceTextSet* set) {
    uint8_t value[kHostEntityRecordBytes];
    // A failed read or an element that is no text returns 2 before the set is touched.
    if (!ReadRecord(text, value) || Type(value) != kText) return 2;
    ClearSet(set);
    std::memset(set->fitClass, 0, sizeof set->fitClass);
    // DimDeleteToleranceTexts later works on this current text.
    DimSetCurrentText(text);
    DimValueRecord r{};
    r.element = text;
    if (DimReadValueRecord(&r) == 1) {
        SetFromRecord(r, set);
        DimCopyCut(set->fitClass, r.fitClass, sizeof r.fitClass - 1);
        // A record is final: when it names no texts the answer is 1 and no search follows.
        return set->fitPresent == 0 && set->upperPresent == 0 && set->lowerPresent == 0 ? 1 : 0;
    }
    return SearchBeyondText(text, value, set);
}

int32_t DimCollectToleranceTexts(uint64_t text, uint64_t line, double, DimToleranceTextSet* set) {
    uint8_t value[kHostEntityRecordBytes];
    if (!ReadRecord(text, value) || Type(value) != kText) return 2;
    const uint64_t group = HostGetOwnerGroup(text);
    if (group == 0) return DimReadToleranceTexts(text, set);
    ClearSet(set);
    // With a line given, the record is looked for at the group member after the line, and that
    // member becomes the current text; otherwise at the value text.
    const uint64_t recordElement = line != 0 ? HostNextGroupMember(line) : text;
    DimSetCurrentText(recordElement);
    DimValueRecord r{};
    r.element = recordElement;
    if (DimReadValueRecord(&r) == 1) {
        SetFromRecord(r, set);
        // A record ends the search with 0 even if it names no texts, unlike in
        // DimReadToleranceTexts.
        return 0;
    }
    if (line == 0) line = HostNextGroupMemberVariant(text);
    uint8_t lineRecord[kHostEntityRecordBytes];
    if (!ReadRecord(line, lineRecord)) return 1;
    switch (DimGetKindCategory(Kind(lineRecord))) {
        case 2:
        case 3:
        case 4:
        case 8:
        case 12: {
            bool filed = false;
            // For these categories the whole group is walked and its members of kinds 101 to 105
            // are filed; the answer is 1 when there were none.
            for (uint64_t m = HostFirstGroupMember(group); m != 0; m = HostNextGroupMember(m)) {
                uint8_t member[kHostEntityRecordBytes];
                if (!ReadRecord(m, member) || Kind(member) < 101 || Kind(member) > 105) continue;
                DimAssignToleranceText(member, m, set);
                filed = true;
            }
            return filed ? 0 : 1;
        }
        case 7:
        case 11:
        case 0:
        case 14:
            return SearchAlongLine(text, value, lineRecord, set);
        default:
            // Other categories are searched the same way when the element is a line; else the
            // answer is 2.
            return Type(lineRecord) == kLine ? SearchAlongLine(text, value, lineRecord, set) : 2;
    }
}

int32_t DimToleranceSetWidth(uint64_t fitText, uint64_t upperText, uint64_t lowerText, double* width) {
    const DimToleranceSettings s = DimReadToleranceSettings();
    double w = (fitText != 0 ? s.gapFit : 0) + (upperText != 0 || lowerText != 0 ? s.gapTol : 0);
    w += fitText != 0 ? TextWidth(fitText) : 0;
    const double upper = upperText != 0 ? TextWidth(upperText) : 0;
    const double lower = lowerText != 0 ? TextWidth(lowerText) : 0;
    // Upper and lower stand one above the other, so the wider one counts. Gaps of 1 and 1, a fit
    // class of 6, an upper text of 8 and a lower of 5 make 1 + 1 + 6 + 8 = 16.
    if (upperText != 0 && lowerText != 0) {
        w += upper >= lower ? upper : lower;
    } else {
        w += upper + lower;
    }
    *width = w;
    return 0;
}

void DimToleranceTextWidth(const DimToleranceTextLists* lists, double* width, char* text, size_t capacity) {
    const DimToleranceSettings s = DimReadToleranceSettings();
    const int32_t fitCount = std::min(std::max(lists->fitCount, 0), 10);
    const int32_t upperCount = std::min(std::max(lists->upperCount, 0), 20);
    const int32_t lowerCount = std::min(std::max(lists->lowerCount, 0), 20);
    double w = (fitCount > 0 ? s.gapFit : 0) + (upperCount > 0 || lowerCount > 0 ? s.gapTol : 0);
    const char* string = nullptr;
    for (int32_t i = 0; i < fitCount; ++i) {
        w += TextWidth(lists->fit[i], &string);
        Append(text, capacity, string);
    }
    double upper = 0, lower = 0;
    for (int32_t i = 0; i < upperCount; ++i) upper += TextWidth(lists->upper[i]);
    for (int32_t i = 0; i < lowerCount; ++i) lower += TextWidth(lists->lower[i]);
    // Upper widths 3 + 4 = 7 against a lower 8 choose the lower list; on a tie the upper one
    // counts.
    const bool lowerWider = lower > upper;
    w += lowerWider ? lower : upper;
    const uint64_t* chosen = lowerWider ? lists->lower : lists->upper;
    for (int32_t i = 0; i < (lowerWider ? lowerCount : upperCount); ++i) {
        string = nullptr;
        TextWidth(chosen[i], &string);
        Append(text, capacity, string);
    }
    *width = w;
}
