// The module state that the tolerance code shares, in one object with one reset: the current
// dimension text, the fit class that overrides the attribute set's, the file name of the current
// fit-tolerance table, the switches of refitting and showing tolerance texts, the dialog's result,
// the form and texts of the last tolerance layout and the width removed last; beside it the
// tolerance fields of the attribute set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dimension/tolerance/dim_tolerance_texts.h"
#include "graventh.h"

struct DimToleranceModuleState {
    static constexpr size_t kTableNameBytes = 20, kOverrideChars = 3;
    static constexpr size_t kClassChars = 11, kDeviationChars = 15, kValueTextChars = 255;

    // The current text, table and switches (dim_tolerance_state).
    uint64_t currentText = 0;
    char tableFile[kTableNameBytes] = {};
    int32_t overrideFlag = 0;
    char overrideClass[kOverrideChars + 1] = {};
    int32_t refitOnPlace = 1;
    int32_t showTexts = 1;

    // What the tolerance dialog handed back (dim_tolerance_dialog).
    struct Dialog {
        int32_t choice = 0;
        int32_t value = 0;
        char fitClass[kClassChars + 1] = {};
        char upper[kDeviationChars + 1] = {};
        char lower[kDeviationChars + 1] = {};
        int32_t valueTextFlag = 0;
        char valueText[kValueTextChars + 1] = {};
    } dialog;

    // The form the markers of the last layout chose and the texts of the last creation or
    // read-back (dim_tolerance_texts).
    struct Form {
        int32_t symmetric = 0;
        int32_t upperOnly = 0;
        int32_t lowerOnly = 0;
    } form;
    DimToleranceTextSet textSet{};

    // The width of the tolerance texts removed last (dim_tolerance_add).
    double removedWidth = 0;
};

// The one state object of the tolerance code, and its reset to the state at load.
DimToleranceModuleState& DimToleranceModule();
void DimResetToleranceModule();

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
