// Every accessor of the attribute set reads it from the host first; a setter changes its fields
// and writes the whole set back, and changes nothing when the host gives no set.
#include "dimension/attributes/dim_attribute_settings.h"

#include <cstring>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_attributes_state.h"

namespace {

// Moves single dimension settings between callers and three stores: the host's attribute set, the
// attribute file and this module copy, with the mode argument choosing among them. Changes to the
// host's set are read-modify-write over the whole set, so fields a setter does not name survive.
// Colours are stored 1-based and the colour accessors shift them by one, whereas
// DimTextStyleSettings passes colour values through unshifted.
DimAttributesModuleState::ModuleCopy& g_copy = DimAttributesModule().copy;

using namespace dim_set;

// The host's set in `set`; false when the host gave none (the set then holds the last one read).
bool ReadSet(DimAttributeSet* set) {
    int32_t read = 0;
    *set = DimReadHostAttributes(&read);
    // Getters here ignore this result and work with the last set read; setters must test it, or
    // they would write an old set back to the host.
    return read != 0;
}

}  // namespace

void DimGetAttributeSettings(int32_t mode, int32_t* zeroSuppression, int32_t* precision, int32_t* terminatorType,
                             int32_t* textStyle, double* textHeight, int32_t* styleCount, int32_t* grouping,
                             int32_t* unit) {
    // The copy holds no style count, so in this mode the caller's styleCount variable keeps its
    // value.
    if (mode == 1) {
        *zeroSuppression = g_copy.zeroSuppression;
        *precision = g_copy.precision;
        *terminatorType = g_copy.terminatorType;
        *textStyle = g_copy.textStyle;
        *textHeight = g_copy.textHeight;
        *grouping = g_copy.grouping;
        *unit = g_copy.unit;
        return;
    }
    if (mode != 0 && mode != 2) {
        return;
    }
    // Modes 0 and 2 differ only in the file key that supplies the unit.
    DimAttributeSet set;
    ReadSet(&set);
    *zeroSuppression = Get<uint16_t>(set.block102, kZeroSuppression);
    *precision = set.block102[kPrecision];
    *terminatorType = set.block228[kTerminatorType];
    *textStyle = Get<uint16_t>(Bytes144(set), kTextStyle);
    *textHeight = Get<double>(Bytes144(set), kTextHeight);
    *styleCount = HostCountTextStyles();
    *grouping = DimReadAttributeKey("PROPORTION", "DimComma_Qty", "0", 5);
    *unit = DimReadAttributeKey("PROPORTION", mode == 0 ? "DimLengthUnit" : "DimAngleUnit", "0", 5);
}

void DimSetAttributeSettings(int32_t mode, int32_t zeroSuppression, int32_t precision, int32_t terminatorType,
                             int32_t textStyle, double textHeight, int32_t grouping, int32_t unit) {
    if (mode == 1) {
        g_copy.zeroSuppression = zeroSuppression;
        g_copy.precision = precision;
        g_copy.terminatorType = terminatorType;
        g_copy.textStyle = textStyle;
        g_copy.textHeight = textHeight;
        g_copy.grouping = grouping;
        g_copy.unit = unit;
        return;
    }
    if (mode != 0 && mode != 2) {
        return;
    }
    DimAttributeSet set;
    if (ReadSet(&set)) {
        // Values are narrowed to the width of their field: 16 bits here, 8 bits for precision and
        // terminator type, so a precision of 256 would be stored as 0.
        Set<uint16_t>(set.block102, kZeroSuppression, static_cast<uint16_t>(zeroSuppression));
        set.block102[kPrecision] = static_cast<uint8_t>(precision);
        set.block228[kTerminatorType] = static_cast<uint8_t>(terminatorType);
        Set<uint16_t>(Bytes144(set), kTextStyle, static_cast<uint16_t>(textStyle));
        Set<double>(Bytes144(set), kTextHeight, textHeight);
        DimWriteHostAttributes(set);
    }
    // The comma mode and the unit live in the attribute file, so they are written even when the
    // host gave no set.
    DimSetCommaMode(grouping);
    DimSetUnitCode(mode == 0 ? 0 : 1, unit);
}

int32_t DimGetManualCharColor(int32_t mode, int32_t* colour) {
    if (mode == 0) {
        // The file holds the colour 1-based; a missing key falls back to 1, which is returned as
        // colour 0.
        return *colour = DimReadAttributeKey("MANUALCOLOR", "ManualCharColor", "1", 5) - 1;
    }
    if (mode == 1) {
        return *colour = g_copy.manualColour - 1;
    }
    // Other modes return the mode itself and leave the colour variable untouched.
    return mode;
}

