// The module copy of the host's attribute set, the override and the batch state. The override
// keeps its 228-byte block in drawing units, so that reading it back under another drawing scale
// gives paper units of that drawing.
#include "dimension/attributes/dim_attribute_set.h"

#include <cmath>
#include <memory>

#include "dimension/attributes/dim_attributes_state.h"
#include "dimension/attributes/dim_settings_files.h"
#include "dimension/attributes/dim_units.h"
#include "host/host_command_state.h"
#include "host/host_drawing_blocks.h"
#include "host/host_layers.h"

namespace {

// Reads and writes the host's dimension attributes through one module copy, and lets a caller put
// a set of its own in front of them. DimGetAttributeSet refreshes the host copy on every call and
// then hands out either that copy or the override, depending on the active flag. The batch begin
// and end functions bracket a change of the host's size mode, and the end also switches the
// override off. The references alias the shared module state, so DimResetAttributesModule changes
// what is seen here too.
DimAttributeSet& g_hostCopy = DimAttributesModule().hostCopy;
DimAttributesModuleState::Override& g_override = DimAttributesModule().overrideSet;
DimAttributesModuleState::Batch& g_batch = DimAttributesModule().batch;

// Touches only the doubles at the listed offsets; type codes and flag words in the same block keep
// their bytes.
void ScaleLengths(uint8_t* block228, double factor) {
    for (size_t offset : kDimLengthOffsets) {
        dim_set::Set(block228, offset, dim_set::Get<double>(block228, offset) * factor);
    }
}

void SaveSizeModeForBatch() {
    g_batch.savedSizeMode = static_cast<uint16_t>(HostGetSizeMode());
    g_batch.sizeModeSaved = true;
    HostSetSizeMode(2);
}

}  // namespace

const DimAttributeSet& DimReadHostAttributes(int32_t* read) {
    // The host fills a local set, so a failed read cannot leave the module copy half overwritten.
    DimAttributeSet fresh{};
    const int32_t ok = HostGetDimensionAttributes(&fresh.block144.a, &fresh.block144.b, fresh.block144.record,
                                                  fresh.block102, fresh.block228);
    if (ok) {
        g_hostCopy = fresh;
    }
    if (read != nullptr) {
        *read = ok;
    }
    // The reference is to the module copy, whose content changes with the next successful read; a
    // caller that wants to edit or keep the set copies it.
    return g_hostCopy;
}

int32_t DimWriteHostAttributes(const DimAttributeSet& set) {
    return HostSetDimensionAttributes(&set.block144.a, &set.block144.b, set.block144.record, set.block102,
                                      set.block228);
}

void DimGetAttributeSet(DimAttributeSet* set) {
    const DimAttributeSet& host = DimReadHostAttributes();
    if (!g_override.active) {
        *set = host;
        return;
    }
    *set = g_override.set;
    // The override is held in drawing units, so a stored length of 10 under scale 0.5 comes out as
    // 20. With scale 0 the division is skipped and the stored lengths go out as they are.
    const double scale = DimPositiveDrawingScale();
    if (scale > 0) {
        ScaleLengths(set->block228, 1.0 / scale);
    }
}

void DimGetAttributeSet(uint64_t* first, uint64_t* second, uint8_t* text, uint8_t* block102, uint8_t* block228) {
    DimAttributeSet set;
    DimGetAttributeSet(&set);
    *first = set.block144.a;
    *second = set.block144.b;
    // The caller's buffers must hold the full blocks: 128, 102 and 228 bytes.
    std::memcpy(text, set.block144.record, sizeof set.block144.record);
    std::memcpy(block102, set.block102, sizeof set.block102);
    std::memcpy(block228, set.block228, sizeof set.block228);
}

