// The rebuild-mode switch and the current record. Switching on saves the search conditions and the
// size mode and sets the rebuild's search items; switching off gives back only what a switch-on
// saved, so an unmatched switch changes nothing.
#include "dimension/rebuild/dim_rebuild_state.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "dimension/search/dim_search_conditions.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_text.h"
#include "geometry/geo_vector.h"
#include "host/host_command_state.h"
#include "host/host_coordinates.h"
#include "host/host_drawing_blocks.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_search.h"

namespace {

// Keeps one process-wide state object that setters fill and getters read while a dimension is
// rebuilt. A caller switches the mode on, loads the current record's head and text block, and then
// asks for layer, colour, fitted text sizes and direction codes taken from that record. Lengths
// pass through the drawing scale, which is cached here and refreshed from the host by the mode
// switch and the paper conversion. The head must be loaded before lengths are converted, because
// its layer takes part in the conversion. Nothing here locks the state.
DimRebuildModuleState g_module;
DimRebuildModuleState& g_state = g_module;

// The items of condition set 6 that a rebuild searches with, in the order they are written.
void WriteRebuildFilter() {
    constexpr int16_t kSet = 6;
    HostSetConditionItem13(kSet, 0x20);
    HostSetConditionItem12(kSet, 1);
    HostSetConditionItem12b(kSet, 2);
    HostSetConditionItem31(kSet, 0x80);
    HostSetConditionItem3(kSet, 0xA30001D);
    HostSetConditionItem11(kSet, 3);
}

// The angle of a vector in degrees, [0, 360).
double DegreesOf(GeoPoint v) {
    GeoPoint unit;
    GeoNormalize(&unit, v);
    double degrees = GeoRadiansToDegrees(GeoVectorAtan2(unit));
    // Negative angles move up one turn, so -90 becomes 270 and the range test below needs only one
    // interval.
    if (degrees < 0) degrees += 360;
    return degrees;
}

// Open at 90 and closed at 270, so of two opposite vertical directions exactly one counts as left.
bool InLeftHalf(double degrees) { return degrees > 90 && degrees <= 270; }

}  // namespace

DimRebuildModuleState& DimRebuildModule() { return g_module; }
// Assigns into the existing object, so references handed out earlier stay valid, while the old
// text characters are freed. The mode flag returns to 0 as well, so a later switch-off is
// unmatched and restores nothing; switch off first if the host's settings are to come back.
void DimResetRebuildModule() { g_module = DimRebuildModuleState{}; }

void DimSetRebuildMode(int32_t on) {
    // Runs before the early return, so even a repeated switch updates the cached scale.
    DimRefreshRebuildDrawingScale();
    // Only 1 means on; any other value, such as 2 or -1, switches off.
    const bool switchOn = on == 1;
    if (switchOn == (g_state.on != 0)) {
        return;
    }
    g_state.on = switchOn ? 1 : 0;
    if (switchOn) {
        // The save must come before the filter is written, or switching off would bring back the
        // rebuild's own items. The size mode is likewise read before it is overwritten.
        DimSaveSearchConditions();
        WriteRebuildFilter();
        g_state.savedSizeMode = static_cast<uint16_t>(HostGetSizeMode());
        HostSetSizeMode(2);
    } else {
        DimRestoreSearchConditions();
        HostSetSizeMode(g_state.savedSizeMode);
    }
}

int32_t DimIsRebuildMode() { return g_state.on; }
void DimSetSkipGroupRecords(int32_t value) { g_state.skipGroupRecords = value; }
int32_t DimGetSkipGroupRecords() { return g_state.skipGroupRecords; }
void DimSetLineSearchMode(uint16_t mode) { g_state.lineSearchMode = mode; }
uint16_t DimGetLineSearchMode() { return g_state.lineSearchMode; }
void DimSetCentreAnchorFlag(int32_t flag) { g_state.centreAnchor = flag; }
int32_t DimGetCentreAnchorFlag() { return g_state.centreAnchor; }

// Fills the caller's head and makes it current too. With element 0 or a failed read both become
// all zeros, so no attributes of the previous record linger. The returned pointer is to the
// module's copy, which the next record overwrites.
DimAttributeHead* DimSetRecordAttributes(uint64_t element, DimAttributeHead* head) {
    *head = DimAttributeHead{};
    uint8_t record[kHostEntityRecordBytes];
    if (element != 0 && HostReadEntity(element, 0, record) != nullptr) {
        using namespace host_record;
        head->layer = Get<uint16_t>(record, kLayer);
        head->colour = Get<int16_t>(record, kColour);
        head->lineType = record[kLineType];
        head->lineWidth = record[kLineWidth];
    }
    g_state.head = *head;
    return &g_state.head;
}

void DimSetCurrentAttributeHead(const DimAttributeHead& head) { g_state.head = head; }

int32_t DimGetRecordLayer(int32_t* group, int32_t* layer) {
    *group = g_state.head.layer / 16;
    *layer = g_state.head.layer % 16;
    return *layer;
}

