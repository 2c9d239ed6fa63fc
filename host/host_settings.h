// The host's settings and configuration: section/key settings of the system and user stores, the
// system data folder, the dimension attribute blocks, the text style list, the current layer
// group, the folder queries, the step-wise command input and the view-point conversions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win32/wintypes.h"

// Settings. Readers answer 0 and leave the output untouched when the key is missing. Texts are
// copied into `capacity` bytes, cut there and always terminated; a null buffer or a capacity of
// 0 sends nothing.
int32_t HostReadSystemSetting(const char* section, const char* key, char* buffer, size_t capacity);
int32_t HostReadSystemSettingInt(const char* section, const char* key, int32_t* value);
int32_t HostReadSystemSettingDouble(const char* section, const char* key, double* value);
int32_t HostReadUserSetting(const char* section, const char* key, char* buffer, size_t capacity);
int32_t HostReadUserSettingInt(const char* section, const char* key, int32_t* value);
int32_t HostReadUserSettingDouble(const char* section, const char* key, double* value);
int32_t HostWriteSettingInt(const char* section, const char* key, int32_t value);    // "%d"
int32_t HostWriteSettingDouble(const char* section, const char* key, double value);  // "%g"
int32_t HostWriteSetting(const char* section, const char* key, const char* value);

constexpr size_t kHostFolderSize = 260;
// "HOMEDIR" + '\' + "SYSDATADIR" + '\' of section "SYSTEM", built on the first call that finds
// the cache empty and kept. Null, and nothing kept, when the joined folder does not fit in 260
// bytes with its terminator.
const char* HostGetSystemDataFolder();
// Empties the cache so that the next call builds the folder again (for tests that need a fresh
// plug-in state).
void HostForgetSystemDataFolder();

// The dimension attribute blocks.
constexpr size_t kDimStyleBlockSize = 102;
constexpr size_t kDimLengthBlockSize = 228;
constexpr size_t kDimTextRecordSize = 128;
struct HostDimTextBlock {
    uint64_t a;
    uint64_t b;
    uint8_t record[kDimTextRecordSize];
};
static_assert(sizeof(HostDimTextBlock) == 144);
static_assert(offsetof(HostDimTextBlock, b) == 8);
static_assert(offsetof(HostDimTextBlock, record) == 16);
// Byte offsets of the nineteen lengths of the length block, kept in drawing units by the host.
inline constexpr size_t kDimLengthOffsets[19] = {0,   8,   16,  24,  32,  40,  48,  56,  64, 72,
                                                 104, 112, 120, 162, 170, 178, 186, 194, 202};

// Reads the three blocks; the lengths arrive divided by the drawing scale. 0 without a drawing,
// without a positive scale or with a null argument.
int32_t HostGetDimensionAttributes(uint64_t* a, uint64_t* b, uint8_t* record, uint8_t* styleBlock,
                                   uint8_t* lengthBlock);
int32_t HostSetDimensionAttributes(const uint64_t* a, const uint64_t* b, const uint8_t* record,
                                   const uint8_t* styleBlock, const uint8_t* lengthBlock);
// Writes the blocks with the lengths multiplied by `scale`; the caller's blocks stay unchanged.
int32_t HostWriteDimensionAttributes(const uint64_t* a, const uint64_t* b, const uint8_t* record,
                                     const uint8_t* styleBlock, const uint8_t* lengthBlock, double scale);

// An entry of the host's text style list.
#pragma pack(push, 1)
struct HostTextStyleEntry {
    char name[32];
    uint16_t colour;
    double height;
    double widthFactor;
    double spacing;
    char fontName[32];
    uint16_t flags;
};
#pragma pack(pop)
static_assert(sizeof(HostTextStyleEntry) == 92);
static_assert(offsetof(HostTextStyleEntry, colour) == 32);
static_assert(offsetof(HostTextStyleEntry, height) == 34);
static_assert(offsetof(HostTextStyleEntry, widthFactor) == 42);
static_assert(offsetof(HostTextStyleEntry, spacing) == 50);
static_assert(offsetof(HostTextStyleEntry, fontName) == 58);
static_assert(offsetof(HostTextStyleEntry, flags) == 90);

int32_t HostCountTextStyles();
int64_t HostReadTextStyle(int32_t n, HostTextStyleEntry* entry);  // n from 0
int32_t HostSelectTextStyle(uint32_t n);                          // n from 1
int32_t HostGetCurrentTextStyle();                                // 0 when none

// Group and layer counted from 1 (1954: group x 16 + layer, both from 0).
void HostGetCurrentGroupAndLayer(int32_t* group, int32_t* layer);
int64_t HostMessage1942();
int64_t HostMessage1943(int32_t value);

// Folder queries: the host copies a path into `buffer` of `size` bytes. 0 without sending for a
// null buffer or a size of 0.
int64_t HostGetOpenFolder(char* buffer, int32_t size);
int64_t HostGetSaveFolder(char* buffer, int32_t size);
int64_t HostGetFolder1958(char* buffer, int32_t size);
int64_t HostGetFolder1959(char* buffer, int32_t size);
int64_t HostGetFolder1960(char* buffer, int32_t size);
int64_t HostGetFolder1961(char* buffer, int32_t size);
int64_t HostGetFolder1962(char* buffer, int32_t size);
int64_t HostGetFolder1963(char* buffer, int32_t size);
int64_t HostGetFolder1964(char* buffer, int32_t size);
int64_t HostGetFolder1965(char* buffer, int32_t size);
int64_t HostGetFolder1966(char* buffer, int32_t size);
int64_t HostGetFolder1967(char* buffer, int32_t size);
int64_t HostGetFolder1969(char* buffer, int32_t size);
int64_t HostGetFolder1970(char* buffer, int32_t size);

// Step-wise command input.
int32_t HostGetInputStepCount();      // 1695
int32_t HostSetInputStep(int32_t n);  // 0 when n is not 1 to the count
int32_t HostSetLastInputStep();
int32_t HostResetInputStep();

// View points into drawing coordinates (1794 with the active view of 1824); 0 without a view.
int32_t HostViewPointToDrawing(const int32_t point[2], double drawingPoint[2]);
// The active view's client rectangle: top-left into the first two doubles, bottom-right into the
// last two.
int32_t HostGetViewDrawingExtent(double extent[4]);
// The cursor in drawing coordinates: through the host's document area window (2017 wparam 98),
// the child under the cursor and that child's child (the view). 0 when there is no such view.
int32_t HostCursorToDrawing(double drawingPoint[2]);

double HostGetValue1939(int32_t ignored);
double HostGetValue1840();
int64_t HostMessage2020(int64_t value);
int64_t HostMessage1769(int64_t value);
int64_t HostMessage1770(int64_t value);
int64_t HostMessage1975(int64_t value, int32_t n);
int64_t HostMessage1976(int64_t value);
int64_t HostMessage1977();
int64_t HostMessage1978();
int64_t HostMessage1979(int32_t n, int64_t value);
