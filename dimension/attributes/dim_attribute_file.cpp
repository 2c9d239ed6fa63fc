// Reads go through GetPrivateProfileStringA into a buffer of the key's documented size and are
// converted with atol (atof for doubles); writes format into a buffer that holds any value and
// then cut the text to the documented width.
#include "dimension/attributes/dim_attribute_file.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dimension/attributes/dim_attributes_state.h"
#include "host/host_command_state.h"
#include "host/host_settings.h"

namespace {

// Keeps dimension settings in the PROPORTION, MULTICONFIG and PREFIXSTRING sections of an ini file
// whose path comes from a host setting. Nearly all getters and setters pass through ReadText and
// WriteText, which look the path up again on each call, so no value is cached here. The path lands
// in one buffer of the module state, shared by the default file and the one for Chinese prefix
// strings. Getters carry their own fallback for a missing key, and a getter and its setter must
// agree on section, key and file.
char (&g_path)[kHostFolderSize] = DimAttributesModule().path;

constexpr const char* kProportion = "PROPORTION";
constexpr const char* kMulti = "MULTICONFIG";

std::string ReadText(const char* section, const char* key, const char* fallback, size_t size) {
    // The size includes the terminating zero, so at most size - 1 characters of a longer value
    // arrive. The string is then shortened to the text actually read.
    std::string value(size, '\0');
    GetPrivateProfileStringA(section, key, fallback, value.data(), static_cast<DWORD>(size), DimAttributeFilePath());
    value.resize(std::strlen(value.c_str()));
    return value;
}

void WriteText(const char* section, const char* key, const char* value, bool chinese = false) {
    WritePrivateProfileStringA(section, key, value, DimAttributeFilePath(chinese));
}

// Five bytes leave room for four characters, sign included: a stored 12345 would read as 1234.
int32_t ReadFlag(const char* key, const char* fallback) { return DimReadAttributeKey(kProportion, key, fallback, 5); }

}  // namespace

// The pointer leads to the shared buffer, so the next call overwrites the text; a caller that
// keeps the path must copy it. The Chinese file is chosen only when the caller asks for it and the
// UI language is 2052.
const char* DimAttributeFilePath(bool chinese) {
    const char* key = chinese && HostGetUiLanguage() == 2052 ? "DIMATTRFILE_CHINESE" : "DIMATTRFILE";
    HostReadSystemSetting("CONFIG", key, g_path, sizeof g_path);
    return g_path;
}

// The fallback serves only a missing key. A key that is present without a number gives 0.
int32_t DimReadAttributeKey(const char* section, const char* key, const char* fallback, size_t size) {
    return static_cast<int32_t>(std::atol(ReadText(section, key, fallback, size).c_str()));
}

void DimWriteAttributeKey(const char* section, const char* key, int32_t value, int width) {
    char text[16];
    // The width pads on the left and then cuts on the right: at width 4 the value 31 is written as
    // two spaces and 31, while at width 1 the value 12 keeps only its first digit. Any 32-bit
    // value with its sign takes at most 11 characters, so the buffer holds it before the cut.
    std::snprintf(text, sizeof text, "%*d", width, static_cast<int>(value));
    text[std::min<size_t>(static_cast<size_t>(width), sizeof text - 1)] = '\0';
    WriteText(section, key, text);
}

int32_t DimGetProportionFlags(int32_t* styleFlag, int32_t* heightFlag, int32_t* textColourFlag, int32_t* lineColourFlag,
                              int32_t* leadColourFlag) {
    *styleFlag = ReadFlag("Stylele_Flg", "1");
    *heightFlag = ReadFlag("CharHeight_Flg", "1");
    *textColourFlag = ReadFlag("CharColor_Flg", "1");
    *lineColourFlag = ReadFlag("LineColor_Flg", "1");
    *leadColourFlag = ReadFlag("LeadColor_Flg", "1");
    // The result repeats the last flag read and is not a success code; the other getters with
    // several outputs do the same.
    return *leadColourFlag;
}

