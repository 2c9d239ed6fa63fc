// Single changes of a dimension text. Each reads the text, changes its record, hands it to the
// host off the screen and drawn again, then lets the carrier, the frame lines and the mask follow
// through the text change state.
#include "dimension/text/dim_text_change.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dimension/attributes/dim_attribute_settings.h"
#include "dimension/text/dim_carrier.h"
#include "dimension/text/dim_frame_lines.h"
#include "dimension/text/dim_text_chars.h"
#include "dimension/text/dim_text_mask.h"
#include "dimension/text/dim_text_rebuild.h"
#include "dimension/text/dim_value_group_records.h"
#include "dimension/text/dim_value_text.h"
#include "dimension/tolerance/dim_tolerance_place.h"
#include "dimension/tolerance/dim_tolerance_read.h"
#include "dimension/tolerance/dim_tolerance_state.h"
#include "geometry/geo_text.h"
#include "geometry/geo_vector.h"
#include "host/host_cursor_figures.h"
#include "host/host_display.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

using namespace host_record;

constexpr size_t kBlockHeight = 54, kBlockWidthFactor = 62;

bool IsToleranceKind(uint16_t kind) { return kind >= 101 && kind <= 105; }

// The text's record, read when it is a text.
struct TextRecord {
    uint64_t handle = 0;
    uint8_t bytes[kHostEntityRecordBytes] = {};
    bool Read(uint64_t text) {
        handle = text;
        return text != 0 && HostReadEntity(text, 0, bytes) != nullptr && Type(bytes) == kText;
    }
    uint16_t Kind() const { return Get<uint16_t>(bytes, kKind); }
};

// Corners, anchor (the middle of the base line), frame lines and tolerance texts of the text.
void Prepare(TextRecord& text) {
    DimTextChangeState& state = DimTextChange();
    GeoUpdateTextFrame(text.bytes);
    GeoPoint* c = state.corners;
    GeoTextEntityCorners(text.bytes, &c[0], &c[1], &c[2], &c[3]);
    GeoMidpoint(&state.anchor, c[1], c[2]);
    state.toleranceWidth = 0;
    if (DimReadToleranceTexts(text.handle, &state.toleranceSet) == 0) {
        const DimToleranceTextSet& set = state.toleranceSet;
        DimToleranceSetWidth(set.fitText, set.upperText, set.lowerText, &state.toleranceWidth);
    }
    state.frameLineCount = DimFindTextBoxLines(text.handle, state.frameLines);
}

// Hands the changed record to the host, off the screen and drawn again unless told not to; false
// when the host refuses it.
bool Replace(TextRecord& text) {
    const bool redraw = DimGetTextSettings().noRedraw == 0;
    if (redraw) HostEraseEntityDisplay(text.handle, 0);
    const bool replaced = HostReplaceEntity(text.handle, 0, text.bytes) != 0;
    if (redraw) HostRedrawEntity(text.handle, 0);
    return replaced;
}

// The rest of the dimension follows the text: the carrier (without refitting the deviations from
// the fit table when asked), the frame lines and the mask.
int32_t Complete(uint64_t text, int32_t mode, bool fitFrames = true, bool keepDeviations = false) {
    DimTextChangeState& state = DimTextChange();
    state.moveFlag = 0;
    state.previewFlag = 0;
    if (keepDeviations) DimSetRefitOnPlace(0);
    DimRebuildParts(text, mode);
    if (keepDeviations) DimSetRefitOnPlace(1);
    if (fitFrames && state.frameLineCount > 0) DimFitTextBoxLines(text, state.frameLines);
    DimRefreshTextMask(text);
    return 1;
}

// Reads the text and copies the string into the state's buffer, cut on a whole character; false
// for no text or an empty string.
bool TakeString(uint64_t text, const char* string, TextRecord* record) {
    DimTextChangeState& state = DimTextChange();
    state.text[0] = '\0';
    if (!record->Read(text) || string == nullptr || string[0] == '\0') return false;
    const size_t n = DimCutLengthKeepingEscapes(string, sizeof state.text - 1);
    std::memcpy(state.text, string, n);
    state.text[n] = '\0';
    return n > 0;
}

void SetString(TextRecord& text) {
    DimTextChangeState& state = DimTextChange();
    Set<uint16_t>(text.bytes, kCharCount, static_cast<uint16_t>(std::strlen(state.text)));
    SetText(text.bytes, state.text);
}

}  // namespace