int32_t DimSetAttributeOverride(const uint64_t* first, const uint64_t* second, const uint8_t* text,
                                const uint8_t* block102, const uint8_t* block228) {
    DimAttributeSet& set = g_override.set;
    set.block144.a = *first;
    set.block144.b = *second;
    std::memcpy(set.block144.record, text, sizeof set.block144.record);
    std::memcpy(set.block102, block102, sizeof set.block102);
    std::memcpy(set.block228, block228, sizeof set.block228);
    g_override.active = 1;
    auto settings = std::make_unique<HostDrawingSettings>();
    const int32_t read = HostReadDrawingSettings(settings.get());
    // The factor is multiplied in here once, so DimSetOverrideFactor has to come before this call
    // to have an effect. A gap of 2 with scale 0.5 and factor 3 is stored as 3. Without readable
    // settings the override is active with its lengths unscaled.
    if (read && settings->scale > 0) {
        ScaleLengths(set.block228, settings->scale * g_override.factor);
    }
    return read;
}

double DimSetOverrideFactor(double factor) { return g_override.factor = factor; }
int32_t DimIsOverrideActive() { return g_override.active; }

void DimBeginBatchMode() {
    SaveSizeModeForBatch();
    g_batch.mode = 1;
}

void DimBeginBatchModeN(int32_t mode) {
    if (mode <= 0) {
        return;
    }
    // Unlike DimBeginBatchMode, this also activates the override, with whatever set was installed
    // last.
    g_override.active = 1;
    SaveSizeModeForBatch();
    g_batch.mode = mode;
}

// Only a size mode that a begin saved goes back to the host: an end without a begin leaves the
// host's size mode as it is.
void DimEndBatchMode() {
    if (g_batch.sizeModeSaved) {
        HostSetSizeMode(g_batch.savedSizeMode);
        g_batch.sizeModeSaved = false;
    }
    // The override's blocks, the batch layer and the text colour are kept; only the mode, factor
    // and active flag return to their load values.
    g_batch.mode = 0;
    g_override.factor = 1.0;
    g_override.active = 0;
}

int32_t DimGetBatchMode() { return g_batch.mode; }

void DimSetBatchLayer(int32_t group, int32_t layer) {
    g_batch.group = group;
    g_batch.layer = layer;
}

int32_t DimGetBatchLayer(int32_t* group, int32_t* layer) {
    if (g_batch.group == -1 || g_batch.layer == -1) {
        auto table = std::make_unique<HostLayerTable>();
        // A layer code packs the group above four layer bits: 37 is group 2, layer 5.
        HostReadLayerTable(table.get());
        *group = table->currentLayer >> 4;
        *layer = table->currentLayer & 15;
        return 0;
    }
    *group = g_batch.group;
    *layer = g_batch.layer;
    return 1;
}

uint16_t DimGetBatchLayerCode() {
    int32_t group = 0, layer = 0;
    DimGetBatchLayer(&group, &layer);
    return static_cast<uint16_t>(group * 16 + layer);
}

void DimSetTextColour(int32_t colour) { g_batch.textColour = colour; }

int32_t DimGetTextColour() {
    // A batch colour of 0 or more wins; otherwise the colour comes from the set in force, which
    // may be the override.
    if (g_batch.textColour >= 0) {
        return g_batch.textColour;
    }
    DimAttributeSet set;
    DimGetAttributeSet(&set);
    return dim_set::Get<int16_t>(dim_set::Bytes144(set), dim_set::kTextColour);
}

int32_t DimSetChangeMode(int32_t mode) {
    g_batch.changeMode = mode;
    // Mode 0 also switches on the draw-time flag in the kept ChangeDim settings; other modes leave
    // that flag alone.
    if (mode == 0) {
        DimKeptChangeDimSettings().drawTimeFlg = 1;
    }
    return mode;
}

int32_t DimGetChangeMode() { return g_batch.changeMode; }

// Paper sizes become lengths on the layer the dimension is made on: the host holds an entity in
// the real units of its layer group, 1 / (drawing scale x group scale) of them to a paper unit.
double DimPositiveDrawingScale() {
    auto settings = std::make_unique<HostDrawingSettings>();
    // Written as a negated comparison so that a NaN scale is refused along with zero and negative
    // ones.
    if (!HostReadDrawingSettings(settings.get()) || !(settings->scale > 0)) {
        return 0;
    }
    // A group scale that is zero, negative or not finite is ignored. Scale 0.5 with group scale
    // 0.1 gives 0.05.
    const double group = HostGetLayerGroupScale(DimGetOutputLayer());
    return group > 0 && std::isfinite(group) ? settings->scale * group : settings->scale;
}
