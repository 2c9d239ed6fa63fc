// The substitute host's drawings: each with its settings, layer table, layer-settings block,
// further per-drawing blocks and view; one of them is current. Handles are checked against the
// store: an unknown or discarded handle finds nothing.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/host_drawing_records.h"
#include "hostsim/sim_layer_settings.h"

namespace hostsim {

struct SimStyleTables;

// The layer table of a drawing. The table and the layer settings are two views of one layer
// state, so the table is made from the settings when it is first used: a drawing whose table
// nothing reads or writes (an import writes only the settings) costs no 35 KB table.
class SimLayerTable {
public:
    explicit SimLayerTable(const SimLayerSettings& settings) : settings_(&settings) {}
    SimLayerTable(const SimLayerTable&) = delete;
    SimLayerTable& operator=(const SimLayerTable&) = delete;

    HostLayerTable* get() const { return table_ ? table_.get() : Make(); }
    HostLayerTable* operator->() const { return get(); }
    HostLayerTable& operator*() const { return *get(); }
    bool Made() const { return table_ != nullptr; }

private:
    HostLayerTable* Make() const;
    const SimLayerSettings* settings_;
    mutable std::unique_ptr<HostLayerTable> table_;
};

struct SimDrawing {
    uint64_t handle = 0;
    std::string title;
    HostDrawingSettings settings{};
    std::unique_ptr<SimLayerSettings> layerSettings = std::make_unique<SimLayerSettings>();
    SimLayerTable layers{*layerSettings};
    // The current layer, as the table would show it.
    uint16_t CurrentLayer() const { return layers.Made() ? layers->currentLayer : layerSettings->currentLayer; }
    // Whether the layer table shows the layer, and whether the user can edit what lies on it: what
    // is shown on a layer whose editable bit is set (a hidden group keeps its layers' editable
    // bits for when it is shown again). A layer past the table is shown and editable.
    bool LayerShown(uint16_t layer) const {
        return layer >= kHostLayerCount || (layers->shown[layer / 16] >> (layer % 16) & 1) != 0;
    }
    bool LayerEditable(uint16_t layer) const {
        return LayerShown(layer) &&
               (layer >= kHostLayerCount || (layers->editable[layer / 16] >> (layer % 16) & 1) != 0);
    }
    // Makes the layer current in both views of the layer state.
    void SetCurrentLayer(uint16_t layer) {
        layerSettings->currentLayer = layer;
        if (layers.Made()) {
            layers->currentLayer = layer;
        }
    }
    // The scale of the layer's group (1.0 for a layer past the table, as the plug-in reads it).
    double GroupScale(uint16_t layer) const { return layer < kHostLayerCount ? layers->groupScales[layer / 16] : 1.0; }
    std::array<std::vector<uint8_t>, 3> blocks;            // 2111, 2113, 2115
    uint64_t view = 0;                                     // 0 without a window
    SimStyleTables* styles = nullptr;                      // the host's style tables, once used
    std::array<std::string, kHostLayerGroups> groupNames;  // 2099
    double value2095 = 0;
    double point2095[2] = {0, 0};
};

class DrawingStore {
public:
    // A new empty drawing (1:1, A3 landscape, every layer shown and editable); it becomes current.
    uint64_t Create(const std::string& title);
    // The drawing of a handle; null for an unknown or discarded one.
    SimDrawing* Find(uint64_t handle) {
        const auto found = drawings_.find(handle);
        return found != drawings_.end() ? found->second.get() : nullptr;
    }
    bool Discard(uint64_t handle);
    uint64_t Current() const { return current_; }
    bool SetCurrent(uint64_t handle);
    std::vector<uint64_t> Handles() const;
    // The drawing made last of those still open (handles grow with creation); 0 without one.
    uint64_t Newest() const { return drawings_.empty() ? 0 : drawings_.rbegin()->first; }
    size_t Count() const { return drawings_.size(); }

    // Views: the host's windows that show a drawing.
    void AddView(uint64_t view) { views_[view] = 0; }
    bool IsView(uint64_t view) const { return views_.count(view) != 0; }
    bool Attach(uint64_t view, uint64_t drawing);
    uint64_t DrawingOfView(uint64_t view) const;
    void RemoveView(uint64_t view);

private:
    std::map<uint64_t, std::unique_ptr<SimDrawing>> drawings_;
    std::map<uint64_t, uint64_t> views_;  // view -> drawing
    uint64_t current_ = 0;
    static constexpr uint64_t kFirstHandle = 0x44440010;
    static constexpr uint64_t kHandleStep = 0x10;
    uint64_t nextHandle_ = kFirstHandle;
};

}  // namespace hostsim