int32_t DimChangeTextFromRecord(uint64_t text, const void* attributes) {
    DimTextChangeState& state = DimTextChange();
    state.text[0] = '\0';
    TextRecord record;
    if (!record.Read(text)) return 0;
    const double newHeight = Get<double>(attributes, kBlockHeight);
    if (IsToleranceKind(record.Kind()) && std::fabs(Get<double>(record.bytes, kHeight) - newHeight) > 1e-4) return 1;
    Prepare(record);
    const double present = Get<double>(record.bytes, kWidthFactor);
    // A text without a width factor keeps its tolerance width.
    const double ratio = present != 0 ? Get<double>(attributes, kBlockWidthFactor) / present : 1.0;
    std::memcpy(record.bytes + kTextAttributes, attributes, kTextAttributeBytes);
    if (!Replace(record)) return 0;
    if (IsToleranceKind(record.Kind())) return 1;
    const bool grouped = HostGetOwnerGroup(text) != 0;
    int32_t mode = 0;
    if (state.toleranceWidth > 0) {
        state.toleranceWidth *= ratio;
        if (grouped && state.toleranceWidth > 0) mode = 1;
    }
    return Complete(text, mode, grouped);
}

int32_t DimChangeTextString(uint64_t text, const char* string) {
    TextRecord record;
    if (!TakeString(text, string, &record)) return 0;
    Prepare(record);
    SetString(record);
    if (!Replace(record)) return 0;
    return Complete(text, 1);
}

int32_t DimSetManualText(uint64_t text, const char* string) {
    TextRecord record;
    if (!TakeString(text, string, &record)) return 0;
    Prepare(record);
    SetString(record);
    if (HostSendMessage(kMsgHostSwitch, 6, 0) == 0) {
        int32_t colour = 0;
        DimGetManualCharColor(0, &colour);
        Set<int16_t>(record.bytes, kColour, static_cast<int16_t>(colour + 1));
    }
    if (!Replace(record)) return 0;
    DimValueRecord value{};
    value.element = text;
    if (DimReadValueRecord(&value) == 1) {
        value.manual = 1;
        DimStoreValueRecord(&value);
    }
    return Complete(text, 1, true, true);
}

int32_t DimChangeTextHeight(uint64_t text, double height) {
    TextRecord record;
    if (!record.Read(text) || !(height > 0)) return 0;
    Prepare(record);
    Set<double>(record.bytes, kHeight, height);
    if (!Replace(record)) return 0;
    return Complete(text, 1);
}

int32_t DimMoveText(uint64_t text, GeoPoint target) {
    DimTextChangeState& state = DimTextChange();
    state.moveTarget = target;
    TextRecord record;
    if (!record.Read(text)) return 0;
    Prepare(record);
    state.moveFlag = 1;
    state.previewFlag = 0;
    state.previewCount = 0;
    if (DimRebuildParts(text, 1) != 0) {
        // No usable carrier: the text alone goes to the target.
        if (!record.Read(text)) return 0;
        SetPoint(record.bytes, kOrigin, target);
        if (!Replace(record)) return 0;
        if (state.toleranceWidth > 0) {
            DimToleranceTextSet copy = state.toleranceSet;
            DimPlaceToleranceTexts(text, &copy);
        }
    }
    if (state.frameLineCount > 0) DimFitTextBoxLines(text, state.frameLines);
    DimRefreshTextMask(text);
    return 1;
}

int32_t DimPreviewTextMove(uint64_t text, GeoPoint target) {
    DimTextChangeState& state = DimTextChange();
    state.moveTarget = target;
    TextRecord record;
    if (!record.Read(text)) return 0;
    state.moveFlag = 1;
    state.previewCount = 0;
    state.previewFlag = 1;
    DimRebuildParts(text, 1);
    const int32_t count = std::min(state.previewCount, kDimTextChangePreviewCapacity);
    for (int32_t i = 0; i < count; ++i) {
        const DimPrimitive& p = state.preview[i];
        uint8_t figure[kHostEntityRecordBytes] = {};
        if (p.type == 1 || p.type == 9) {
            Set<uint16_t>(figure, kType, kLine);
            SetPoint(figure, kLineStart, p.start);
            SetPoint(figure, kLineEnd, p.end);
            HostShowTemporaryLine(figure);
        } else {
            Set<uint16_t>(figure, kType, kArc);
            SetPoint(figure, kCentre, p.centre);
            Set<double>(figure, kRadius, p.radius);
            SetPoint(figure, kArcStartCos, p.startDirection);
            SetPoint(figure, kArcEndCos, p.endDirection);
            Set<uint16_t>(figure, kArcDirection, static_cast<uint16_t>(p.arcDirection));
            HostShowTemporaryArc(figure);
        }
    }
    return 1;
}
