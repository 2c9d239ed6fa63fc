// The angular dimension generator: the parts of an angular dimension of two lines (the dimension
// arc about their intersection, extension lines, the value text on the arc with its tolerance
// texts, outer arcs that carry terminators or a text outside the angle) and the angle note of one
// line on a leader with a shelf, all as primitive records; the value text of an angle, its
// placement on the arc as one text or character by character, and the tolerance texts beside it.
// The functions work on one module working state (dim_angular_state.h) on the host's
// user-interface thread and create nothing on the host.
#pragma once

#include <cstdint>

#include "dimension/generate/dim_primitive.h"
#include "dimension/tolerance/dim_tolerance_texts.h"
#include "geometry/geo_records.h"

// Operations, variants and text modes of a generation.
inline constexpr int32_t kDimAngularPreview = 0, kDimAngularCreate = 1, kDimAngularKeepText = 9,
                         kDimAngularKeepTextMiddle = 8, kDimAngularFollowLocation = 99;
inline constexpr int32_t kDimAngularStandard = 1, kDimAngularCarryForward = 2, kDimAngularNote = 3,
                         kDimAngularArrowsOutside = 4, kDimAngularMiddle = 5;

// Generates the records of one angular dimension into records 1 to n of `primitives` (record 0
// is the template: the start and end of a line given as 0, and the leader side of the note) and
// answers n; 0 when nothing was generated, the caller's records then untouched. `capacity` is
// the number of records of the caller's array (template included): no record at or past it is
// written. `text` holds 256 bytes: the text to use or to format into, and the value text as
// generated afterwards.
int32_t DimGenerateAngular(int32_t operation, int32_t variant, int32_t textMode, int32_t alongArc, uint64_t textElement,
                           int32_t angleUnit, double fixedRadius, double toleranceWidth, char* text, const char* upper,
                           const char* lower, GeoPoint firstPick, GeoPoint secondPick, uint64_t firstLine,
                           uint64_t secondLine, GeoPoint location, DimPrimitive* primitives, int32_t capacity);

// What an angular dimension group records; -1 (nothing stored) without an owner group or for a
// group of another dimension type, else 0.
int32_t DimGetAngularGroupInfo(uint64_t element, int32_t* alongArc, int32_t* variant, int32_t* reserved, int32_t* unit,
                               int32_t* toleranceMode);

// The value text.
void DimAngularText();
void DimAngularPrepareText();
double DimAngularTextWidth(const char* text, double height);

// Placing the value text on the arc.
void DimAngularSnapTextToMiddle();
void DimAngularPlaceText(int32_t side);
void DimAngularPlaceCharacters(int32_t side);
void DimAngularPlaceCharactersMode0(int32_t side);
GeoPoint DimAngularHalfStep(double phi, int32_t side, double previousStep, double radius, double threshold,
                            double* outPhi);
void DimAddFramePreviewLines();
void DimAddArcFramePreview(int32_t side, GeoPoint a, GeoPoint b, GeoPoint c, GeoPoint d);

// Tolerance texts of the angular dimension: rows beside a one-entity value text (answers 0), rows
// of characters along the arc from the angle after the value text, and one character or text of a
// row as the current record (kind 101 for codes 1 and 3, 102 for 2, 103 for 4, 104 for 5).
int32_t DimAngularPlaceToleranceTexts(double alpha, GeoPoint corner, DimToleranceTextSet* set);
void DimAngularPlaceToleranceCharacters(int32_t side, GeoPoint position, double phi);
int32_t DimAngularToleranceCharacter(int32_t code, double height, const char* text, GeoPoint point, double angle);
