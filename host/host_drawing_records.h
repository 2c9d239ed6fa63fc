// The per-drawing blocks that cross the host boundary whole: the drawing settings, the layer
// table and the layer-settings block. Packed: the group scales do not fall on 8-byte offsets.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t kHostLayerGroups = 67;
constexpr int32_t kHostLayerCount = 1072;  // layer number = group x 16 + layer
// Size of each of the three further per-drawing blocks (2111 to 2116); the double at byte 12 of
// block 2111 is read by the dimension code.
constexpr int32_t kHostDrawingBlockSize = 256;

#pragma pack(push, 1)

// Read with 2085, written with 2086.
struct HostDrawingSettings {
    uint16_t settingsCode;  // 1900 for a drawing the import creates
    char drawingName[256];
    char cad[32];
    char titleName[256];  // title of a new drawing when not empty
    char name546[256];
    char name802[256];
    char text1058[256];
    char text1314[256];
    char text1570[256];
    int32_t created;
    int32_t changed;
    double drawingWidth;   // paper width / scale
    double drawingHeight;  // paper height / scale
    double paperWidth;
    double paperHeight;
    double scale;  // reciprocal of the scale denominator: 0.01 for 1:100
    uint16_t paperSize;
    uint16_t reserved1876;
    uint16_t reserved1878;
    char texts[6][256];
};

// Read with 2093 wparam 0, written with 2094.
struct HostLayerTable {
    uint16_t currentLayer;
    uint16_t shown[kHostLayerGroups];  // word g is group g, bit l is layer l of the group
    uint16_t editable[kHostLayerGroups];
    char names[kHostLayerCount][32];
    double groupScales[kHostLayerGroups];
};

// Read with 2518, written with 2519, through the second request pair.
struct HostLayerSettingsBlock {
    uint16_t currentLayer;
    uint16_t shown[kHostLayerGroups];
    uint16_t editable[kHostLayerGroups];
    char names[kHostLayerCount][257];
    double groupScales[kHostLayerGroups];
};

#pragma pack(pop)

static_assert(sizeof(HostDrawingSettings) == 3416);
static_assert(offsetof(HostDrawingSettings, drawingName) == 2);
static_assert(offsetof(HostDrawingSettings, cad) == 258);
static_assert(offsetof(HostDrawingSettings, titleName) == 290);
static_assert(offsetof(HostDrawingSettings, name546) == 546);
static_assert(offsetof(HostDrawingSettings, text1570) == 1570);
static_assert(offsetof(HostDrawingSettings, created) == 1826);
static_assert(offsetof(HostDrawingSettings, changed) == 1830);
static_assert(offsetof(HostDrawingSettings, drawingWidth) == 1834);
static_assert(offsetof(HostDrawingSettings, paperWidth) == 1850);
static_assert(offsetof(HostDrawingSettings, scale) == 1866);
static_assert(offsetof(HostDrawingSettings, paperSize) == 1874);
static_assert(offsetof(HostDrawingSettings, texts) == 1880);

static_assert(sizeof(HostLayerTable) == 35110);
static_assert(offsetof(HostLayerTable, shown) == 2);
static_assert(offsetof(HostLayerTable, editable) == 136);
static_assert(offsetof(HostLayerTable, names) == 270);
static_assert(offsetof(HostLayerTable, groupScales) == 34574);

static_assert(sizeof(HostLayerSettingsBlock) == 276310);
static_assert(offsetof(HostLayerSettingsBlock, names) == 270);
static_assert(offsetof(HostLayerSettingsBlock, groupScales) == 275774);
