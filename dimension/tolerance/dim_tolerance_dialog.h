// The library's side of the maker's tolerance dialog: it hands the dialog the fit-tolerance tables,
// the current tolerance settings and the value to be toleranced, answers the dialog's callback
// (fit-class lookups, the user's result, the input method state) and keeps the result, which the
// dimension commands fetch after the dialog has closed.
#pragma once

#include <windows.h>

#include <cstdint>

// Runs the length dialog (angle 0) or the angle dialog over the parent and answers its result.
// The chosen value, the dialog value and both deviation texts are reset first.
int16_t DimOpenToleranceDialog(HWND parent, int16_t kind, double value, int32_t angle, int32_t last);
// Event 1 a fit-class lookup (2 when it fails, the block's deviation texts then empty), 2 the
// user's result, 3 the dialog value, 4 and 5 the input method state of the window; 0 otherwise.
int DimToleranceDialogCallback(int event, intptr_t data);
int32_t DimGetToleranceDialogChoice();
int32_t DimGetToleranceDialogValue();
// Copies the deviation texts (16 bytes each).
void DimGetToleranceDeviationTexts(char* upper, char* lower);
// Copies the fit class (12 bytes) and the deviation texts (16 bytes each).
void DimGetToleranceDialogTexts(char* fitClass, char* upper, char* lower);
// The next dialog shows this text (at most 255 bytes) instead of the formatted value, once.
void DimSetToleranceValueText(const char* text);
// 1 when the first comma of the text lies right after a single-byte first character.
int32_t DimCommaIsSecondChar(const char* text);
