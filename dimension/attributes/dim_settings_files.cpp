// Each operation builds its file's path anew from the host's folder settings; a missing file,
// section or key reads as its default.
#include "dimension/attributes/dim_settings_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dimension/attributes/dim_attributes_state.h"
#include "host/host_drawings.h"
#include "host/host_language.h"
#include "host/host_settings.h"
#include "host/host_style_tables.h"

namespace {

// Reads and writes the dimension library's ini settings through the Windows private profile calls,
// and fetches texts from the host's resource library. Integer keys pass through ReadInt, which has
// DimSystemDataPath join the folders anew, so an edited file shows at the next read. The change
// rules are kept in module state; DimKeptChangeDimSettings hands them out without reading, so
// DimGetChangeDimSettings has to run first for them to reflect the file.
DimChangeDimSettings& g_change = DimAttributesModule().change;

int32_t ReadInt(const char* file, const char* section, const char* key, int32_t fallback) {
    char path[kDimSystemPathSize];
    DimSystemDataPath(file, path, sizeof path);
    return static_cast<int32_t>(GetPrivateProfileIntA(section, key, fallback, path));
}

constexpr const char* kChangeDim = "ChangeDim.ini";
constexpr const char* kDeform = "Deform.ini";
constexpr const char* kCharSet = "DimCharSet.ini";
constexpr const char* kDialogs = "CMDDLGLO.INI";
// Same order as the fields arrays of the load and save functions: left, top, right, bottom. A
// change of order here must be made there too.
constexpr const char* kPositionKeys[4] = {"TOP_POSITION_X", "TOP_POSITION_Y", "BOT_POSITION_X", "BOT_POSITION_Y"};

void RectCorners(const RECT& rect, POINT* topLeft, POINT* bottomRight) {
    topLeft->x = rect.left;
    topLeft->y = rect.top;
    bottomRight->x = rect.right;
    bottomRight->y = rect.bottom;
}

}  // namespace

bool DimSystemDataPath(const char* name, char* path, size_t capacity) {
    path[0] = '\0';
    char home[kDimSystemPathSize] = "";
    char data[kDimSystemPathSize] = "";
    if (!HostReadSystemSetting("SYSTEM", "HOMEDIR", home, sizeof home) ||
        !HostReadSystemSetting("SYSTEM", "SYSDATADIR", data, sizeof data)) {
        return false;
    }
    // snprintf answers the length the full text needs, without its terminator: with a capacity of
    // 272, 271 characters fit and 272 do not. A cut path is emptied, since it could name another
    // file.
    const int length = std::snprintf(path, capacity, "%s\\%s\\%s", home, data, name);
    if (length < 0 || static_cast<size_t>(length) >= capacity) {
        path[0] = '\0';
        return false;
    }
    return true;
}

DimChangeDimSettings& DimKeptChangeDimSettings() { return g_change; }

int32_t DimGetChangeDimSettings() {
    // The fallbacks repeat the initial values of DimChangeDimSettings (1 for drawTimeFlg, 2 for
    // decimalNo, 0 for the rest), so a missing key gives the same rule as no read at all. Keep the
    // two in step.
    g_change.drawTimeFlg = ReadInt(kChangeDim, "ChangeDimFlg", "DrawTimeFlg", 1);
    g_change.decimalFlg = ReadInt(kChangeDim, "ChangeDimFlg", "DecimalFlg", 0);
    g_change.unitFlg = ReadInt(kChangeDim, "ChangeDimFlg", "UnitFlg", 0);
    g_change.commaFlg = ReadInt(kChangeDim, "ChangeDimFlg", "CommaFlg", 0);
    g_change.zeroSupFlg = ReadInt(kChangeDim, "ChangeDimFlg", "ZeroSupFlg", 0);
    g_change.rateFlg = ReadInt(kChangeDim, "ChangeDimFlg", "RateFlg", 0);
    g_change.chgZeroSupFlg = ReadInt(kChangeDim, "ChangeDimFlg", "ChgZeroSupFlg", 0);
    g_change.decimalNo = ReadInt(kChangeDim, "ChangeDimNo", "DecimalNo", 2);
    g_change.dimUnit = ReadInt(kChangeDim, "ChangeDimNo", "DimUnit", 0);
    g_change.commaNo = ReadInt(kChangeDim, "ChangeDimNo", "CommaNo", 0);
    return g_change.chgZeroSupFlg;
}

int32_t DimGetDeleteAuxFlag() { return ReadInt(kChangeDim, "ChangeDimFlg", "DelAuxFlg", 1); }

