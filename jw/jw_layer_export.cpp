// The layer table on export: built from the current host drawing's layer settings (states from
// the shown and second state bits, a group with no layer shown hidden as a whole, group scales
// relative to the drawing scale, names) and copied into the header, leaving the header's defaults
// for groups whose layers are all left out.
#include <cmath>
#include <cstring>
#include <memory>

#include "host/host_drawing_blocks.h"
#include "host/host_drawings.h"
#include "host/host_frames.h"
#include "host/host_layers.h"
#include "jw/jw_exact_angle.h"
#include "jw/jw_header.h"
#include "jw/jw_layer.h"
#include "jw/jw_run_link.h"

namespace {

constexpr int kGroups = CJwLayerBlock::kGroupCount;
constexpr int kHostNameSize = 257;

// A group none of whose layers is shown is hidden as a whole (the current group never): its
// layers keep the states the second bit holds for them, as the import leaves a hidden group.
bool IsHiddenGroup(const HostLayerSettingsBlock& block, int group, int currentGroup) {
    return block.shown[group] == 0 && group != currentGroup;
}

// The JW state of a layer from its two host state bits: 0 hidden, 1 shown only, 2 shown with the
// second bit; in a hidden group 2 when the second bit is set, else 0.
int LayerState(const HostLayerSettingsBlock& block, int group, int layer, bool hiddenGroup) {
    const bool shown = (block.shown[group] >> layer) & 1;
    const bool second = (block.editable[group] >> layer) & 1;
    if (hiddenGroup) return second ? 2 : 0;
    return shown ? (second ? 2 : 1) : 0;
}

// The JW state of a group that is not the current one: 0 hidden, 2 when a layer is shown with the
// second bit, else 1.
int GroupState(const HostLayerSettingsBlock& block, int group, bool hiddenGroup) {
    if (hiddenGroup) return 0;
    return (block.shown[group] & block.editable[group]) != 0 ? 2 : 1;
}

CString HostLayerName(const HostLayerSettingsBlock& block, int number) {
    const char* field = block.names[number];
    return CString(field, int(strnlen(field, kHostNameSize - 1)));
}

}  // namespace

double JwGroupScale(double drawingScale, double hostGroupScale) {
    const double s = drawingScale != 0 && std::isfinite(drawingScale) ? drawingScale : 1.0;
    return JwStableValue([s](double h) { return 1.0 / (s * h); }, hostGroupScale,
                         [s](double v) { return JwHostGroupScale(v, s); }, 0, 0, JwDecimalRoundness)
        .value;
}

void CJwLayer::BuildFromHost(CJwHeader& header) {
    const uint64_t drawing = HostGetCurrentDrawing();
    const int current = HostGetCurrentLayer();
    const int currentGroup = current / 16;
    const int currentLayer = current % 16;
    m_currentLayer = current;
    m_groups.SetWriteGroup(currentGroup);
    HostDrawingSettings settings{};
    HostReadDrawingSettings(&settings);
    auto block = std::make_unique<HostLayerSettingsBlock>();
    HostReadLayerSettings(block.get());
    for (int g = 0; g < kGroups; ++g) {
        m_groups.SetWriteLayer(g, g == currentGroup ? currentLayer : 0);
        m_groups.SetScale(g, JwGroupScale(settings.scale, block->groupScales[g]));
        char name[kHostNameSize] = {};
        HostGetLayerGroupName(drawing, g, name);
        m_groups.SetName(g, CString(name, int(strnlen(name, kHostNameSize - 1))));
        m_groups.SetProtect(g, 0);
        const bool hidden = IsHiddenGroup(*block, g, currentGroup);
        m_groups.SetState(g, g == currentGroup ? 3 : GroupState(*block, g, hidden));
        for (int l = 0; l < 16; ++l) {
            const bool writeLayer = g == currentGroup ? l == currentLayer : l == 0;
            m_layers.SetName(g * 16 + l, HostLayerName(*block, g * 16 + l));
            m_layers.SetProtect(g, l, 0);
            m_layers.SetState(g, l, writeLayer ? 3 : LayerState(*block, g, l, hidden));
        }
    }
    CopyIntoHeader(header, *block);
}

// Groups and layers into the header: with NOTOUTPUTHIDDENLAYER only the shown layers, and a
// group only when at least one of its layers was copied.
void CJwLayer::CopyIntoHeader(CJwHeader& header, const HostLayerSettingsBlock& block) const {
    const bool onlyShown = JwExportRules().GetNotOutputHiddenLayer() != 0;
    header.SetWriteGroup(m_groups.GetWriteGroup());
    for (int g = 0; g < kGroups; ++g) {
        header.SetWriteLayer(g, m_groups.GetWriteLayer(g));
        bool copied = false;
        for (int l = 0; l < 16; ++l) {
            if (onlyShown && ((block.shown[g] >> l) & 1) == 0) {
                continue;
            }
            header.SetLayerName(g, l, m_layers.GetName(g, l));
            header.SetLayerState(g, l, m_layers.GetState(g, l));
            header.SetLayerProtect(g, l, m_layers.GetProtect(g, l));
            copied = true;
        }
        if (copied) {
            header.SetGroupName(g, m_groups.GetName(g));
            header.SetGroupState(g, m_groups.GetState(g));
            header.SetGroupScale(g, m_groups.GetScale(g));
            header.SetGroupProtect(g, m_groups.GetProtect(g));
        }
    }
}
