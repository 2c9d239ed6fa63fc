// The working state of the angular generator: the call's parameters, the settings it read, the
// two lines and their vertex, the arc, the directions and the value text with its sizes. Every
// generation fills it afresh; the text and placement functions read and write it. Beside it the
// angle helpers that compute into its work slots.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dimension/attributes/dim_attribute_set.h"
#include "geometry/geo_records.h"
#include "host/host_entity_record.h"

inline constexpr size_t kDimAngularTextBytes = 256;      // at most 255 bytes and the terminator
inline constexpr size_t kDimAngularDeviationBytes = 31;  // at most 30 bytes and the terminator
inline constexpr int32_t kDimAngularWorkSlots = 32;
inline constexpr double kDimAngularAngleTolerance = 1e-5;

struct DimAngularWorkState {
    // The call.
    int32_t operation = 0;
    int32_t variant = 1;
    int32_t textMode = 0;
    int32_t alongArc = 0;
    uint64_t textElement = 0;
    int32_t angleUnit = 0;
    double fixedRadius = 0;
    double toleranceWidth = 0;
    char upper[kDimAngularDeviationBytes] = {};
    char lower[kDimAngularDeviationBytes] = {};
    GeoPoint picks[2] = {};
    GeoPoint location = {};
    int32_t capacity = 0;  // records of the caller's array, the template included

    // Settings.
    double scale = 1;      // the drawing scale (1 when the drawing has no positive one)
    double tolerance = 0;  // coincidence tolerance, drawing units
    DimAttributeSet set{};
    int32_t styleFlag = 1, heightFlag = 1;  // PROPORTION flags Stylele_Flg and CharHeight_Flg
    int32_t charMode = 2;                   // "CHARMODE"/"MODE": 0 the mode-0 character layout

    // The lines and the arc.
    uint8_t lines[2][kHostEntityRecordBytes] = {};
    GeoPoint ends[2][2] = {};
    double lineDirection[2] = {};  // radians, first end to second end
    double lineLength[2] = {};
    GeoPoint vertex = {};
    int32_t endSelector[2] = {1, 1};  // 1 the vertex lies on the line, 2 on its extension
    GeoPoint arcEnds[2] = {};
    double radius = 0;
    double comparisonRadius = 0;
    double firstDirection = 0, secondDirection = 0, locationDirection = 0;  // degrees [0, 360)
    double span = 0, locationOffset = 0;                                    // degrees [0, 360)
    int32_t arcRecord = 0;  // index of the dimension arc among the records, 0 when none

    // The value text.
    char text[kDimAngularTextBytes] = {};
    double height = 0, widthFactor = 1, spacing = 0;
    char font[32] = {};
    double textWidth = 0;
    double textDirection = 0;  // theta, radians [0, 2 pi)
    GeoPoint textPoint = {};   // P
    double threshold = 0;      // pi / 6, 0 with operation 99
    int32_t snapped = 0;
    GeoPoint corners[4] = {};  // frame of the text placed last: start-top, start-base, end-base, end-top

    // Tolerance texts: the form flags the markers of the last layout set, and the frame of the
    // tolerance text placed last.
    int32_t symmetric = 0, upperOnly = 0, lowerOnly = 0;
    GeoPoint toleranceCorners[4] = {};

    double work[kDimAngularWorkSlots] = {};
};

DimAngularWorkState& DimAngularWork();
// Makes `record` a text of the generation: type, kind, the text and its length, the font, height,
// width factor and spacing of the generation, alignment 6 and sizes in paper units.
void DimAngularSetTextRecord(uint8_t* record, int32_t kind, const char* text);
// Four preview lines (type 9) around a box of four corners, as the next records.
void DimAngularAddBoxPreview(const GeoPoint* box);
// The tolerance texts after a one-entity text whose direction is `alpha` and whose end-base corner
// is `corner`, into the module's tolerance text set, with the preview frames of their boxes.
void DimAngularAddToleranceTexts(double alpha, GeoPoint corner);
// A fresh state (the defaults above).
void DimResetAngularWork();

// Angle helpers over the angle work array.
void DimFootOnLineIntoWork(int32_t slot, GeoPoint a, GeoPoint b, GeoPoint p);
double DimDirectionDegrees(GeoPoint v);  // [0, 360); 180 for the zero vector
void DimReduceWorkAngle(int32_t slot);
double DimNormalizeDegrees(double degrees);  // [0, 360)
int32_t DimSign(double value);

// Lengths of the attribute set's 228-byte block used by the generator.
namespace dim_angular {
inline constexpr size_t kTextGap = 0, kExtensionGap = 8, kExtensionOvershoot = 16, kOuterArcLength = 24,
                        kTextClearance = 40, kLeaderTextOffset = 48, kShelfExtra = 56, kDeviationGap = 104,
                        kDeviationStackGap = 112;
}  // namespace dim_angular
