// The module state of the dimension commands, in one object with one reset: what the angular and
// the radius and diameter commands keep between their calls (the text input, the variant and the
// stored text of a rebuilt dimension) and the unit change's exclusion list and group change mode.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dimension/commands/dim_unit_change.h"
#include "dimension/rebuild/dim_segment_records.h"
#include "dimension/text/dim_value_format.h"
#include "geometry/geo_records.h"

struct DimCommandsModuleState {
    static constexpr size_t kAngularTextBytes = 256;

    // The angular commands (dim_angular_commands).
    struct Angular {
        GeoPoint vertex{};
        GeoPoint linePoints[2] = {};
        GeoPoint anglePoint{};
        char text[kAngularTextBytes] = {};
        int32_t textFlag = 0, toleranceMode = 0, variant = 0, option = 0, extraText = 0;
        double radius = 0;
        int32_t rebuildText = 0;
        DimCreatorTextBlock stored{};
    } angular;

    // The radius and diameter commands (dim_radius_commands).
    struct Circular {
        char text[kDimValueTextSize] = {};
        int32_t textFlag = 0;
        int32_t toleranceMode = 0;
        double toleranceExtent = 0;
        int32_t variant = 0;
        bool rebuildText = false;
        DimCreatorTextBlock stored{};
    } circular;

    // The texts a unit change leaves alone and the group change mode (dim_unit_change).
    struct Exclusions {
        uint64_t texts[kDimExclusionCapacity] = {};
        int32_t count = 0;
    } excluded;
    int32_t groupChangeMode = 0;
};

// The one state object of the commands, and its reset to the state at load.
DimCommandsModuleState& DimCommandsModule();
void DimResetCommandsModule();