void DimSetProportionFlags(int32_t styleFlag, int32_t heightFlag, int32_t textColourFlag, int32_t lineColourFlag,
                           int32_t leadColourFlag) {
    // The key spellings are the file format and match the getter's. Changing one side alone would
    // make the getter fall back to its default.
    DimWriteAttributeKey(kProportion, "Stylele_Flg", styleFlag, 1);
    DimWriteAttributeKey(kProportion, "CharHeight_Flg", heightFlag, 1);
    DimWriteAttributeKey(kProportion, "CharColor_Flg", textColourFlag, 1);
    DimWriteAttributeKey(kProportion, "LineColor_Flg", lineColourFlag, 1);
    DimWriteAttributeKey(kProportion, "LeadColor_Flg", leadColourFlag, 1);
}

int32_t DimGetNonChamferSignFlag() {
    // Read directly as an integer, so the four-character limit of ReadFlag does not apply; a
    // missing key gives 0.
    return static_cast<int32_t>(GetPrivateProfileIntA(kProportion, "NonChamferSign_Flg", 0, DimAttributeFilePath()));
}

void DimSetNonChamferSignFlag(int32_t flag) { DimWriteAttributeKey(kProportion, "NonChamferSign_Flg", flag, 1); }

int32_t DimGetArcSignFlags(int32_t* diameterFlag, int32_t* radiusFlag, uint16_t* auxArcMode) {
    *diameterFlag = ReadFlag("NonPaiSignMode_Flg", "0");
    *radiusFlag = ReadFlag("NonRSignMode_Flg", "0");
    *auxArcMode = static_cast<uint16_t>(ReadFlag("AuxArcDraw_Flg", "2"));
    return *auxArcMode;
}

void DimSetArcSignFlags(int32_t diameterFlag, int32_t radiusFlag, int32_t auxArcMode) {
    DimWriteAttributeKey(kProportion, "NonPaiSignMode_Flg", diameterFlag, 1);
    DimWriteAttributeKey(kProportion, "NonRSignMode_Flg", radiusFlag, 1);
    // The mode is narrowed to 16 bits, as in the getter, and stored in one character, so 0 to 9
    // come back unchanged.
    DimWriteAttributeKey(kProportion, "AuxArcDraw_Flg", static_cast<uint16_t>(auxArcMode), 1);
}

int32_t DimGetDisplayFormFlags(int32_t* displayForm, int32_t* autoMode) {
    *displayForm = ReadFlag("DisplayFormDlg_Flg", "1");
    *autoMode = ReadFlag("ParVerAutoMode_Flg", "1");
    return *autoMode;
}

void DimSetDisplayFormFlags(int32_t displayForm, int32_t autoMode) {
    DimWriteAttributeKey(kProportion, "DisplayFormDlg_Flg", displayForm, 1);
    DimWriteAttributeKey(kProportion, "ParVerAutoMode_Flg", autoMode, 1);
}

int32_t DimGetDecimalEscapeFlags(int32_t* decimal, int32_t* escape) {
    *decimal = ReadFlag("Decimal_Flg", "0");
    *escape = ReadFlag("Escape_Flg", "1");
    return *escape;
}

void DimSetDecimalEscapeFlags(int32_t decimal, int32_t escape) {
    DimWriteAttributeKey(kProportion, "Decimal_Flg", decimal, 1);
    DimWriteAttributeKey(kProportion, "Escape_Flg", escape, 1);
}

int32_t DimGetBreakCount(int32_t* count) { return *count = ReadFlag("Break_Count", "0"); }
void DimSetBreakCount(int32_t count) { DimWriteAttributeKey(kProportion, "Break_Count", count, 1); }
int32_t DimGetCommaMode(int32_t* mode) { return *mode = ReadFlag("DimComma_Qty", "0"); }
void DimSetCommaMode(int32_t mode) { DimWriteAttributeKey(kProportion, "DimComma_Qty", mode, 1); }

void DimSetUnitCode(int32_t mode, int32_t unit) {
    // Mode 0 writes the length unit and any other mode the angle unit, in two characters: unit 7
    // is stored with a leading space.
    DimWriteAttributeKey(kProportion, mode == 0 ? "DimLengthUnit" : "DimAngleUnit", unit, 2);
}

const char* DimPrefixKey() {
    switch (HostGetUiLanguage()) {
        case 1033:
            return "PREFIX_ENG";
        case 1042:
            return "PREFIX_KOR";
        case 2052:
            return "PREFIX_CHN";
        // Any other UI language shares the Japanese key.
        default:
            return "PREFIX_JPN";
    }
}

