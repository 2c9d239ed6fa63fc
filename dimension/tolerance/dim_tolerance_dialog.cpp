// The library's side of the tolerance dialog: the tables, settings and value handed over, the
// callback answered for fit-class lookups and the result, and the result kept for the commands.
// Text fields are read within their widths, as the dialog may leave them unterminated.
#include "dimension/tolerance/dim_tolerance_dialog.h"

#include <cstring>

#include "dimension/text/dim_text_chars.h"
#include "dimension/text/dim_value_format.h"
#include "dimension/tolerance/dim_fit_table.h"
#include "dimension/tolerance/dim_tolerance_state.h"
#include "graventh.h"
#include "host/host_ui_support.h"

namespace {

// Keeps one module-wide dialog state through opening, callback and fetching.
// DimOpenToleranceDialog resets the last answers, hands the tables and flags on and starts the
// length or the angle dialog. While it runs, events reach DimToleranceDialogCallback, which passes
// the user's result to TakeResult to be copied into the state. The getters read that state
// afterwards, so they must be called before the next opening resets the choice, the value and the
// deviation texts. A value text set beforehand serves one opening.
constexpr size_t kClassChars = DimToleranceModuleState::kClassChars;
constexpr size_t kDeviationChars = DimToleranceModuleState::kDeviationChars;
constexpr size_t kValueTextChars = DimToleranceModuleState::kValueTextChars;

DimToleranceModuleState::Dialog& g_dialog = DimToleranceModule().dialog;

// A text field of the dialog, which may fill its field without a terminator, cut to `limit`.
void CopyField(char* out, const char* field, size_t fieldBytes, size_t limit) {
    // The buffer starts zeroed and at most 63 of its 64 bytes are filled, so the text ends within
    // it even when the field has no terminator.
    char bounded[64] = {};
    std::memcpy(bounded, field, fieldBytes < sizeof bounded ? fieldBytes : sizeof bounded - 1);
    DimCopyCut(out, bounded, limit);
}

int32_t TakeResult(const GrvResult* result) {
    char fitClass[kClassChars + 1] = {};
    // With other kinds the settings stay as they are and the fit class is stored empty; the
    // deviation texts are taken in either case.
    if (result->kind == 0 || result->kind == 1) {
        DimSetToleranceSettings(result);
        if (result->classDisplay != 0) CopyField(fitClass, result->fitClass, sizeof result->fitClass, kClassChars);
    }
    std::memcpy(g_dialog.fitClass, fitClass, sizeof fitClass);
    CopyField(g_dialog.upper, result->upperText, sizeof result->upperText, kDeviationChars);
    CopyField(g_dialog.lower, result->lowerText, sizeof result->lowerText, kDeviationChars);
    // With plus-minus set, the choice stays at the 0 that DimOpenToleranceDialog gave it.
    if (result->plusMinus == 0) g_dialog.choice = result->choice;
    return 0;
}

}  // namespace

int16_t DimOpenToleranceDialog(HWND parent, int16_t kind, double value, int32_t angle, int32_t last) {
    g_dialog.choice = 0;
    g_dialog.value = 0;
    int32_t showUpper = 0, showLower = 0, classDisplay = 0, precision = 0, plusMinus = 0;
    char fitClass[8] = {};
    DimGetToleranceSettings(&showUpper, &showLower, &classDisplay, fitClass, &precision, &plusMinus);
    char table[kDimFitPathSize], second[kDimFitPathSize];
    DimGetFitTablePath(kDimFitTableCurrent, table);
    DimGetFitTablePath(angle != 0 ? kDimFitTableAngle : kDimFitTableUser, second);
    // Callback, tables and flags go through calls of their own, ahead of the create call that
    // needs them in place.
    dlgSetCallBackProc(&DimToleranceDialogCallback);
    dlgSetFitTolerData(table, fitClass, second);
    dlgSetFitTolerFlag(showUpper, showLower, classDisplay, plusMinus);

    GrvRequest request{};
    request.kind = kind;
    request.value = value;
    request.last = last;
    request.angle = angle;
    if (g_dialog.valueTextFlag == 1) {
        std::memcpy(request.valueText, g_dialog.valueText, sizeof g_dialog.valueText);
    } else {
        DimFormatValue(value, request.valueText, 1, -10, -1);
    }
    // The flag drops once the text is used, so the following dialog formats its value again unless
    // a new text is set.
    g_dialog.valueTextFlag = 0;
    g_dialog.upper[0] = '\0';
    g_dialog.lower[0] = '\0';
    return angle == 0 ? dlgCreateGraventh(parent, &request) : dlgCreateAngleGraventh(parent, &request);
}

int DimToleranceDialogCallback(int event, intptr_t data) {
    switch (event) {
        case 1: {
            auto* block = reinterpret_cast<DimFitLookupBlock*>(data);
            block->upperText[0] = '\0';
            block->lowerText[0] = '\0';
            // The lookup answers 0 on success; any other answer becomes 2 for the dialog.
            return DimLookupFitClass(block) != 0 ? 2 : 0;
        }
        case 2:
            return TakeResult(reinterpret_cast<const GrvResult*>(data));
        case 3:
            g_dialog.value = static_cast<int32_t>(data);
            return 0;
        case 4:
            HostApplyImeState(reinterpret_cast<HWND>(data));
            return 0;
        case 5:
            HostSaveImeState(reinterpret_cast<HWND>(data));
            return 0;
        default:
            return 0;
    }
}

int32_t DimGetToleranceDialogChoice() { return g_dialog.choice; }
int32_t DimGetToleranceDialogValue() { return g_dialog.value; }

void DimGetToleranceDeviationTexts(char* upper, char* lower) {
    std::memcpy(upper, g_dialog.upper, sizeof g_dialog.upper);
    std::memcpy(lower, g_dialog.lower, sizeof g_dialog.lower);
}

void DimGetToleranceDialogTexts(char* fitClass, char* upper, char* lower) {
    std::memcpy(fitClass, g_dialog.fitClass, sizeof g_dialog.fitClass);
    DimGetToleranceDeviationTexts(upper, lower);
}

void DimSetToleranceValueText(const char* text) {
    DimCopyCut(g_dialog.valueText, text, kValueTextChars);
    g_dialog.valueTextFlag = 1;
}

int32_t DimCommaIsSecondChar(const char* text) {
    if (text == nullptr) return 0;
    for (const char* p = text; *p != '\0'; p += DimCharBytes(p)) {
        // The first comma decides. Stepping by whole characters keeps a trailing byte of a
        // multibyte character from being taken for a comma. "1,5" gives 1, while "12,5" and ",5"
        // give 0.
        if (*p == ',') return p - text == 1 ? 1 : 0;
    }
    return 0;
}
