// Units and small helpers: conversions between millimetres and the length units, the output layer,
// the stopwatch on GetTickCount and the text style refreshed inside the attribute set.
#include "dimension/attributes/dim_units.h"

#include <windows.h>

#include <cstring>
#include <memory>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_attributes_state.h"
#include "dimension/parts/dim_element_ops.h"
#include "dimension/rebuild/dim_rebuild_state.h"
#include "host/host_drawing_blocks.h"

namespace {

// Converts lengths with a table of millimetre factors, picks the layer code for new parts, times
// intervals and refreshes text attributes. The conversions without a unit argument ask
// DimGetUnitCode(0) on every call, so they follow a change of the current unit. The stopwatch has
// a single start time in module state, so a second start replaces the first.
DWORD& g_stopwatchStart = DimAttributesModule().stopwatchStart;

}  // namespace

double DimUnitFactor(int32_t unit) {
    static constexpr double kFactors[8] = {1, 10, 1000, 1000000, 25.4, 304.8, 914.4, 1609340};
    return unit >= 0 && unit < 8 ? kFactors[unit] : 1;
}

double DimLengthToUnit(double length) { return DimLengthToUnitCode(DimGetUnitCode(0), length); }
double DimLengthFromUnit(double value) { return value * DimUnitFactor(DimGetUnitCode(0)); }

double DimLengthToUnitCode(int32_t unit, double length) {
    const double factor = DimUnitFactor(unit);
    // With unit 4 (inch), 50.8 becomes 50.8 / 25.4 = 2; an unknown code has factor 1 and gives the
    // length back as it came.
    return factor == 1 ? length : length / factor;
}

double DimArcLengthToAngle(double, double radius, const void*, double length) {
    return radius == 0 ? 0 : length / radius;
}

double DimArcLengthAngle(const void*, double radius, const void* centre, double length) {
    return DimArcLengthToAngle(0, radius, centre, length);
}

uint16_t DimGetOutputLayer() {
    int32_t group = 0, layer = 0;
    if (DimIsRebuildMode()) {
        DimGetRecordLayer(&group, &layer);
    } else if (DimGetBatchMode() != 0) {
        DimGetBatchLayer(&group, &layer);
    } else {
        const DimAttributeSet& set = DimReadHostAttributes();
        auto table = std::make_unique<HostLayerTable>();
        HostReadLayerTable(table.get());
        group = table->currentLayer / 16;
        layer = table->currentLayer % 16;
        const uint16_t flags = dim_set::Get<uint16_t>(set.block228, dim_set::kFlagWord);
        const uint16_t fixed = dim_set::Get<uint16_t>(set.block228, dim_set::kFixedLayer);
        // Each flag replaces just its own half of the code. With current layer 37 (group 2, layer
        // 5) and fixed layer 50 (group 3, layer 2), the group flag alone gives 3 x 16 + 5 = 53.
        if (flags & dim_set::kFlagFixedGroup) group = fixed / 16;
        if (flags & dim_set::kFlagFixedLayer) layer = fixed % 16;
    }
    return static_cast<uint16_t>(group * 16 + layer);
}

double DimStopwatch(int32_t mode) {
    if (mode == 0) {
        g_stopwatchStart = GetTickCount();
        return 0;
    }
    // The unsigned subtraction stays right when the tick counter wraps to 0: a start of 0xFFFFFFF0
    // and a present count of 0x10 give 32 ms, answered as 0.032.
    return static_cast<int32_t>(GetTickCount() - g_stopwatchStart) / 1000.0;
}

int32_t DimRefreshTextStyle(int32_t code) {
    if (code != 10) {
        return code;
    }
    // The changes go into a copy of the set. When the style cannot be read, the copy is still
    // written back, with its text attributes unchanged.
    DimAttributeSet set = DimReadHostAttributes();
    uint8_t* block = dim_set::Bytes144(set);
    HostTextStyleEntry style{};
    if (HostReadTextStyle(dim_set::Get<uint16_t>(block, dim_set::kTextStyle), &style)) {
        dim_set::Set<uint16_t>(block, dim_set::kTextColour, style.colour);
        dim_set::Set<double>(block, dim_set::kTextHeight, style.height);
        dim_set::Set<double>(block, dim_set::kTextWidthFactor, style.widthFactor);
        dim_set::Set<double>(block, dim_set::kTextSpacing, style.spacing);
        std::memcpy(block + dim_set::kTextFont, style.fontName, dim_set::kTextFontBytes);
    }
    return DimWriteHostAttributes(set);
}
