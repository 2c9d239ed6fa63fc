// The maker's tolerance-dialog library: the dialog in which the user chooses a dimension's
// tolerance (fit class, deviations, plus-minus form), for lengths and for angles. The caller hands
// it the fit-tolerance tables, the current settings and a request block, then runs the dialog;
// the dialog asks the caller's callback for fit-class lookups and reports the user's result
// through it (events below).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

// A fit-class lookup (event 1): the table, the class and the nominal size in; the deviations in
// millimetres and as texts out.
#pragma pack(push, 4)
struct GrvFitLookup {
    char path[260];
    char fitClass[12];
    double size;
    double upper;
    double lower;
    char upperText[10];
    char lowerText[10];
};
#pragma pack(pop)
static_assert(sizeof(GrvFitLookup) == 316);
static_assert(offsetof(GrvFitLookup, size) == 272 && offsetof(GrvFitLookup, upperText) == 296);
static_assert(offsetof(GrvFitLookup, lowerText) == 306);

// What the caller hands the dialog.
struct GrvRequest {
    int16_t kind;
    uint8_t unused2[6];
    double value;  // the value to be toleranced
    int32_t last;
    int32_t angle;  // not 0: an angle tolerance
    char valueText[256];
};
static_assert(sizeof(GrvRequest) == 280);
static_assert(offsetof(GrvRequest, last) == 16 && offsetof(GrvRequest, valueText) == 24);

// The user's result (event 2). Kind 0 or 1: the settings are to be kept; 2: this time only.
struct GrvResult {
    int16_t kind;
    uint8_t unused2[2];
    int32_t showUpper;
    int32_t showLower;
    int32_t classDisplay;
    int32_t plusMinus;
    int32_t choice;  // 1: a one-sided tolerance
    char fitClass[10];
    char upperText[15];
    char lowerText[16];
    uint8_t unused65[3];
};
static_assert(sizeof(GrvResult) == 68);
static_assert(offsetof(GrvResult, fitClass) == 24 && offsetof(GrvResult, upperText) == 34);
static_assert(offsetof(GrvResult, lowerText) == 49);

// Events: 1 a fit-class lookup (data: GrvFitLookup*; 0 found, else not), 2 the user's result
// (data: GrvResult*), 3 the table the lookups use changed (data: 1 the second table, 0 the
// first), 4 the dialog opens and 5 it closes (data: the dialog's window, for the input method
// state).
typedef int (*GRV_CALLBACK)(int event, intptr_t data);

void dlgSetCallBackProc(GRV_CALLBACK callback);
// The path of the first fit-tolerance table, the current fit class and the path of the second
// table (user length tolerances, or angle tolerances for the angle dialog).
void dlgSetFitTolerData(const char* table, const char* fitClass, const char* secondTable);
void dlgSetFitTolerFlag(int showUpper, int showLower, int classDisplay, int plusMinus);
// Run the length or the angle tolerance dialog modally over the parent: 1 when the user
// confirmed (after event 2), 0 when cancelled.
int16_t dlgCreateGraventh(HWND parent, const void* request);
int16_t dlgCreateAngleGraventh(HWND parent, const void* request);

// ---- our own: what the library was told, for tests and the substitute host -----------------------
struct GraventhSettings {
    std::string table;
    std::string fitClass;
    std::string secondTable;
    int flags[4] = {};  // show upper, show lower, class display, plus-minus
    GrvRequest request{};
    int angle = 0;  // the angle dialog ran
};
GraventhSettings GraventhLastSettings();

// Controls of the dialog.
constexpr int kGrvValueText = 1201;
constexpr int kGrvFitClass = 1202;
constexpr int kGrvUpper = 1203;
constexpr int kGrvLower = 1204;
constexpr int kGrvShowUpper = 1205;
constexpr int kGrvShowLower = 1206;
constexpr int kGrvClassDisplay = 1207;
constexpr int kGrvPlusMinus = 1208;
constexpr int kGrvSecondTable = 1209;
constexpr int kGrvLookup = 1210;
constexpr int kGrvOneSided = 1211;
constexpr int kGrvThisTimeOnly = 1212;