// On entry text holds the default, on return the stored string. Its buffer must have room for 1024
// bytes, the size given to the read.
void DimGetPrefixString(char* text) {
    char fallback[256];
    // The default is copied out because text is also the output buffer; at most 255 characters of
    // it are kept.
    std::snprintf(fallback, sizeof fallback, "%s", text);
    const char* key = DimPrefixKey();
    GetPrivateProfileStringA("PREFIXSTRING", key, fallback, text, 1024, DimAttributeFilePath(true));
    // Written back at once, so a key that was missing exists with the default after the first
    // read.
    WriteText("PREFIXSTRING", key, text, true);
}

// Passes true for the file as DimGetPrefixString does; otherwise a Chinese UI would write to one
// file and read from the other.
void DimSetPrefixString(const char* text) { WriteText("PREFIXSTRING", DimPrefixKey(), text, true); }

int32_t DimGetMultiConfig(int32_t* drawForm, int32_t* sortNo, int32_t* maxCount, double* distance, int32_t* arrowNo,
                          int32_t* centreDraw) {
    *drawForm = DimReadAttributeKey(kMulti, "DRAWFORM", "0", 3);
    *sortNo = DimReadAttributeKey(kMulti, "SORTNO", "4031", 6);
    *maxCount = DimReadAttributeKey(kMulti, "DETQTY_MAX", "3", 5);
    *distance = std::atof(ReadText(kMulti, "DRAWDISTANCE", "1.5", 20).c_str());
    *arrowNo = DimReadAttributeKey(kMulti, "ARROW_NO", "1", 5);
    *centreDraw = DimReadAttributeKey(kMulti, "CENTERDRAW", "0", 5);
    return *centreDraw;
}

void DimSetMultiConfig(int32_t drawForm, int32_t sortNo, int32_t maxCount, double distance, int32_t arrowNo,
                       int32_t centreDraw) {
    DimWriteAttributeKey(kMulti, "DRAWFORM", drawForm, 1);
    // Four characters hold a value of the form of the getter's default, 4031.
    DimWriteAttributeKey(kMulti, "SORTNO", sortNo, 4);
    DimWriteAttributeKey(kMulti, "DETQTY_MAX", maxCount, 3);
    char text[400];  // "%7.2f" of any double fits
    // The distance is stored with two decimals and is not cut to a width: 1.5 becomes 1.50 after
    // three spaces, and 1.234 reads back as 1.23.
    std::snprintf(text, sizeof text, "%7.2f", distance);
    WriteText(kMulti, "DRAWDISTANCE", text);
    DimWriteAttributeKey(kMulti, "ARROW_NO", arrowNo, 1);
    DimWriteAttributeKey(kMulti, "CENTERDRAW", centreDraw, 1);
}

int32_t DimGetNoCheckMultiCircle() { return DimReadAttributeKey(kMulti, "NoCheckMutilCircle", "0", 5); }
void DimSetNoCheckMultiCircle(int32_t value) { DimWriteAttributeKey(kMulti, "NoCheckMutilCircle", value, 1); }

void DimGetArcLengthArcMode(int32_t* mode) {
    // Two keys encode three modes. A first flag of 1 means mode 1 whatever the second holds;
    // otherwise the second tells 2 from 0. With both keys missing the mode is 1.
    if (ReadFlag("ArcLendDim_ArcFlg", "1") == 1) {
        *mode = 1;
    } else {
        *mode = ReadFlag("ArcLendDim_ArcPosMode", "0") == 1 ? 2 : 0;
    }
}

void DimSetArcLengthArcMode(int32_t mode) {
    // The inverse of the getter: mode 0 is stored as 0 and 0, mode 2 as 0 and 1, and mode 1 as 1
    // and 0. Any other value is stored like mode 1 and reads back as 1.
    const int32_t flag = mode == 0 || mode == 2 ? 0 : 1;
    DimWriteAttributeKey(kProportion, "ArcLendDim_ArcFlg", flag, 1);
    DimWriteAttributeKey(kProportion, "ArcLendDim_ArcPosMode", mode == 2 ? 1 : 0, 1);
}
