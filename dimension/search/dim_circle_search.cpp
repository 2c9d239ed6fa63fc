// The searches around circles, arcs and chamfers. Each search saves the host's search conditions,
// sets its mask, searches a box around the circle or a frame along the line, fills the contact
// records from the result lists and restores the conditions on every path.
#include "dimension/search/dim_circle_search.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_kind_category.h"
#include "dimension/search/dim_line_search.h"
#include "dimension/search/dim_pick_search.h"
#include "dimension/search/dim_search_conditions.h"
#include "dimension/search/dim_search_state.h"
#include "dimension/text/dim_value_group_records.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_intersect_dispatch.h"
#include "geometry/geo_vector.h"
#include "host/host_drawing_blocks.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_list.h"
#include "host/host_search.h"

namespace {

using namespace host_record;

// Finds the elements around a circle, along a line or at the ends of a dimension line, and works
// out how two elements meet. The contact searches run through SearchAroundCircle or
// SearchAlongLine, which hand the result lists to FillFromLists, where a visitor decides what is
// entered for each element. Classify turns intersection points and their flags into the kind, end
// and point of a contact. The searches for a circle at line ends, for circles on a segment and for
// a chamfer line walk their lists themselves. The search conditions are shared host state, so
// early returns stand before the save, and every path after it must reach the restore.
constexpr double kOnCircle = 0.001;
constexpr uint16_t kOnBoth = 0x5;          // on the first element and on the second
constexpr uint16_t kOnSecondExtended = 6;  // on the first element's extension and on the second
constexpr int16_t kFilterSet = 6;
constexpr int16_t kSearchSet = 4;
constexpr int32_t kOneList = 2;
constexpr int32_t kTwoLists = 11;

uint16_t Kind(const uint8_t* record) { return Get<uint16_t>(record, kKind); }
bool IsRound(uint16_t type) { return type == kCircle || type == kArc; }
bool IsLineArcOrCircle(uint16_t type) { return type == kLine || IsRound(type); }

// Handle 0 answers false without asking the host. The record must have room for
// kHostEntityRecordBytes, and its contents count only when the answer is true.
bool Read(uint64_t element, uint8_t* record) { return element != 0 && HostReadEntity(element, 0, record) != nullptr; }

// Read afresh on each call, so a changed scale counts from the next search on. Callers divide a
// given size by it: size 3 at scale 0.5 gives a half-width of 6.
double DrawingScale() {
    HostDrawingSettings settings{};
    HostReadDrawingSettings(&settings);
    return settings.scale;
}

// An arc's start or end point: centre + radius x the unit direction stored at the offset.
GeoPoint ArcPoint(const uint8_t* record, size_t direction) {
    const GeoPoint c = Point(record, kCentre), u = Point(record, direction);
    const double r = Double(record, kRadius);
    return {c.x + r * u.x, c.y + r * u.y};
}

// The two ends of an element: an arc's end points, else the points at bytes 32 and 50.
void EndsOf(const uint8_t* record, GeoPoint* first, GeoPoint* second) {
    if (Type(record) == kArc) {
        *first = ArcPoint(record, kArcStartCos);
        *second = ArcPoint(record, kArcEndCos);
    } else {
        *first = Point(record, kLineStart);
        *second = Point(record, kLineEnd);
    }
}

// The box (p.x - h, p.y + h), (p.x + h, p.y - h) in the selected search mode; both lists.
bool SearchBox(GeoPoint p, double h, uint64_t* first, uint64_t* second) {
    *first = *second = 0;
    return HostSearchEntitiesInBox({p.x - h, p.y + h}, {p.x + h, p.y - h}, first, second) != 0;
}

// Saves the conditions and sets the mask of set 6, the two-list mode and set 4's item 11.
void BeginTwoListSearch(uint32_t mask) {
    // The save has to come before the items are set, or the restore would bring back this search's
    // own settings.
    DimSaveSearchConditions();
    HostSetConditionItem3(kFilterSet, mask);
    HostSetConditionItem16(kTwoLists);
    HostSetConditionItem11(kSearchSet, 1);
}

// Only the handles are zeroed, so kind, end and point of an entry mean something only where its
// element is not 0. The caller's array must hold all kDimContactRecords records.
void ClearRecords(DimContactRecord* records) {
    for (int32_t i = 0; i < kDimContactRecords; ++i) {
        records[i].first.element = 0;
        records[i].second.element = 0;
    }
}

// Fills the entries of one result list in turn, at most kDimContactRecords.
class ContactFiller {
public:
    // The side is a pointer to member, so the same class fills either the first or the second
    // entries of one array.
    ContactFiller(DimContactRecord* records, DimContactEntry DimContactRecord::*side)
        : records_(records), side_(side) {}
    void Add(uint64_t element, int32_t kind = 0, int32_t end = 0, GeoPoint point = {}) {
        // Further elements are dropped silently and Count stays at the limit.
        if (count_ >= kDimContactRecords) return;
        DimContactEntry& entry = records_[count_++].*side_;
        entry.element = element;
        entry.kind = kind;
        entry.end = end;
        entry.point = point;
    }
    int32_t Count() const { return count_; }

private:
    DimContactRecord* records_;
    DimContactEntry DimContactRecord::*side_;
    int32_t count_ = 0;
};

// Walks the first list into the records' first entries, then the second into their second ones.
using ContactVisitor = std::function<void(uint64_t entity, const uint8_t* record, ContactFiller& filler)>;
int32_t FillFromLists(uint64_t first, uint64_t second, uint64_t subject, DimContactRecord* records,
                      const ContactVisitor& visit) {
    // Each filler counts from 0, so the two entries of one record share only their position and
    // need not belong together. The answer adds both counts and can reach twice
    // kDimContactRecords.
    ContactFiller firsts(records, &DimContactRecord::first), seconds(records, &DimContactRecord::second);
    DimWalkEntityList(first, subject, [&](uint64_t e, const uint8_t* r) {
        visit(e, r, firsts);
        return false;
    });
    DimWalkEntityList(second, subject, [&](uint64_t e, const uint8_t* r) {
        visit(e, r, seconds);
        return false;
    });
    return firsts.Count() + seconds.Count();
}

// The box around a circle or arc: its centre +- (radius + t). Searches it under the mask and
// fills the records; -1 when the subject is no circle or arc or the search fails.
int32_t SearchAroundCircle(uint64_t circle, uint32_t mask, DimContactRecord* records, const ContactVisitor& visit) {
    DimRefreshSearchBlock();
    const double t = DimSearchTolerance();
    // Cleared before the subject is tested, so the caller finds no handles of an earlier search
    // even when the answer is -1.
    ClearRecords(records);
    uint8_t subject[kHostEntityRecordBytes];
    if (!Read(circle, subject) || !IsRound(Type(subject))) return -1;
    BeginTwoListSearch(mask);
    uint64_t first = 0, second = 0;
    const bool found = SearchBox(Point(subject, kCentre), Double(subject, kRadius) + t, &first, &second);
    // A failed search gives -1 and an empty one 0, and both still pass the restore below.
    const int32_t entered = found ? FillFromLists(first, second, circle, records, visit) : -1;
    DimRestoreSearchConditions();
    return entered;
}

// The frame around a line: t x cos 45 degrees beyond each end and to each side, along the line.
// -1 when line is no line.
int32_t SearchAlongLine(uint64_t line, uint32_t mask, DimContactRecord* records, const ContactVisitor& visit) {
    DimRefreshSearchBlock();
    const double t = DimSearchTolerance();
    ClearRecords(records);
    uint8_t subject[kHostEntityRecordBytes];
    if (!Read(line, subject) || Type(subject) != kLine) return -1;
    HostSearchFrame frame = DimThinFrame(Point(subject, kLineStart), Point(subject, kLineEnd), t);
    BeginTwoListSearch(mask);
    uint64_t first = 0, second = 0;
    // A failed search leaves the records cleared and still answers 0; -1 is kept for a subject
    // that is no line.
    if (HostSearchEntitiesInFrame(&frame, &first, &second) != 0) FillFromLists(first, second, line, records, visit);
    DimRestoreSearchConditions();
    return 0;
}

// ---- the circle at the ends of a dimension line ----

struct CircleFound {
    double radius = 0;
    GeoPoint centre{};
    uint64_t circle = 0;
    int32_t type = 0;
};

void TakeCircle(uint64_t entity, const uint8_t* record, CircleFound* found) {
    found->type = Type(record);
    found->centre = Point(record, kCentre);
    found->radius = Double(record, kRadius);
    found->circle = entity;
}

// The circles and arcs other than the element in both lists of the box around p, appended to
// the candidates (at most kDimPickCandidates); the last one met goes to found.
void CollectCircles(GeoPoint p, double h, uint64_t element, std::vector<uint64_t>* candidates, CircleFound* found) {
    HostSetConditionItem16(kTwoLists);
    HostSetConditionItem11(kSearchSet, 1);
    uint64_t first = 0, second = 0;
    // A failed search leaves the candidates and found as the previous end left them.
    if (!SearchBox(p, h, &first, &second)) return;
    for (uint64_t list : {first, second}) {
        DimWalkEntityList(list, element, [&](uint64_t e, const uint8_t* r) {
            if (!IsRound(Type(r))) return false;
            // Taken even when the candidate list is full, so found may describe an element that is
            // not among the candidates.
            TakeCircle(e, r, found);
            if (candidates->size() < kDimPickCandidates) candidates->push_back(e);
            return false;
        });
    }
}

// Repeated handles dropped, the first of each kept.
void DropRepeats(std::vector<uint64_t>* handles) {
    // The order matters because the caller may take the front: 7, 4, 7 becomes 7, 4.
    std::vector<uint64_t> kept;
    for (uint64_t h : *handles) {
        if (std::find(kept.begin(), kept.end(), h) == kept.end()) kept.push_back(h);
    }
    handles->swap(kept);
}

// ---- how two elements meet ----

struct Contact {
    // Zeros mean that nothing was settled; the classifiers write only the fields that their case
    // determines.
    int32_t kind = 0;
    int32_t end = 0;
    GeoPoint point{};
};

// How many of the line's two ends lie on the circle (centre c, radius r).
int32_t EndsOnCircle(const uint8_t* line, GeoPoint c, double r) {
    int32_t n = 0;
    for (size_t at : {kLineStart, kLineEnd}) {
        // Compares the end's distance from the centre with the radius, so an end just inside
        // counts as well as one just outside.
        if (std::fabs(GeoDistance(Point(line, at), c) - r) < kOnCircle) ++n;
    }
    return n;
}

// Both intersections exist: the ones on both elements count.
int32_t ClassifyTwo(const uint8_t* b, GeoPoint c, double r, GeoPoint p1, uint16_t f1, GeoPoint p2, uint16_t f2,
                    Contact* contact) {
    int32_t result = 0;
    const uint16_t type = Type(b);
    const GeoPoint points[2] = {p1, p2};
    const uint16_t flags[2] = {f1, f2};
    for (int i = 0; i < 2; ++i) {
        // An intersection that lies only on an extension adds nothing by itself; if neither is on
        // both elements, the answer is 0.
        if (flags[i] != kOnBoth) continue;
        const uint16_t other = flags[1 - i];
        if (type == kLine) {
            // Added once for each intersection on both elements. With radius 5 about (0,0), a line
            // (-8,0) to (8,0) gives 0, a line (-5,0) to (8,0) gives 1 and then 2, and the chord
            // (-5,0) to (5,0) gives 2 and then 4. Only the middle one passes through 1 and so gets
            // a kind.
            result += EndsOnCircle(b, c, r);
            if (result == 1) contact->kind = kDimContactCrossingAtEnd;
            contact->point = points[i];
        } else if (IsRound(type)) {
            // The other intersection also counts when it lies on b but only on the extension of A,
            // as with an arc A that stops short of it. The point is left unset for round elements.
            const bool both = other == kOnSecondExtended || other == kOnBoth;
            result = both ? 2 : 1;
            contact->kind = both ? kDimContactCirclesOnBoth : kDimContactCircles;
        } else {
            // For other types the answer is the number of the last intersection on both elements,
            // 1 or 2, without a kind.
            result = i + 1;
        }
    }
    return result;
}

// One intersection on both elements, met by a circle or arc A (centre c, radius r).
void ClassifyOneAroundCircle(const uint8_t* b, GeoPoint c, double r, GeoPoint p, GeoPoint p2, Contact* contact) {
    // A full circle has no ends, and EndsOf would read line points from its record, so it is
    // settled here with an end code of its own.
    if (Type(b) == kCircle) {
        contact->end = kDimEndWholeCircle;
        contact->kind = kDimContactAtEnd;
        contact->point = p2;
        return;
    }
    GeoPoint first, second;
    EndsOf(b, &first, &second);
    const bool firstOn = std::fabs(GeoDistance(first, c) - r) < kOnCircle;
    const bool secondOn = std::fabs(GeoDistance(second, c) - r) < kOnCircle;
    contact->kind = firstOn || secondOn ? kDimContactAtEnd : kDimContactElsewhere;
    contact->point = p;
    // Away from the ends the point stays the intersection itself and the end code stays 0.
    if (contact->kind != kDimContactAtEnd) return;
    contact->end = firstOn ? kDimEndStartAtContact : kDimEndEndAtContact;
    // The point moves to the far end. For radius 5 about (0,0) and a tangent line (5,0) to (5,4),
    // the start is at the contact and the point becomes (5,4). If both ends lie on the circle, the
    // start wins.
    contact->point = firstOn ? second : first;
}

// One intersection on both elements, met by a line A.
void ClassifyOneAlongLine(const uint8_t* b, GeoPoint p, Contact* contact) {
    const GeoPoint first = Point(b, kLineStart), second = Point(b, kLineEnd);
    const double d1 = GeoDistance(p, first), d2 = GeoDistance(p, second);
    // A line A has no radius to compare with, so the ends are measured against the intersection.
    // When neither is close, the end code and the point stay 0, unlike around a circle.
    contact->kind = d1 < kOnCircle || d2 < kOnCircle ? kDimContactAtEnd : kDimContactElsewhere;
    if (d1 < kOnCircle) {
        contact->end = kDimEndStartAtContact;
        contact->point = second;
    } else if (d2 < kOnCircle) {
        contact->end = kDimEndEndAtContact;
        contact->point = first;
    }
}

// The two flags choose the case: none set answers 0, both set go to ClassifyTwo, and a single one
// counts only when it lies on both elements and then answers 1.
int32_t Classify(const uint8_t* a, const uint8_t* b, Contact* contact) {
    const bool round = IsRound(Type(a));
    const GeoPoint c = round ? Point(a, kCentre) : GeoPoint{};
    const double r = round ? Double(a, kRadius) : 0;
    GeoPoint p1, p2;
    uint16_t f1 = 0, f2 = 0;
    // The order of a and b matters, because the flags tell the first element from the second; the
    // subject of the search goes first.
    GeoIntersectEntities(a, b, &p1, &f1, &p2, &f2);
    if (f1 == 0 && f2 == 0) return 0;
    if (f1 != 0 && f2 != 0) return ClassifyTwo(b, c, r, p1, f1, p2, f2, contact);
    const GeoPoint p = f1 != 0 ? p1 : p2;
    // Just one flag is nonzero here, so the OR is that flag whichever of the two it is: 0 and 5
    // give 5.
    if ((f1 | f2) != kOnBoth) return 0;
    if (round) {
        ClassifyOneAroundCircle(b, c, r, p, p2, contact);
    } else if (Type(a) == kLine) {
        ClassifyOneAlongLine(b, p, contact);
    }
    return 1;
}

// An element that cannot be read answers 0, just like one that does not meet a, and leaves the
// contact untouched.
int32_t ClassifyRecords(const uint8_t* a, uint64_t other, Contact* contact) {
    uint8_t b[kHostEntityRecordBytes];
    return Read(other, b) ? Classify(a, b, contact) : 0;
}

// ---- the chamfer line ----

bool IsChamferLineKind(uint16_t kind) { return kind == 12 || kind == 13; }
bool IsChamferDimensionKind(uint16_t kind) { return kind == 142 || kind == 145; }

// Walks one list of the box at a chamfer dimension line's end; `second` tells which list.
void WalkForChamfer(uint64_t list, bool second, uint64_t dimLine, int32_t any, uint64_t* found, int32_t* result) {
    // Both walks write to the same found and result, so a find in the second list replaces one
    // from the first.
    DimWalkEntityList(list, dimLine, [&](uint64_t e, const uint8_t* r) {
        if (Type(r) != kLine) return false;
        const uint16_t kind = Kind(r);
        if (any != 0) {
            // With any set, the first list offers lines that are no dimension parts, while the
            // second offers only kinds 12 and 13.
            const bool takes = second ? IsChamferLineKind(kind) : DimIsDimensionPartKind(kind) == 0;
            if (takes) {
                *found = e;
                *result = 1;
            }
            // The first list is walked to its end, so its last match stays; the second stops at
            // its first match.
            return second && takes;
        }
        // Without any, a line of kind 12 or 13 ends the walk at once; kind 0 does so only in the
        // second list.
        if (IsChamferLineKind(kind) || (second && kind == 0)) {
            *found = e;
            *result = 1;
            return true;
        }
        // Remembered while the walk goes on, so that a chamfer line further down the same list can
        // still take its place.
        if (IsChamferDimensionKind(kind)) {
            *found = e;
            *result = 2;
        }
        return false;
    });
}

}  // namespace

