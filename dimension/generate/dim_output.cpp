// The one way the library's parts reach the host: the output transform, the line width and the
// text colour applied in DimOutputElement, with the small switches that feed it kept in one state.
#include "dimension/generate/dim_output.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/generate/dim_generate_state.h"
#include "dimension/rebuild/dim_rebuild_state.h"
#include "geometry/geo_transform.h"
#include "host/host_current_attributes.h"
#include "host/host_display.h"
#include "host/host_drawing_blocks.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_memory.h"
#include "host/host_messages.h"
#include "host/host_search.h"
#include "host/host_transport.h"

namespace {

using namespace host_record;

constexpr uint8_t kNoWidth = DimGenerateModuleState::kNoOutputWidth;
constexpr size_t kIdCapacity = DimGenerateModuleState::kOutputIdCapacity;

// The reset assigns a fresh object into the same storage, so this reference stays valid after
// DimResetGenerateModule and then sees the default values.
DimGenerateModuleState::Output& g_output = DimGenerateModule().output;

// The host's switches of dimension output (2019): 6 texts take the dimension text colour, 7 the
// dimension line width, 8 whether a font refuses the text style bits.
int64_t AskOutputSwitch(WPARAM subcode, LPARAM value = 0) { return HostSendMessage(kMsgHostSwitch, subcode, value); }

// Reading the width uses it up: a stored one-shot value is returned once and replaced by 255, the
// mark for none. After that the host switch is asked again for each part.
uint8_t LineWidthForOutput() {
    if (g_output.oneShotWidth == kNoWidth) {
        return static_cast<uint8_t>(AskOutputSwitch(7) & 0xFF);
    }
    const uint8_t width = g_output.oneShotWidth;
    g_output.oneShotWidth = kNoWidth;
    return width;
}

// The third proportion flag chooses the source. Zero takes the colour from the host's current text
// attributes, anything else takes it from the dimension attribute set.
int16_t DimensionTextColour() {
    const DimAttributeSet& set = DimReadHostAttributes();
    int32_t flags[5];
    DimGetProportionFlags(&flags[0], &flags[1], &flags[2], &flags[3], &flags[4]);
    if (flags[2] == 0) {
        uint8_t current[kTextAttributeBytes] = {};
        HostGetCurrentTextAttributes(current);
        return Get<int16_t>(current, 2);
    }
    return dim_set::Get<int16_t>(dim_set::Bytes144(set), dim_set::kTextColour);
}

int32_t ViewMode() { return static_cast<int32_t>(HostSendMessage(kMsgViewMode, 0, 0)); }

}  // namespace

uint64_t DimOutputElement(void* record) {
    auto* bytes = static_cast<uint8_t*>(record);
    const bool text = Type(bytes) == kText;
    // This comes before the early returns below, so the two style bits are cleared in the caller's
    // own record on every path, including transformed and rebuilt parts.
    if (text && AskOutputSwitch(8, HostAddressParam(bytes + kFontName)) == 1) {
        Set<uint16_t>(bytes, kTextFlags, Get<uint16_t>(bytes, kTextFlags) & ~uint16_t{0x6});
    }
    // The transform works on a copy, so the caller's record keeps its untransformed geometry.
    // Returning here also leaves a pending one-shot width unspent for a later part.
    if (g_output.transformOn == 1) {
        uint8_t moved[kHostEntityRecordBytes];
        GeoTransformEntity(moved, bytes, g_output.matrix);
        return HostAddEntity(moved);
    }
    // In rebuild mode, and likewise under an active override below, the part keeps the width and
    // colour already in its record, and the one-shot width stays pending.
    if (DimIsRebuildMode()) {
        return HostAddEntity(bytes);
    }
    if (DimIsOverrideActive()) {
        return HostAddEntity(bytes);
    }
    const uint8_t width = LineWidthForOutput();
    if (!text) {
        bytes[kLineWidth] = width;
    }
    if (text && AskOutputSwitch(6) == 1) {
        Set<int16_t>(bytes, kColour, DimensionTextColour());
    }
    return HostAddEntity(bytes);
}