void DimGetRecordColour(int16_t* colour) { *colour = g_state.head.colour; }
void DimGetRecordLineType(uint8_t* lineType) { *lineType = g_state.head.lineType; }
void DimGetRecordLineWidth(uint8_t* width) { *width = g_state.head.lineWidth; }

double DimRebuildDrawingScale() { return g_state.drawingScale; }

double DimRefreshRebuildDrawingScale() {
    auto settings = std::make_unique<HostDrawingSettings>();
    // A failed read or a scale that is not positive keeps the last good value.
    if (HostReadDrawingSettings(settings.get()) && settings->scale > 0) {
        g_state.drawingScale = settings->scale;
    }
    return g_state.drawingScale;
}

// Scales first, then lets the host convert the value in place for the current head's layer.
double DimRecordLengthFromPaper(double length) {
    double value = length * DimRefreshRebuildDrawingScale();
    HostLengthFromStored(g_state.head.layer, &value);
    return value;
}

void DimFetchCurrentTextBlock(DimTextBlock* block) { *block = g_state.text; }
const DimTextBlock* DimSetCurrentTextBlock(const DimTextBlock& block) {
    // Copies the characters as well, so the caller's block may go away afterwards. Character
    // pointers taken from the previous current block become invalid.
    g_state.text = block;
    return &g_state.text;
}

// Copies the whole array whatever the name's length, so the destination needs all 36 bytes.
void DimGetRecordFontName(char* name) { std::memcpy(name, g_state.text.fontName, sizeof g_state.text.fontName); }

double DimGetRecordTextFit(int32_t which) {
    const DimTextBlock& text = g_state.text;
    double height = 1.0, widthFactor = 1.0;
    GeoTextFitFactors(text.height, text.boxLength, text.spacing, text.direction, text.characters.Text(),
                      text.fontName[0] == '@' ? 1 : 0, &height, &widthFactor);
    // The block holds the height divided by the drawing scale (a drawing length); the rebuilt text
    // takes paper sizes, which the host multiplies by the scale's denominator once more. The
    // height goes back to paper units here, as the spacing does through DimRecordLengthFromPaper.
    return which == 1 ? height * g_state.drawingScale : widthFactor;
}

double DimGetRecordTextHeight() { return DimGetRecordTextFit(1); }
double DimGetRecordTextSpacing() { return DimRecordLengthFromPaper(g_state.text.spacing); }
int32_t DimIsRecordTextSlanted() { return g_state.text.slant != 0 ? 1 : 0; }

uint16_t DimStoreDirectionCode(GeoPoint p1, GeoPoint p2, const void*, uint8_t, int32_t slot) {
    uint16_t code;
    if (slot == 0) {
        code = InLeftHalf(DegreesOf({p2.x - p1.x, p2.y - p1.y})) ? 1 : 2;
    } else {
        // Both the vector and the codes are swapped against slot 0, so distinct points get the
        // same code in either slot. From (0,0) to (10,0), slot 0 sees 0 degrees and gives 2; slot
        // 1 sees 180 and also gives 2.
        code = InLeftHalf(DegreesOf({p1.x - p2.x, p1.y - p2.y})) ? 2 : 1;
    }
    g_state.direction[slot == 0 ? 0 : 1] = code;
    return code;
}

uint16_t DimGetDirectionCode(int32_t slot) { return g_state.direction[slot == 0 ? 0 : 1]; }

int32_t DimIsLeftward(GeoPoint p1, GeoPoint p2) { return InLeftHalf(DegreesOf({p2.x - p1.x, p2.y - p1.y})) ? 1 : 0; }

void DimSetBreakKindMask(uint16_t mask) { g_state.breakKindMask = mask; }
uint16_t DimGetBreakKindMask() { return g_state.breakKindMask; }
void DimSetSpareSetting(uint16_t value) { g_state.spare = value; }
uint16_t DimGetSpareSetting() { return g_state.spare; }
void DimSetCircleDistance(double distance) { g_state.circleDistance = distance; }
double DimGetCircleDistance() { return g_state.circleDistance; }

int32_t DimTerminatorToNeutral(int32_t hostCode) {
    static constexpr int32_t kNeutral[13] = {9, 9, 7, 1, 2, 3, 4, 5, 5, 6, 8, 10, 11};
    // Several host codes share a neutral one: 0 and 1 both give 9, 7 and 8 both give 5. Codes
    // outside the table also give 9.
    return hostCode >= 0 && hostCode <= 12 ? kNeutral[hostCode] : 9;
}

int32_t DimTerminatorFromNeutral(int32_t neutralCode) {
    static constexpr int32_t kHost[12] = {0, 3, 4, 5, 6, 8, 9, 2, 10, 1, 11, 12};
    // Shared codes come back as one host code, so 0 returns as 1 and 7 as 8. Values outside 1 to
    // 11 pass through unchanged, which leaves entry 0 as mere padding for the index.
    return neutralCode >= 1 && neutralCode <= 11 ? kHost[neutralCode] : neutralCode;
}