int32_t DimFindCircleAtLineEnds(uint64_t element, double* radius, GeoPoint* centre, uint64_t* circle, int32_t* type,
                                double margin) {
    DimRefreshSearchBlock();
    DimAttributeSet set{};
    DimGetAttributeSet(&set);
    const double h = margin / DrawingScale();
    double partValue = 0;
    // Only an arc uses this wider box. Margin 2 at scale 0.5 gives h 4; with a part value of 1 the
    // arc's half-width is 5. The extension gap of the attribute set stands in when the element has
    // no part value.
    const double arcHalf =
        h + (DimGetPartValue(element, &partValue) == 1 ? partValue
                                                       : dim_set::Get<double>(set.block228, dim_set::kExtensionGap));
    uint8_t own[kHostEntityRecordBytes];
    if (!Read(element, own) || (Type(own) != kLine && Type(own) != kArc)) {
        // The flag holds for one call, so this early exit clears it too; no conditions have been
        // saved yet, so there are none to restore.
        DimSetNoCandidateChoice(0);
        return 1;
    }
    const bool arc = Type(own) == kArc;
    const uint16_t kind = Kind(own);
    const bool endOnly = kind == 127 || kind == 321;
    GeoPoint ends[2];
    EndsOf(own, &ends[0], &ends[1]);

    DimSaveSearchConditions();
    HostSetConditionItem3(kFilterSet, 0x210000C);
    HostSetConditionItem31(kFilterSet, 128);
    // Starts from the caller's values, so they come back unchanged when no circle is met. When
    // circles are met but none is taken, the outputs hold the last one met, so the caller must go
    // by the answer.
    CircleFound found{*radius, *centre, *circle, *type};
    std::vector<uint64_t> candidates;
    // Kinds 127 and 321 start at pass 1 and so look only around the second end.
    for (int pass = endOnly ? 1 : 0; pass < 2; ++pass) {
        CollectCircles(ends[pass], arc ? arcHalf : h, element, &candidates, &found);
    }
    // A circle near both ends is met twice; without this step it would count as two candidates and
    // lead to a needless question.
    DropRepeats(&candidates);
    uint64_t chosen = 0;
    // A single candidate needs no question; with several, the flag or batch mode takes the first,
    // which is the one met earliest.
    if (candidates.size() == 1 || (!candidates.empty() && (DimGetNoCandidateChoice() != 0 || DimGetBatchMode() != 0))) {
        chosen = candidates.front();
    } else {
        chosen = DimAskAmongCandidates(candidates.data(), candidates.size());
    }
    uint8_t taken[kHostEntityRecordBytes];
    if (chosen != 0 && Read(chosen, taken)) {
        // Up to here found describes the last circle met, so the chosen one is read again and
        // replaces it.
        TakeCircle(chosen, taken, &found);
    } else {
        chosen = 0;
    }
    *radius = found.radius;
    *centre = found.centre;
    *circle = found.circle;
    *type = found.type;
    // Cleared only after the choice above has tested it, so that it does not carry over to the
    // next call.
    DimSetNoCandidateChoice(0);
    DimRestoreSearchConditions();
    return chosen != 0 ? 0 : 1;
}