void DimSetManualCharColor(int32_t mode, int32_t colour) {
    if (mode == 0) {
        // The stored number is cut to two characters, so 98, written as 99, is the largest colour
        // that reads back unchanged.
        DimWriteAttributeKey("MANUALCOLOR", "ManualCharColor", colour + 1, 2);
    } else if (mode == 1) {
        g_copy.manualColour = colour + 1;
    }
}

void DimGetAngleUnitSettings(int32_t mode, int32_t* flag, int32_t* number) {
    // Missing keys give flag 0 and number 2, whereas the module copy starts with 0 for both.
    if (mode == 0) {
        *flag = DimReadAttributeKey("ANGLE_UINT", "Is_Angle_Uint", "0", 5);
        *number = DimReadAttributeKey("ANGLE_UINT", "Is_Angle_UintNo", "2", 5);
    } else if (mode == 1) {
        *flag = g_copy.angleFlag;
        *number = g_copy.angleNumber;
    }
}

void DimSetAngleUnitSettings(int32_t mode, int32_t flag, int32_t number) {
    if (mode == 0) {
        DimWriteAttributeKey("ANGLE_UINT", "Is_Angle_Uint", flag, 2);
        DimWriteAttributeKey("ANGLE_UINT", "Is_Angle_UintNo", number, 2);
    } else if (mode == 1) {
        g_copy.angleFlag = flag;
        g_copy.angleNumber = number;
    }
}

void DimGetAttributeColors(int32_t mode, int32_t* textColour, int32_t* lineColour, int32_t* firstColour) {
    if (mode == 0) {
        DimAttributeSet set;
        // The fields are signed 16-bit values, so a stored 0 is reported as -1.
        ReadSet(&set);
        *textColour = Get<int16_t>(Bytes144(set), kTextColour) - 1;
        *lineColour = Get<int16_t>(Bytes144(set), kLineColour) - 1;
        *firstColour = Get<int16_t>(Bytes144(set), kFirstColour) - 1;
    } else if (mode == 1) {
        *textColour = g_copy.textColour - 1;
        *lineColour = g_copy.lineColour - 1;
        *firstColour = g_copy.firstColour - 1;
    }
}

void DimSetAttributeColors(int32_t mode, int32_t textColour, int32_t lineColour, int32_t firstColour) {
    if (mode == 0) {
        DimAttributeSet set;
        if (ReadSet(&set)) {
            // Undoes the shift of the getter: colour 4 is stored as 5.
            Set<int16_t>(Bytes144(set), kTextColour, static_cast<int16_t>(textColour + 1));
            Set<int16_t>(Bytes144(set), kLineColour, static_cast<int16_t>(lineColour + 1));
            Set<int16_t>(Bytes144(set), kFirstColour, static_cast<int16_t>(firstColour + 1));
            DimWriteHostAttributes(set);
        }
    } else if (mode == 1) {
        g_copy.textColour = textColour + 1;
        g_copy.lineColour = lineColour + 1;
        g_copy.firstColour = firstColour + 1;
    }
}

void DimGetTextStyleName(int32_t style, char* name) {
    // Starts zeroed so that the name is empty when the list has no such style.
    HostTextStyleEntry entry{};
    HostReadTextStyle(style, &entry);
    std::memcpy(name, entry.name, sizeof entry.name);
    // The last byte is forced to zero, so a name that fills the whole field loses its final
    // character. The caller's buffer must hold the full field.
    name[sizeof entry.name - 1] = '\0';
}

