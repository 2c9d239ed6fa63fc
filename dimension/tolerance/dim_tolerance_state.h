// The module state that the tolerance code shares: the current dimension text, the fit class that
// overrides the attribute set's, the file name of the current fit-tolerance table, the switches of
// refitting and showing tolerance texts, and the tolerance fields of the attribute set.
#pragma once

#include <cstdint>

#include "graventh.h"

void DimSetCurrentText(uint64_t text);
uint64_t DimGetCurrentText();
// True for a bare file name: not empty, without "\", "/", ":" and "..".
bool DimIsBareFileName(const char* name);
// Sets the current table file name (at most 19 characters); a non-empty name is then used as it is.
// The name is joined onto the system data folder, so only a bare file name is taken: any other
// leaves the current name as it was. An empty name makes the next read consult the ini file.
void DimSetFitTableFileName(const char* name);
// The current table file name into 20 bytes of `name`; when none is set yet, the name of table
// n (DIM_FITFILE / DIM_CURRENT_FITFILENO) of section DIM_FITFILE_NAME of "CMDDLGLO.INI", at most
// 15 characters, "TolerDim.dat" by default or when the ini file names anything but a bare file
// name, which is then kept.
const char* DimGetFitTableFileName(char* name);

// Mode 1 makes the class (at most 3 characters are kept) replace the attribute set's fit class;
// any other mode keeps the flag but empties the text.
void DimSetFitClassOverride(const char* fitClass, int32_t mode);
void DimSetRefitOnPlace(int32_t flag);  // 1 at load
int32_t DimGetRefitOnPlace();
void DimSetShowToleranceTexts(int32_t flag);  // 1 at load
int32_t DimGetShowToleranceTexts();

// The tolerance fields of the host's attribute set: flag bits 1 (show upper), 2 (show lower) and
// 14 (plus-minus detection), the fit-class display flag, the fit class (the override while its
// flag is not 0; 4 bytes of `fitClass`) and the precision code.
void DimGetToleranceSettings(int32_t* showUpper, int32_t* showLower, int32_t* classDisplay, char* fitClass,
                             int32_t* precision, int32_t* plusMinus);
// Stores the dialog's result in the host's attribute set: display flag, fit class (cut to 2
// characters) and the three flag bits.
void DimSetToleranceSettings(const GrvResult* result);
