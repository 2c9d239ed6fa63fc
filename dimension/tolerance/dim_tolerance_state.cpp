// The module state of the tolerance code: the current dimension text, the current fit-tolerance
// table's file name (only ever a bare name, since it is joined onto the system data folder), the
// fit-class override and the tolerance switches, and the tolerance fields of the attribute set.
#include "dimension/tolerance/dim_tolerance_state.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_settings_files.h"
#include "dimension/text/dim_text_chars.h"

namespace {

// Setters and getters work on one state object, and the last two functions read and write the
// tolerance fields of the host's attribute set. The table file name is resolved late: while it is
// empty, the next read looks it up in the ini file and keeps the answer. The fit class has two
// sources, because an override held here hides the attribute set's class on reading, while storing
// settings changes the attribute set alone.
constexpr size_t kNameBytes = DimToleranceModuleState::kTableNameBytes;
constexpr const char* kDefaultTable = "TolerDim.dat";
constexpr size_t kOverrideChars = DimToleranceModuleState::kOverrideChars;
constexpr size_t kSetClassChars = 2;
constexpr uint16_t kShowUpper = 1u << 1, kShowLower = 1u << 2, kPlusMinus = 1u << 14;

DimToleranceModuleState g_module;
DimToleranceModuleState& g_state = g_module;

uint16_t FlagWord(const DimAttributeSet& set) { return dim_set::Get<uint16_t>(set.block228, dim_set::kFlagWord); }

uint16_t WithBit(uint16_t word, uint16_t bit, bool on) { return on ? word | bit : word & ~bit; }

}  // namespace

DimToleranceModuleState& DimToleranceModule() { return g_module; }
// Assigns into the existing object, so references to its members held elsewhere, such as the form
// and the text set in the tolerance text code, stay valid after a reset.
void DimResetToleranceModule() { g_module = DimToleranceModuleState{}; }

void DimSetCurrentText(uint64_t text) { g_state.currentText = text; }
uint64_t DimGetCurrentText() { return g_state.currentText; }

bool DimIsBareFileName(const char* name) {
    return name != nullptr && name[0] != '\0' && std::strpbrk(name, "\\/:") == nullptr &&
           std::strstr(name, "..") == nullptr;
}

void DimSetFitTableFileName(const char* name) {
    // An empty name fails the bare-name test, so it is let through separately; it clears the
    // stored name and so triggers a new ini lookup.
    if (name != nullptr && (name[0] == '\0' || DimIsBareFileName(name))) {
        DimCopyCut(g_state.tableFile, name, kNameBytes - 1);
    }
}

const char* DimGetFitTableFileName(char* name) {
    if (g_state.tableFile[0] == 0) {
        char path[kDimSystemPathSize];
        DimSystemDataPath("CMDDLGLO.INI", path, sizeof path);
        const UINT number = GetPrivateProfileIntA("DIM_FITFILE", "DIM_CURRENT_FITFILENO", 0, path);
        char key[16];
        std::snprintf(key, sizeof key, "%u", number);
        char read[16] = {};
        GetPrivateProfileStringA("DIM_FITFILE_NAME", key, kDefaultTable, read, sizeof read, path);
        // An ini entry that is empty or holds a folder falls back to the default, so the setter
        // accepts the name and later calls skip the ini file.
        DimSetFitTableFileName(DimIsBareFileName(read) ? read : kDefaultTable);
    }
    DimCopyCut(name, g_state.tableFile, kNameBytes - 1);
    return name;
}

void DimSetFitClassOverride(const char* fitClass, int32_t mode) {
    g_state.overrideFlag = mode;
    // With mode 2, for example, the flag is not 0 and the text is empty, so the settings report an
    // empty class; mode 0 brings back the attribute set's own class.
    DimCopyCut(g_state.overrideClass, mode == 1 ? fitClass : "", kOverrideChars);
}

void DimSetRefitOnPlace(int32_t flag) { g_state.refitOnPlace = flag; }
int32_t DimGetRefitOnPlace() { return g_state.refitOnPlace; }
void DimSetShowToleranceTexts(int32_t flag) { g_state.showTexts = flag; }
int32_t DimGetShowToleranceTexts() { return g_state.showTexts; }

void DimGetToleranceSettings(int32_t* showUpper, int32_t* showLower, int32_t* classDisplay, char* fitClass,
                             int32_t* precision, int32_t* plusMinus) {
    const DimAttributeSet& set = DimReadHostAttributes();
    const uint16_t flags = FlagWord(set);
    *showUpper = (flags & kShowUpper) != 0 ? 1 : 0;
    *showLower = (flags & kShowLower) != 0 ? 1 : 0;
    *plusMinus = (flags & kPlusMinus) != 0 ? 1 : 0;
    *classDisplay = dim_set::Get<int16_t>(set.block102, dim_set::kFitClassShown);
    *precision = set.block102[dim_set::kPrecision];
    // The extra zero byte ends the text, since just two characters are copied from the attribute
    // block.
    char stored[kSetClassChars + 1] = {};
    std::memcpy(stored, set.block228 + dim_set::kFitClassText, kSetClassChars);
    DimCopyCut(fitClass, g_state.overrideFlag != 0 ? g_state.overrideClass : stored, kOverrideChars);
}

void DimSetToleranceSettings(const GrvResult* result) {
    // Works on a copy of the whole set, so fields not touched below go back to the host unchanged.
    DimAttributeSet set = DimReadHostAttributes();
    dim_set::Set<int16_t>(set.block102, dim_set::kFitClassShown, static_cast<int16_t>(result->classDisplay));
    char fitClass[sizeof result->fitClass + 1] = {};
    std::memcpy(fitClass, result->fitClass, sizeof result->fitClass);
    char stored[kSetClassChars + 1];
    // A class of three characters such as "H11" is stored as "H1".
    DimCopyCut(stored, fitClass, kSetClassChars);
    std::memcpy(set.block228 + dim_set::kFitClassText, stored, sizeof stored);
    uint16_t flags = FlagWord(set);
    // Just the lowest bit of each dialog value counts: 1 sets the flag, 0 or 2 clears it.
    flags = WithBit(flags, kShowUpper, (result->showUpper & 1) != 0);
    flags = WithBit(flags, kShowLower, (result->showLower & 1) != 0);
    flags = WithBit(flags, kPlusMinus, (result->plusMinus & 1) != 0);
    dim_set::Set<uint16_t>(set.block228, dim_set::kFlagWord, flags);
    DimWriteHostAttributes(set);
}
