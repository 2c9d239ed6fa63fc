// The module state of the generators and the creators, in one object with one reset: the shared
// primitive array and working text record, the angular generator's work, the working state and
// switches of the arc-length, chamfer and radius and diameter generators, the output switches,
// what a commit keeps (text input, records, group header, the text committed last) and what the
// creators of rebuilt dimensions share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/generate/dim_angular_state.h"
#include "dimension/generate/dim_commit.h"
#include "dimension/generate/dim_creator_state.h"
#include "dimension/generate/dim_primitive.h"
#include "geometry/geo_records.h"
#include "host/host_drawing_records.h"
#include "host/host_entity_record.h"

struct DimGenerateModuleState {
    static constexpr size_t kArcLengthTextBytes = 256;  // at most 255 bytes and the terminator
    static constexpr uint8_t kNoOutputWidth = 255;
    static constexpr size_t kOutputIdCapacity = 20;

    // The shared primitive array and the working text record (dim_primitive).
    DimPrimitiveArray primitives{};
    uint8_t workText[kHostEntityRecordBytes] = {};

    // The angular generator's work, filled afresh by every generation (dim_angular_state).
    DimAngularWorkState angularWork{};

    // The arc-length generator's switches and working state (dim_arc_length_generator).
    int32_t arcLengthFrameOnly = 0;
    int32_t arcLengthKeepText = 0;
    struct Corners {
        GeoPoint c[4] = {};
    };
    struct ArcLength {
        // The call and its settings.
        int32_t editMode = 0, kind = 1, alongArc = 0, arcMode = 0;
        uint64_t textElement = 0;
        bool batch1 = false;
        DimAttributeSet set{};
        double k = 1, tau = 0;
        int32_t styleFlag = 1, heightFlag = 1;
        int32_t precision = 0, unit = 0, zeroSuppression = 0, grouping = 0;
        char text[kArcLengthTextBytes] = {};
        char character[3] = {};                     // the character placed last along the arc
        uint8_t work[kHostEntityRecordBytes] = {};  // the text record as the element or the attributes give it

        // Geometry.
        GeoPoint c{}, p1{}, p2{}, q{}, qa{}, m{}, z{};
        double r = 0, rd = 0, a1 = 0, a2 = 0, sigma = 0, chi = 0, thq = 0, length = 0;
        int32_t s = 1, g = -1, position = 0;
        bool lower = false;

        // The text.
        double h = 0, w = 1, sp = 0, hc = 0, baseAngle = 0, tw = 0;
        Corners straight;  // frame of the straight text
        GeoPoint firstC1{}, firstC2{}, lastC3{}, lastC4{}, firstOrigin{}, lastOrigin{};
        GeoPoint textOrigin{};   // of the straight text or the last character
        double textSpacing = 0;  // spacing in the straight text's record
    } arcLength;

    // The chamfer analysis and the chamfer generation (dim_chamfer_generator).
    struct Chamfer {
        GeoPoint p1{}, p2{}, corner{}, middle{};
        double a = 0, b = 0, rawA = 0, rawB = 0;
        bool is45 = false, unequal = false;
        char text[256] = {};
    } chamfer;
    struct ChamferRequest {
        int32_t mode = 0;
        uint64_t textElement = 0;
        int64_t textSource = 0;
        const char* callerText = "";
        double factor = 1.0;
        int32_t precision = 0;
    };
    struct ChamferGeneration {
        DimAttributeSet set{};
        int32_t style = 0;
        ChamferRequest request;
        char callerText[256] = {};
        GeoPoint q{};
        double scale = 1, tolerance = 0, height = 0, widthFactor = 0, spacing = 0, baseAngle = 0, textWidth = 0;
        double terminator = 0;
    } chamferGeneration;

    // The radius and diameter generator's working state and switches (dim_radius_diameter_generator).
    struct Circular {
        DimAttributeSet set{};
        double m = 0;  // the drawing's minimum length
        bool rebuild = false, batch = false;
        int32_t batchMode = 0;
        int32_t styleFlag = 1, heightFlag = 1;
        double height = 0;  // the dimension text height
        int32_t auxSetting = 2;
        bool suppress = false, flip = false, opposite = false, plus100 = false, atCentre = false;
        int32_t family = 0, variant = 0, angleMode = 0;
        uint64_t textEntity = 0, measured = 0;
        double angle = -1;
        GeoPoint p{};
        char text[264] = {};
        double textAngle = 0;  // direction of a given text entity
        double T = 0, S = 0, W = 0;
        bool arc = false;
        GeoPoint c{}, startDir{}, endDir{};
        double r = 0, d = 0, theta = 0;
        GeoPoint a{};
        int32_t n = 0, preview = 0;
        DimPrimitive aux[2]{};
        int32_t auxCount = 0;
        double auxDirection = 0;  // the output direction of the auxiliary-arc test
    } circular;
    uintptr_t forceAux = 0;
    double leaderLength = 0;
    GeoPoint lastTextPoint{};

    // The output switches (dim_output).
    struct Output {
        int32_t transformOn = 0;
        GeoMatrix matrix{};
        uint8_t oneShotWidth = kNoOutputWidth;
        int32_t angularOption = 0;
        int32_t ids[kOutputIdCapacity] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14};
        uint16_t layerFilter[kHostLayerGroups] = {};  // item 11 of set 6 points here
    } output;

    // What a commit keeps: the text input, the record being committed, the attribute set, the text
    // committed last and the group header (dim_commit).
    DimTextInput textInput{};
    uint8_t record[kHostEntityRecordBytes] = {};
    DimAttributeSet set{};
    uint8_t lastText[kHostEntityRecordBytes] = {};
    bool haveLastText = false;
    uint8_t header[kDimGroupHeaderBytes] = {};

    // What the creators of rebuilt dimensions share (dim_creator_state).
    struct Creator {
        DimTerminatorSlot slots[2]{};
        DimPartTerminators entries{};
        int32_t partKind = 0;
        uint64_t list = 0;
        int32_t pending = 0;
        DimArcLineRecord arcLine{};
    } creator;
};

// The one state object of the generators and creators, and its reset to the state at load. The
// reset forgets the creators' part list without giving it back to the host.
DimGenerateModuleState& DimGenerateModule();
void DimResetGenerateModule();
