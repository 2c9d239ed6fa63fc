// The module state of the attribute code, in one object with one reset: the attribute file's
// path, the copy of the host's attribute set with the override and batch mode, the module copy of
// single fields, the "ChangeDim.ini" settings kept in memory and the stopwatch's start.
#pragma once

#include <windows.h>

#include <cstdint>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_settings_files.h"
#include "host/host_settings.h"

struct DimAttributesModuleState {
    // The dimension attribute file's path as last resolved (dim_attribute_file).
    char path[kHostFolderSize] = "";

    // The host's set as last read, the override set and batch mode (dim_attribute_set).
    DimAttributeSet hostCopy{};
    struct Override {
        int32_t active = 0;
        double factor = 1.0;
        DimAttributeSet set{};
    } overrideSet;
    struct Batch {
        int32_t mode = 0;
        uint16_t savedSizeMode = 0;
        bool sizeModeSaved = false;  // a begin saved the host's size mode that the end gives back
        int32_t group = -1;
        int32_t layer = -1;
        int32_t textColour = -1;
        int32_t changeMode = 0;
    } batch;

    // The module copy of single fields, read in mode 1 (dim_attribute_settings).
    struct ModuleCopy {
        int32_t zeroSuppression = 0;
        int32_t precision = 0;
        int32_t terminatorType = 0;
        int32_t textStyle = 0;
        double textHeight = 0;
        int32_t grouping = 0;
        int32_t unit = 0;
        int32_t textColour = 0;
        int32_t lineColour = 0;
        int32_t firstColour = 0;
        int32_t manualColour = 0;  // 1-based
        int32_t angleFlag = 0;
        int32_t angleNumber = 0;
    } copy;

    // The "ChangeDim.ini" settings as kept in memory (dim_settings_files).
    DimChangeDimSettings change{};

    // The tick count at which the stopwatch started (dim_units).
    DWORD stopwatchStart = 0;
};

// The one state object of the attribute code, and its reset to the state at load. The reset gives
// nothing back to the host (a batch mode's saved size mode included).
DimAttributesModuleState& DimAttributesModule();
void DimResetAttributesModule();
