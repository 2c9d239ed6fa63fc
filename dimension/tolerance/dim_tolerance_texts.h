// Tolerance texts of a dimension value text: the fit-class text (kind 105) and the upper (101, or
// 103 one-sided) and lower (102, or 104 one-sided) deviation texts, or one plus-minus text (101),
// placed after the end of the value text in its direction. Measuring gives the room they take
// before a dimension is generated; creation lays them out beside a standing value text.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

// The tolerance texts of one value text.
struct DimToleranceTextSet {
    int32_t symmetric;  // the plus-minus form
    int32_t fitPresent;
    int32_t upperPresent;
    int32_t lowerPresent;
    uint64_t fitText;
    uint64_t upperText;
    uint64_t lowerText;
    char fitClass[10];
    GeoPoint fitBox[4];  // corners as GeoTextEntityCorners gives them; the third is the end-base
    GeoPoint upperBox[4];
    GeoPoint lowerBox[4];
};
static_assert(sizeof(DimToleranceTextSet) == 248);

// Tolerance types: 1 fit class, 2 deviations, 3 the angular command's last text; 0 none.
inline constexpr int32_t kDimToleranceFit = 1, kDimToleranceDeviation = 2;

// The module's set, shared by the read-back, removal and measuring operations.
DimToleranceTextSet* DimCurrentToleranceTextSet();

// Half the width the tolerance part adds after the value text (0 for none), measured on a copy of
// the given 228-byte text record. Markers: a lower text "T" asks for the plus-minus form, "U" for
// the upper deviation alone, an upper text "D" for the lower deviation alone. The upper and lower
// texts (kDimDeviationTextBytes each) may be rewritten: plus-minus form, "S" as blank. `flags`
// receives symmetric, fit-class, upper and lower present.
double DimMeasureToleranceBoxes(int32_t type, const void* text, double height, char* upper, char* lower,
                                int32_t flags[4]);
// The same with the current dimension text attributes on the output layer.
double DimMeasureToleranceBoxesOfValue(int32_t type, double height, char* upper, char* lower, int32_t flags[4]);

// Lays out (mode 0), creates (1; 2 with heights over the drawing scale; 4 as 1 with the upper
// offset undivided) or previews as work entities (3) the tolerance texts after the value text
// whose end-base corner is `end`, as copies of its record `text` (whose offsets are cleared).
// Modes 1 and 2 keep the value record of the current dimension text up to date. 0 done, 1 the
// host refused to add a text.
int32_t DimCreateToleranceTexts(int32_t type, double angle, double height, GeoPoint end, const char* upper,
                                const char* lower, int32_t mode, void* text, DimToleranceTextSet* set);