// Does three jobs by mode. Mode 2 reports the text settings of the host's set, mode 0 those of the
// style entry, and any other mode applies the style to the host's set. In that last case flag2 and
// flag1 are inputs, while value and height are not used.
int32_t DimTextStyleSettings(int32_t mode, int32_t style, int32_t* value, double* height, int32_t* flag2,
                             int32_t* flag1) {
    DimAttributeSet set;
    if (mode == 2) {
        ReadSet(&set);
        *value = Get<int16_t>(Bytes144(set), kTextColour);
        *height = Get<double>(Bytes144(set), kTextHeight);
        // Bit 2 feeds flag2 and bit 1 feeds flag1: a word of 4 gives 1 and 0, a word of 6 gives 1
        // and 1.
        const uint16_t flags = Get<uint16_t>(Bytes144(set), kTextFlags);
        *flag2 = (flags >> 2) & 1;
        *flag1 = (flags >> 1) & 1;
        return 1;
    }
    HostTextStyleEntry entry{};
    // An unknown style ends the call before any output or the host's set is touched.
    if (!HostReadTextStyle(style, &entry)) {
        return 0;
    }
    if (mode == 0) {
        *value = entry.colour;
        *height = entry.height;
        *flag2 = (entry.flags >> 2) & 1;
        *flag1 = (entry.flags >> 1) & 1;
        return 1;
    }
    // Font, style number, width factor and spacing are taken from the entry; the set's own text
    // colour and height stay. The result 1 says that the style was found, not that the set was
    // written.
    if (ReadSet(&set)) {
        uint8_t* block = Bytes144(set);
        std::memcpy(block + kTextFont, entry.fontName, kTextFontBytes);
        Set<uint16_t>(block, kTextStyle, static_cast<uint16_t>(style));
        Set<double>(block, kTextWidthFactor, entry.widthFactor);
        Set<double>(block, kTextSpacing, entry.spacing);
        // Clears bits 1 and 2 and keeps the rest before the new flags go in: 15 becomes 9, and
        // with flag2 = 1 and flag1 = 0 it ends as 13.
        uint16_t flags = Get<uint16_t>(block, kTextFlags) & ~uint16_t{6};
        flags |= static_cast<uint16_t>(((*flag2 & 1) << 2) | ((*flag1 & 1) << 1));
        Set<uint16_t>(block, kTextFlags, flags);
        DimWriteHostAttributes(set);
    }
    return 1;
}

void DimSetFixedLayer(int32_t groupFixed, int32_t layerFixed, int32_t group, int32_t layer) {
    DimAttributeSet set;
    if (!ReadSet(&set)) {
        return;
    }
    // Both flags are cleared first, so an argument of 0 releases a layer or group fixed earlier.
    uint16_t flags = Get<uint16_t>(set.block228, kFlagWord) & ~(kFlagFixedLayer | kFlagFixedGroup);
    if (layerFixed & 1) flags |= kFlagFixedLayer;
    if (groupFixed & 1) flags |= kFlagFixedGroup;
    Set<uint16_t>(set.block228, kFlagWord, flags);
    const bool byGroup = (groupFixed & 1) != 0, byLayer = (layerFixed & 1) != 0;
    // With neither part fixed, the layer code stored before stays in the block.
    if (byGroup || byLayer) {
        // A part that is not fixed counts as 0. Group 3 and layer 5 give 53 with both fixed, 48
        // with the group alone and 5 with the layer alone. The layer must be 0 to 15, or it runs
        // into the group bits.
        const int32_t code = (byGroup ? group * 16 : 0) + (byLayer ? layer : 0);
        Set<uint16_t>(set.block228, kFixedLayer, static_cast<uint16_t>(code));
    }
    DimWriteHostAttributes(set);
}

void DimGetFixedLayer(int32_t* groupFixed, int32_t* layerFixed, int32_t* group, int32_t* layer) {
    DimAttributeSet set;
    ReadSet(&set);
    const uint16_t flags = Get<uint16_t>(set.block228, kFlagWord);
    // The code is split whatever the flags say, so callers check groupFixed and layerFixed before
    // using the numbers.
    const uint16_t code = Get<uint16_t>(set.block228, kFixedLayer);
    *groupFixed = (flags & kFlagFixedGroup) ? 1 : 0;
    *layerFixed = (flags & kFlagFixedLayer) ? 1 : 0;
    *group = code / 16;
    *layer = code & 15;
}

// Reads the module copy alone: the height last stored by DimSetAttributeSettings in mode 1, or 0
// at load.
void DimGetSavedTextHeight(double* height) { *height = g_copy.textHeight; }

void DimGetSettingsLength(int32_t selector, double* value) {
    if (selector < 1 || selector > 4) {
        *value = -1;
        return;
    }
    DimAttributeSet set;
    ReadSet(&set);
    // Selectors 1 to 3 index this table from 0, so selector 2 reads the extension gap. Selector 4
    // bypasses it, because the terminator type is a single byte, widened to double.
    constexpr size_t kLengths[3] = {kTextGap, kExtensionGap, kExtensionOvershoot};
    *value = selector == 4 ? set.block228[kTerminatorType] : Get<double>(set.block228, kLengths[selector - 1]);
}

void DimGetUnitName(int32_t unit, char* name) {
    static constexpr const char* kNames[8] = {"mm", "cm", "m", "km", "Inch", "feet", "yard", "mile"};
    if (unit >= 0 && unit < 8) {
        // The longest names have four letters, so the caller's buffer needs at least 5 bytes.
        std::strcpy(name, kNames[unit]);
    }
}