int32_t DimFindContactsAroundCircle(uint64_t circle, int32_t mode, DimContactRecord* records) {
    uint8_t subject[kHostEntityRecordBytes];
    const bool readable = Read(circle, subject);
    const int32_t kept =
        SearchAroundCircle(circle, 0xA10000D, records, [&](uint64_t e, const uint8_t* r, ContactFiller& filler) {
            // The subject is read here as well because the visitor needs its record; if that read
            // failed, nothing is entered.
            if (!readable || !IsLineArcOrCircle(Type(r)) || DimIsDimensionPartKind(Kind(r)) != 0) return;
            Contact contact;
            const int32_t met = ClassifyRecords(subject, e, &contact);
            const bool simple = contact.kind == kDimContactAtEnd || contact.kind == kDimContactElsewhere;
            // Mode 1 also turns away a line that answers 1 with kind kDimContactCrossingAtEnd. A
            // mode other than 1 and -1 keeps nothing, so the answer is then 1.
            if ((mode == 1 && met == 1 && simple) || (mode == -1 && met != 0)) {
                filler.Add(e, contact.kind, contact.end, contact.point);
            }
        });
    // A subject that is not round, a failed search and an empty result all answer 1.
    return kept > 0 ? 0 : 1;
}

int32_t DimCollectAroundCircle(uint64_t circle, int32_t, DimContactRecord* records) {
    const int32_t entered = SearchAroundCircle(
        circle, 0xA300015, records, [](uint64_t e, const uint8_t*, ContactFiller& filler) { filler.Add(e); });
    return entered > 0 ? 0 : 1;
}