// The answer points at the stored matrix itself, so writing through it changes later output. The
// matrix is replaced even when the flag switches the transform off.
GeoMatrix* DimSetOutputTransform(int32_t flag, const GeoMatrix& matrix) {
    g_output.transformOn = flag;
    g_output.matrix = matrix;
    return &g_output.matrix;
}

int32_t DimGetOutputTransform(GeoMatrix* matrix) {
    *matrix = g_output.matrix;
    return g_output.transformOn;
}

// Only the low byte is kept: 256 becomes 0, and 255 clears a pending width because it is the mark
// for none.
int32_t DimSetOneShotLineWidth(int32_t width) { return g_output.oneShotWidth = static_cast<uint8_t>(width & 0xFF); }
void DimSetAngularOption(int32_t flag) { g_output.angularOption = flag; }
int32_t DimGetAngularOption() { return g_output.angularOption; }

int64_t DimSetIdList(int32_t count, const int32_t* ids) {
    const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    auto* block = static_cast<int32_t*>(HostAllocBlock(n * sizeof(int32_t)));
    // A failed allocation leaves the old list untouched; a count of zero or less goes on and
    // empties it.
    if (block == nullptr && n > 0) {
        return 0;
    }
    if (n > 0) std::memcpy(block, ids, n * sizeof(int32_t));
    const size_t kept = std::min(n, kIdCapacity);
    // Clearing first gives a short list its terminating 0: three ids leave 17 zeros behind them. A
    // list of 20 has no terminator, and the search then stops at the end of the array.
    std::fill(std::begin(g_output.ids), std::end(g_output.ids), 0);
    if (kept > 0) std::memcpy(g_output.ids, block, kept * sizeof(int32_t));
    return HostFreeBlock(block);
}

int32_t DimIdListContains(int32_t id) {
    for (int32_t entry : g_output.ids) {
        if (entry == 0) break;
        if (entry == id) return 1;
    }
    return 0;
}

void DimRestrictSearchToLayer(uint16_t code) {
    std::fill(std::begin(g_output.layerFilter), std::end(g_output.layerFilter), 0);
    const uint16_t group = code >> 4;
    if (group < kHostLayerGroups) {
        // Code 37 is group 2, bit 5, so word 2 becomes 0x20. A group beyond the table leaves the
        // filter all zero, and it is still handed over.
        g_output.layerFilter[group] = static_cast<uint16_t>(1u << (code & 15));
    }
    // The host receives the address of the array, which is why the filter lives in the module
    // state and not on the stack.
    HostSetConditionItem11(6, static_cast<int64_t>(reinterpret_cast<uintptr_t>(g_output.layerFilter)));
}

int32_t DimSetLayerStateBit(uint16_t code) {
    auto table = std::make_unique<HostLayerTable>();
    HostReadLayerTable(table.get());
    const uint16_t group = code >> 4;
    if (group < kHostLayerGroups) {
        // The bit is added to the table just read, so the other layers keep their state; this
        // function cannot clear a bit.
        table->shown[group] |= static_cast<uint16_t>(1u << (code & 15));
    }
    return HostWriteLayerTable(table.get());
}

void DimRedrawOnFlagChange(uint64_t element, int32_t before, int32_t, int32_t after) {
    // Only 0 to 0 and 1 to 1 count as unchanged. A step from 2 to 2 still redraws, as does any
    // view mode other than 1.
    const bool unchanged = before == after && (before == 0 || before == 1);
    if (ViewMode() == 1 && unchanged) {
        return;
    }
    HostRedrawEntity(element, 0);
}

void DimRedrawOnRequest(uint64_t element, int32_t flag, int32_t force, int32_t) {
    if (ViewMode() == 0 || force == 1 || flag != 0) {
        HostRedrawEntity(element, 0);
    }
}
