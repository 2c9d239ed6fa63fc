// Searches around circles, arcs and chamfers: the circle at the end of a radius or diameter
// dimension line, what touches a circle, an arc or a line (with how each element meets it), the
// circles a segment starts on, and the chamfer line that a chamfer dimension measures. Each
// saves the host's search conditions, sets its filter, searches a box or a frame, walks the
// result lists and restores the conditions.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

// One entry of a contact list: the element, how it meets (kind), which of its ends lies at the
// contact (end) and a point.
struct DimContactEntry {
    uint64_t element;
    int32_t kind;
    int32_t end;
    GeoPoint point;
};
static_assert(sizeof(DimContactEntry) == 32);

// Record n holds entry n of the first result list and entry n of the second.
struct DimContactRecord {
    DimContactEntry first;
    DimContactEntry second;
};
static_assert(sizeof(DimContactRecord) == 64);

// The contact searches fill arrays of this many records; entries beyond are not kept.
constexpr int32_t kDimContactRecords = 200;
// The circles a segment starts on: the caller's array holds this many.
constexpr int32_t kDimSegmentCircles = 20;

// Contact kinds: the element meets the circle once at one of its own ends, once elsewhere,
// crosses it twice with one end on it; two circles or arcs that meet.
constexpr int32_t kDimContactAtEnd = 1, kDimContactElsewhere = 2, kDimContactCrossingAtEnd = 3, kDimContactCircles = 11,
                  kDimContactCirclesOnBoth = 12;
// End codes: the element's start at the contact (its end is the far end), its end at the
// contact, a whole circle.
constexpr int32_t kDimEndStartAtContact = 2, kDimEndEndAtContact = 1, kDimEndWholeCircle = 3;

// 0 with the circle or arc found at an end of the line or arc (only the end for kinds 127 and
// 321): the only candidate, the first with the no-candidate-choice flag or in batch mode, else
// the first the user accepts; 1 when none is taken. Leaves the no-candidate-choice flag cleared.
int32_t DimFindCircleAtLineEnds(uint64_t element, double* radius, GeoPoint* centre, uint64_t* circle, int32_t* type,
                                double margin);
// Mode 1 keeps the lines, arcs and circles that meet the circle simply (once, kinds 1 and 2),
// -1 every one that meets it; 0 when something was kept, 1 when not or when circle is none.
int32_t DimFindContactsAroundCircle(uint64_t circle, int32_t mode, DimContactRecord* records);
// Every element in the box around the circle (handles only); 0 when something was found, else 1.
int32_t DimCollectAroundCircle(uint64_t circle, int32_t ignored, DimContactRecord* records);
// The elements along a line that are no dimension parts, each with how it meets the line; 0, or
// 1 when line is no line.
int32_t DimFindContactsAlongLine(uint64_t line, int32_t ignored, DimContactRecord* records);
// Every element along a line (handles only); 0, or 1 when line is no line.
int32_t DimCollectAlongLine(uint64_t line, int32_t ignored, DimContactRecord* records);
// The circles (type 3) or arcs (any other type) crossed by the segment from p1 to p2 whose
// centre lies at p1 and whose radius is at most maxRadius, into found (kDimSegmentCircles
// places); their number.
int32_t DimFindCirclesAlongSegment(int32_t type, GeoPoint p1, double maxRadius, uint64_t* found, GeoPoint p2);
// How two elements meet: 0 when not in a way that counts, else 1 to 4, with the contact kind,
// end code and point (all 0 when nothing is found for them).
int32_t DimClassifyContact(uint64_t subject, uint64_t other, int32_t* kind, int32_t* end, GeoPoint* point);
// The line at the ends of a chamfer dimension line: 1 a chamfer line (or, with any set, a line
// that is no dimension part), 2 a chamfer dimension line, 0 with found 0 when none is found or
// dimLine is no line.
int32_t DimFindChamferLine(uint64_t dimLine, uint64_t* found, double size, int32_t any);