int32_t DimFindContactsAlongLine(uint64_t line, int32_t, DimContactRecord* records) {
    uint8_t subject[kHostEntityRecordBytes];
    const bool readable = Read(line, subject);
    const int32_t result =
        SearchAlongLine(line, 0xA100001, records, [&](uint64_t e, const uint8_t* r, ContactFiller& filler) {
            if (!readable || DimIsDimensionPartKind(Kind(r)) != 0) return;
            Contact contact;
            // The answer is not used: an element that does not meet the line is entered too, with
            // kind, end and point 0.
            ClassifyRecords(subject, e, &contact);
            filler.Add(e, contact.kind, contact.end, contact.point);
        });
    // An answer of 0 does not mean that something was found; the caller looks for handles in the
    // records.
    return result < 0 ? 1 : 0;
}

int32_t DimCollectAlongLine(uint64_t line, int32_t, DimContactRecord* records) {
    const int32_t result = SearchAlongLine(line, 0xA200011, records,
                                           [](uint64_t e, const uint8_t*, ContactFiller& filler) { filler.Add(e); });
    return result < 0 ? 1 : 0;
}

int32_t DimFindCirclesAlongSegment(int32_t type, GeoPoint p1, double maxRadius, uint64_t* found, GeoPoint p2) {
    DimRefreshSearchBlock();
    const double t = DimSearchTolerance();
    DimSaveSearchConditions();
    HostSetConditionItem12(kFilterSet, 1);
    HostSetConditionItem3(kFilterSet, type == kCircle ? 0xA100004 : 0xA100008);
    HostSetConditionItem16(kOneList);
    HostSetConditionItem11(kFilterSet, 1);
    HostSearchFrame frame{p1, p2, {}};
    GeoUnitDirection(&frame.direction, p1, p2);
    uint64_t list = 0, second = 0;
    int32_t count = 0;
    if (HostSearchEntitiesInFrame(&frame, &list, &second) != 0) {
        // Only the first list is walked, so the second is freed here.
        HostFreeEntityList(second);
        DimWalkEntityList(list, 0, [&](uint64_t e, const uint8_t* r) {
            // Crossing the segment is not enough: the centre must lie within the search tolerance
            // of p1. A radius equal to maxRadius is kept.
            if (Double(r, kRadius) > maxRadius || GeoDistance(Point(r, kCentre), p1) > t) return false;
            found[count++] = e;
            // Stops the walk as soon as the caller's array is full, so count never indexes beyond
            // its last place.
            return count >= kDimSegmentCircles;
        });
    }
    DimRestoreSearchConditions();
    // A failed search answers 0, the same as one that finds no circle.
    return count;
}

