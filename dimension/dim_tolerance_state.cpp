/*
 * Holds the current dimension text and the fit table's file name for the whole module; the name is
 * looked up in the settings file at the first request and kept from then on.
 */
#include "dimension/dim_tolerance_state.h"

#include <windows.h>

#include <cstdio>

#include "dimension/dim_settings_files.h"
#include "dimension/dim_text_chars.h"

namespace {

constexpr size_t kNameBytes = 20;

struct ToleranceState {
    uint64_t currentText = 0;
    char tableFile[kNameBytes] = {};
};
ToleranceState g_state;

}  // namespace

void DimSetCurrentText(uint64_t text) { g_state.currentText = text; }
uint64_t DimGetCurrentText() { return g_state.currentText; }

void DimSetFitTableFileName(const char* name) { DimCopyCut(g_state.tableFile, name, kNameBytes - 1); }

const char* DimGetFitTableFileName(char* name) {
    if (g_state.tableFile[0] == 0) {
        char path[kDimSystemPathSize];
        DimSystemDataPath("CMDDLGLO.INI", path, sizeof path);
        const UINT number = GetPrivateProfileIntA("DIM_FITFILE", "DIM_CURRENT_FITFILENO", 0, path);
        // The number read becomes the key of the second lookup: 3 asks for the entry "3".
        char key[16];
        std::snprintf(key, sizeof key, "%u", number);
        char read[16] = {};
        GetPrivateProfileStringA("DIM_FITFILE_NAME", key, "TolerDim.dat", read, sizeof read, path);
        DimSetFitTableFileName(read);
    }
    // One byte of the 20 is left for the terminator.
    DimCopyCut(name, g_state.tableFile, kNameBytes - 1);
    return name;
}
