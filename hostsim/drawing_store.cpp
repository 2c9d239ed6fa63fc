// The drawing store of the substitute host.
#include "hostsim/drawing_store.h"

#include <cstring>

namespace hostsim {

namespace {

// Creates drawings with default settings, finds and discards them by handle, and ties them to
// views. Create fills the layer settings alone; the layer table is derived from them by
// SimLayerTable::Make on first use. A drawing and its view refer to each other, in `view` and in
// views_, so Attach, Discard and RemoveView keep both in mind, and a 0 on either side means no
// partner.
void FillNewSettings(HostDrawingSettings& settings, const std::string& title) {
    settings.settingsCode = 1900;
    std::strncpy(settings.drawingName, title.c_str(), sizeof settings.drawingName - 1);
    std::strncpy(settings.cad, "cad", sizeof settings.cad - 1);
    settings.paperWidth = 420.0;
    settings.paperHeight = 297.0;
    settings.scale = 1.0;
    settings.drawingWidth = 420.0;
    settings.drawingHeight = 297.0;
    settings.paperSize = 3;
}

template <typename Table>
void FillNewLayers(Table& table) {
    for (int group = 0; group < kHostLayerGroups; ++group) {
        // One bit for each of the group's 16 layers, all set: layer 18 is bit 2 of group 1.
        table.shown[group] = 0xFFFF;
        table.editable[group] = 0xFFFF;
        table.groupScales[group] = 1.0;
    }
}

}  // namespace

HostLayerTable* SimLayerTable::Make() const {
    table_ = std::make_unique<HostLayerTable>();
    settings_->WriteTable(*table_);
    return table_.get();
}

uint64_t DrawingStore::Create(const std::string& title) {
    auto drawing = std::make_unique<SimDrawing>();
    drawing->handle = nextHandle_;
    nextHandle_ += kHandleStep;
    drawing->title = title;
    FillNewSettings(drawing->settings, title);
    FillNewLayers(*drawing->layerSettings);
    for (auto& block : drawing->blocks) {
        block.assign(kHostDrawingBlockSize, 0);
    }
    const uint64_t handle = drawing->handle;
    // The handle was copied out beforehand because this move empties `drawing`.
    drawings_[handle] = std::move(drawing);
    current_ = handle;
    return handle;
}

bool DrawingStore::Discard(uint64_t handle) {
    auto found = drawings_.find(handle);
    if (found == drawings_.end()) {
        return false;
    }
    // Views of the drawing stay registered, showing nothing, and can be attached again.
    for (auto& [view, drawing] : views_) {
        if (drawing == handle) {
            drawing = 0;
        }
    }
    drawings_.erase(found);
    if (current_ == handle) {
        // The highest remaining key is the newest drawing, as handles grow by 0x10.
        current_ = drawings_.empty() ? 0 : drawings_.rbegin()->first;
    }
    return true;
}

bool DrawingStore::SetCurrent(uint64_t handle) {
    if (!Find(handle)) {
        return false;
    }
    current_ = handle;
    return true;
}

std::vector<uint64_t> DrawingStore::Handles() const {
    std::vector<uint64_t> handles;
    for (const auto& item : drawings_) {
        handles.push_back(item.first);
    }
    return handles;
}

bool DrawingStore::Attach(uint64_t view, uint64_t drawing) {
    SimDrawing* found = Find(drawing);
    // Both handles are checked before either side is written, so a refusal changes nothing.
    if (!IsView(view) || !found) {
        return false;
    }
    views_[view] = drawing;
    found->view = view;
    return true;
}

uint64_t DrawingStore::DrawingOfView(uint64_t view) const {
    auto found = views_.find(view);
    return found == views_.end() ? 0 : found->second;
}

void DrawingStore::RemoveView(uint64_t view) {
    // Looked up before the erase, which would lose the link. An unknown view gives 0, which
    // matches no drawing.
    const uint64_t drawing = DrawingOfView(view);
    if (SimDrawing* found = Find(drawing)) {
        found->view = 0;
    }
    views_.erase(view);
}

}  // namespace hostsim