int32_t DimClassifyContact(uint64_t subject, uint64_t other, int32_t* kind, int32_t* end, GeoPoint* point) {
    Contact contact;
    uint8_t a[kHostEntityRecordBytes];
    // The outputs are written in any case, so an unreadable subject or other element gives zeros
    // in all three.
    const int32_t result = Read(subject, a) ? ClassifyRecords(a, other, &contact) : 0;
    *kind = contact.kind;
    *end = contact.end;
    *point = contact.point;
    return result;
}

int32_t DimFindChamferLine(uint64_t dimLine, uint64_t* found, double size, int32_t any) {
    *found = 0;
    uint8_t own[kHostEntityRecordBytes];
    if (!Read(dimLine, own) || Type(own) != kLine) return 0;
    const double h = size / DrawingScale();
    DimSaveSearchConditions();
    HostSetConditionItem3(kFilterSet, 0xA300001);
    HostSetConditionItem13(kFilterSet, 32);
    HostSetConditionItem12(kFilterSet, 1);
    HostSetConditionItem31(kFilterSet, 128);
    int32_t result = 0;
    // The start is tried first, and the second end is searched only when the first gave nothing.
    for (GeoPoint p : {Point(own, kLineStart), Point(own, kLineEnd)}) {
        HostSetConditionItem16(kTwoLists);
        HostSetConditionItem11(kSearchSet, 1);
        uint64_t first = 0, second = 0;
        // A failed search at one end does not end the call; the other end still gets its turn.
        if (!SearchBox(p, h, &first, &second)) continue;
        WalkForChamfer(first, false, dimLine, any, found, &result);
        WalkForChamfer(second, true, dimLine, any, found, &result);
        if (result != 0) break;
    }
    if (result == 0) *found = 0;
    DimRestoreSearchConditions();
    return result;
}
