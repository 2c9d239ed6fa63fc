// The small ini files of the dimension library in the host's system data folder: the rules of
// the dimension change operations ("ChangeDim.ini"), the deform switches ("Deform.ini"), the
// colour and width of frame lines around dimension texts ("DimCharSet.ini") and the saved
// dialog positions ("CMDDLGLO.INI"); beside them the colour value of a colour number and the unit
// names of the host's resource library.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// Builds HOMEDIR + '\' + SYSDATADIR + '\' + name of section "SYSTEM" into `path`. False, with an
// empty path, when a folder setting is missing or the joined path does not fit.
bool DimSystemDataPath(const char* name, char* path, size_t capacity);
inline constexpr size_t kDimSystemPathSize = 272;

// The change rules as the last DimGetChangeDimSettings read them.
struct DimChangeDimSettings {
    int32_t drawTimeFlg = 1;
    int32_t decimalFlg = 0;
    int32_t unitFlg = 0;
    int32_t commaFlg = 0;
    int32_t zeroSupFlg = 0;
    int32_t rateFlg = 0;
    int32_t chgZeroSupFlg = 0;
    int32_t decimalNo = 2;
    int32_t dimUnit = 0;
    int32_t commaNo = 0;
};
DimChangeDimSettings& DimKeptChangeDimSettings();

int32_t DimGetChangeDimSettings();  // reads the rules; answers ChgZeroSupFlg
int32_t DimGetDeleteAuxFlag();
int32_t DimGetDeformSettings(int32_t sy, int32_t* move);
// Colour and line width of frame lines around a dimension text; the caller's colour stays unless
// the file names one that the drawing's colour table has in use.
void DimGetTextBoxSettings(uint64_t drawing, int16_t* colour, uint8_t* width);
// The colour value of a colour number in the current drawing; 0 when the drawing has none.
uint32_t DimGetColorValue(uint16_t colour);

// Window rectangle corners of a dialog, from section `section` of "CMDDLGLO.INI" with the
// window's own rectangle as defaults; answers the bottom. The window is not moved.
int32_t DimLoadDialogPosition(HWND window, const char* section, POINT* topLeft, POINT* bottomRight);
void DimSaveDialogPosition(HWND window, const char* section, POINT* topLeft, POINT* bottomRight);

// The host's resource library "Oberix.dll", loaded from the folder of the host program itself,
// never searched for by a bare name; null when it is not there. FreeLibrary gives it back.
HMODULE DimLoadResourceLibrary();

// The name of unit `which` (0 to 2: strings 1001 to 1003 of the host's resource library
// "Oberix.dll") in the host's language, at most 255 bytes, into 256 bytes of `text`. Any other
// unit, or a name the library does not give, leaves an empty text.
void DimGetUnitResourceString(int32_t which, char* text);
// String `number` of the resource library in the host's language, at most size - 1 bytes; empty
// when the library or the string is missing.
void DimGetResourceString(uint16_t number, char* text, int32_t size);
