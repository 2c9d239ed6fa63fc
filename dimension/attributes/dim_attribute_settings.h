// Accessors of single settings: fields of the host's current attribute set, the host's text
// styles, and a module copy of some of them that callers fill and read instead of the host's
// (mode 1). Mode 0 is the host's set and the attribute file, mode 2 (where offered) the angle
// unit instead of the length unit; other modes do nothing.
#pragma once

#include <cstdint>

void DimGetAttributeSettings(int32_t mode, int32_t* zeroSuppression, int32_t* precision, int32_t* terminatorType,
                             int32_t* textStyle, double* textHeight, int32_t* styleCount, int32_t* grouping,
                             int32_t* unit);
void DimSetAttributeSettings(int32_t mode, int32_t zeroSuppression, int32_t precision, int32_t terminatorType,
                             int32_t textStyle, double textHeight, int32_t grouping, int32_t unit);

int32_t DimGetManualCharColor(int32_t mode, int32_t* colour);  // 0-based
void DimSetManualCharColor(int32_t mode, int32_t colour);
void DimGetAngleUnitSettings(int32_t mode, int32_t* flag, int32_t* number);
void DimSetAngleUnitSettings(int32_t mode, int32_t flag, int32_t number);

// Colours 0-based: the dimension text colour, the dimension-line colour and the first colour.
void DimGetAttributeColors(int32_t mode, int32_t* textColour, int32_t* lineColour, int32_t* firstColour);
void DimSetAttributeColors(int32_t mode, int32_t textColour, int32_t lineColour, int32_t firstColour);

// The name of entry `style` of the host's text style list (32 bytes); empty when there is none.
void DimGetTextStyleName(int32_t style, char* name);
int32_t DimTextStyleSettings(int32_t mode, int32_t style, int32_t* value, double* height, int32_t* flag2,
                             int32_t* flag1);
void DimSetFixedLayer(int32_t groupFixed, int32_t layerFixed, int32_t group, int32_t layer);
void DimGetFixedLayer(int32_t* groupFixed, int32_t* layerFixed, int32_t* group, int32_t* layer);
void DimGetSavedTextHeight(double* height);
// Selector 1 to 3: text gap, extension-line gap, overshoot; 4: the terminator type; else -1.
void DimGetSettingsLength(int32_t selector, double* value);
// "mm", "cm", "m", "km", "Inch", "feet", "yard", "mile"; other codes leave the buffer as it is.
void DimGetUnitName(int32_t unit, char* name);
