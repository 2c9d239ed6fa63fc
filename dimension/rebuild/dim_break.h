// Breaking a linear dimension into segment records, one per dimension-line piece, and what the
// breaks of every family share: the pieces counted, the members of a group around a point, the
// extension lines at the ends of a dimension line or arc, the measured points followed along the
// pieces that continue a line, the terminators at the ends and the order test of an extension
// block.
#pragma once

#include <cstdint>

#include "dimension/rebuild/dim_segment_records.h"
#include "dimension/search/dim_line_search.h"
#include "geometry/geo_records.h"

// Breaks the dimension group: on success *records is an array of the answered number of records
// (at least 1), owned by the caller and freed with DimFreeSegmentRecords. 0 when the element is no
// readable group, when the array cannot be allocated or when the pieces found differ from the
// pieces counted beforehand (*records is then not written).
uint16_t DimBreakLinearDimension(uint64_t group, DimSegmentRecord** records);
// Frees an array a break gave out (null frees nothing) and forgets the module's address of it.
void DimFreeSegmentRecords(DimSegmentRecord* records);

// The dimension-line pieces of the group, counted by the category of each member's kind.
int32_t DimCountSegmentLines(uint64_t group);

// The extension lines at the start and at the end of a dimension line (or arc), from slot 1 on: the
// lines found at the start, or one 0 slot, then those at the end, or one 0 slot; at most 9. The
// number of slots used, also stored in the record.
int32_t DimFindExtensionLines(uint64_t element, DimFoundLinesRecord* found);
// Moves the measured points of a dimension-line piece to the far ends of the pieces that continue
// it at its start and at its end.
void DimFollowSegmentEnds(uint64_t line, GeoPoint* first, GeoPoint* second);

// Both parts cleared (code 0, state 0, scale 1.0) at the element's end points (the arc's for the
// angular and arc-length kinds); the points stay zero when the element cannot be read.
void DimInitTerminatorParts(uint64_t element, DimTerminatorPart* first, DimTerminatorPart* second);
// Code, state and scale of both parts from the terminators at the element's ends. family 1
// linear, 2 diameter, 3 radius, 4 angular and arc length (only 3 differs).
void DimFillTerminatorParts(uint64_t element, DimTerminatorPart* first, DimTerminatorPart* second, uint16_t family);
// The host line-end byte that stands for the terminator at one end of a dimension line: selector 0
// the start, 1 the end (10 and 11 the same ends for radius dimensions).
int32_t DimTerminatorAtEnd(uint64_t element, double* scale, int32_t* state, GeoPoint point, int32_t selector);

// Shared by the breaks: the extension block of a found extension line with its stored gap (an
// absent block for 0); an anchor of the group read over a terminator part (point only when
// withPoint is 1; an anchor the group does not carry leaves the part as it is); the point of an
// anchor read over `point`, answering what the anchor reader answers.
DimExtensionBlock DimExtensionBlockOfLine(uint64_t line);
void DimReadTerminatorAnchor(uint64_t group, const char* name, uint16_t code, DimTerminatorPart* part,
                             int32_t withPoint);
int32_t DimReadAnchorPoint(uint64_t group, const char* name, uint16_t code, GeoPoint* point);

// 1 when the directions from the origin to the first and to the second end and from the first end
// to the second lie in order, else 0.
int32_t DimExtensionBlockInOrder(const DimExtensionBlock& block);