// A non-zero sy reads its own switch and reports no move, whatever the file's move setting is; sy
// 0 reads both, with move 1 and deform 0 as the defaults.
int32_t DimGetDeformSettings(int32_t sy, int32_t* move) {
    if (sy != 0) {
        *move = 0;
        return ReadInt(kDeform, "MechineMove", "SyDeform", 0);
    }
    *move = ReadInt(kDeform, "SetDeformMove", "Deform", 1);
    return ReadInt(kDeform, "MechineMove", "Deform", 0);
}

void DimGetTextBoxSettings(uint64_t drawing, int16_t* colour, uint8_t* width) {
    const int32_t colourFlag = ReadInt(kCharSet, "SetBoxInfo", "DrawColorFlg", 1);
    const int32_t widthFlag = ReadInt(kCharSet, "SetBoxInfo", "DrawWidthFlg", 0);
    // -1 stands for no colour from the file: the flag is off, the key is missing or it holds -1.
    // The caller's own colour is then the candidate, and storing it back below changes nothing.
    int16_t candidate = -1;
    if (colourFlag != 0) {
        candidate = static_cast<int16_t>(ReadInt(kCharSet, "SetBoxInfo", "DrawColor", -1));
    }
    if (candidate == -1) {
        candidate = *colour;
    }
    uint32_t value = 0;
    uint8_t inUse = 0;
    if (HostGetColorEntry(drawing, static_cast<uint16_t>(candidate), 1, &value, &inUse) && inUse != 0) {
        *colour = candidate;
    }
    if (widthFlag != 0) {
        *width = static_cast<uint8_t>(ReadInt(kCharSet, "SetBoxInfo", "DrawLineWidth", 0));
    }
}

uint32_t DimGetColorValue(uint16_t colour) {
    uint32_t value = 0;
    uint8_t inUse = 0;
    // The in-use flag is not consulted here, unlike in DimGetTextBoxSettings; value starts at 0
    // for a lookup that writes nothing.
    HostGetColorEntry(HostGetCurrentDrawing(), colour, 1, &value, &inUse);
    return value;
}

int32_t DimLoadDialogPosition(HWND window, const char* section, POINT* topLeft, POINT* bottomRight) {
    RECT rect{};
    GetWindowRect(window, &rect);
    char path[kDimSystemPathSize];
    DimSystemDataPath(kDialogs, path, sizeof path);
    LONG* fields[4] = {&rect.left, &rect.top, &rect.right, &rect.bottom};
    for (int i = 0; i < 4; ++i) {
        char fallback[16];
        // The window's present coordinate is the default, so a section with only some of the four
        // keys replaces just those edges.
        std::snprintf(fallback, sizeof fallback, "%-d", static_cast<int>(*fields[i]));
        char value[10];
        GetPrivateProfileStringA(section, kPositionKeys[i], fallback, value, sizeof value, path);
        *fields[i] = static_cast<LONG>(std::atol(value));
    }
    RectCorners(rect, topLeft, bottomRight);
    return rect.bottom;
}

void DimSaveDialogPosition(HWND window, const char* section, POINT* topLeft, POINT* bottomRight) {
    RECT rect{};
    GetWindowRect(window, &rect);
    // Done before the path check, so the caller gets the corners even when nothing can be saved.
    RectCorners(rect, topLeft, bottomRight);
    char path[kDimSystemPathSize];
    if (!DimSystemDataPath(kDialogs, path, sizeof path)) {
        return;
    }
    const LONG fields[4] = {rect.left, rect.top, rect.right, rect.bottom};
    for (int i = 0; i < 4; ++i) {
        char value[16];
        std::snprintf(value, sizeof value, "%-d", static_cast<int>(fields[i]));
        WritePrivateProfileStringA(section, kPositionKeys[i], value, path);
    }
}

HMODULE DimLoadResourceLibrary() {
    constexpr char kName[] = "Oberix.dll";
    char path[MAX_PATH + sizeof kName];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A length of 0 means failure and one of MAX_PATH a cut name; both give null. The buffer is
    // longer than MAX_PATH by the size of kName, so the copy behind the last backslash fits
    // wherever that stands, terminator included.
    char* slash = length > 0 && length < MAX_PATH ? std::strrchr(path, '\\') : nullptr;
    if (!slash) {
        return nullptr;
    }
    std::memcpy(slash + 1, kName, sizeof kName);
    return LoadLibraryA(path);
}

void DimGetResourceString(uint16_t number, char* text, int32_t size) {
    text[0] = 0;
    HMODULE library = DimLoadResourceLibrary();
    if (library == nullptr) {
        return;
    }
    HostLoadLangString(library, number, text, size);
    FreeLibrary(library);
}

void DimGetUnitResourceString(int32_t which, char* text) {
    constexpr int32_t kTextBytes = 256;
    constexpr uint16_t kFirstUnitString = 1001;
    text[0] = 0;
    if (which < 0 || which > 2) {
        return;
    }
    DimGetResourceString(static_cast<uint16_t>(kFirstUnitString + which), text, kTextBytes);
}
