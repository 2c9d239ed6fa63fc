// The dimension library's settings files and fit-tolerance tables over any bytes. The first byte
// names the file the rest becomes ('0' "ChangeDim.ini", '1' "Deform.ini", '2' "DimCharSet.ini",
// '3' "CMDDLGLO.INI", '4' "STRING.INI", '5' the dimension attribute file, '6' "TolerDim.dat",
// '7' "USERTOL1.DAT", '8' "ANGLETOL.DAT"); then a fit class and a nominal size, each ended by a
// line end, then the file. Every reader of every one of these files runs once, over a fresh
// substitute host whose system data folder holds only that file. Beyond crashes and sanitizer
// reports: the current table's name must be a bare file name inside the system data folder, a
// lookup must answer one of its documented codes with terminated deviation texts, the prefix list
// must stay within its capacity, and the host must get back its memory and see no misuse.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/attributes/dim_attribute_settings.h"
#include "dimension/attributes/dim_settings_files.h"
#include "dimension/text/dim_hidden_string.h"
#include "dimension/text/dim_prefix_list.h"
#include "dimension/tolerance/dim_fit_table.h"
#include "dimension/tolerance/dim_tolerance_state.h"
#include "fuzz_support.h"
#include "hostsim/sim_settings.h"

namespace {

constexpr const char* kFiles[] = {"ChangeDim.ini", "Deform.ini",   "DimCharSet.ini", "CMDDLGLO.INI", "STRING.INI",
                                  "dimattr.ini",   "TolerDim.dat", "USERTOL1.DAT",   "ANGLETOL.DAT"};
constexpr size_t kFileCount = sizeof kFiles / sizeof kFiles[0];
constexpr size_t kAttributeFile = 5;

// The text up to the next line end (at most `limit` bytes of it are kept); the rest follows it.
std::string Line(const uint8_t*& data, size_t& size, size_t limit) {
    const auto* end = static_cast<const uint8_t*>(std::memchr(data, '\n', size));
    const size_t length = end ? size_t(end - data) : size;
    std::string line(reinterpret_cast<const char*>(data), std::min(length, limit));
    const size_t taken = end ? length + 1 : length;
    data += taken;
    size -= taken;
    return line.c_str();  // as the C interface passes it: up to the first NUL
}

void ReadSettingsFiles(HWND window, uint64_t drawing) {
    DimGetChangeDimSettings();
    DimGetDeleteAuxFlag();
    int32_t a, b, c, d, e, f, g, h;
    DimGetDeformSettings(0, &a);
    DimGetDeformSettings(1, &a);
    int16_t colour = 1;
    uint8_t width = 0;
    DimGetTextBoxSettings(drawing, &colour, &width);
    POINT topLeft, bottomRight;
    DimLoadDialogPosition(window, "DIM_TOLERANCE", &topLeft, &bottomRight);
    GetHiddenStringDefaultMargin();

    uint16_t mode = 0;
    double distance = 0;
    DimGetProportionFlags(&a, &b, &c, &d, &e);
    DimGetNonChamferSignFlag();
    DimGetArcSignFlags(&a, &b, &mode);
    DimGetDisplayFormFlags(&a, &b);
    DimGetDecimalEscapeFlags(&a, &b);
    DimGetBreakCount(&a);
    DimGetCommaMode(&a);
    DimGetMultiConfig(&a, &b, &c, &distance, &d, &e);
    DimGetNoCheckMultiCircle();
    DimGetArcLengthArcMode(&a);
    DimGetAttributeSettings(0, &a, &b, &c, &d, &distance, &e, &f, &g);
    DimGetManualCharColor(0, &h);
    DimGetAngleUnitSettings(0, &a, &b);
    static char entries[kDimPrefixCapacity * kDimPrefixEntryBytes];
    const int32_t count = DimGetPrefixList(entries);
    fuzz::Require(count >= 0 && count <= kDimPrefixCapacity, "a prefix count of " + std::to_string(count));
    for (int32_t i = 0; i < count; ++i) {
        fuzz::Require(strnlen(entries + i * kDimPrefixEntryBytes, kDimPrefixEntryBytes) <= 32,
                      "an unterminated prefix entry");
    }
}

void LookUpEveryTable(const std::string& folder, const std::string& fitClass, double size) {
    DimSetFitTableFileName("");
    char name[20];
    DimGetFitTableFileName(name);
    fuzz::Require(DimIsBareFileName(name), "the current table name \"" + std::string(name) + "\" is not bare");
    for (int32_t table : {kDimFitTableCurrent, kDimFitTableUser, kDimFitTableAngle}) {
        DimFitLookupBlock block{};
        DimGetFitTablePath(table, block.path);
        fuzz::Require(std::string(block.path).rfind(folder, 0) == 0, "a table outside the system data folder");
        std::strncpy(block.fitClass, fitClass.c_str(), sizeof block.fitClass - 1);
        block.size = size;
        const int32_t result = DimLookupFitClass(&block);
        fuzz::Require(result == -1 || (result >= 0 && result <= 4), "a lookup answered " + std::to_string(result));
        fuzz::Require(strnlen(block.upperText, sizeof block.upperText) < sizeof block.upperText &&
                          strnlen(block.lowerText, sizeof block.lowerText) < sizeof block.lowerText,
                      "an unterminated deviation text");
    }
    char upper[10], lower[10];
    DimLookupFitDeviations(size, fitClass.c_str(), upper, lower);
    DimIsFitClassDefined(fitClass.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t which = uint8_t(data[0] - '0') % kFileCount;
    ++data;
    --size;
    const std::string fitClass = Line(data, size, 3);
    const double nominal = std::strtod(Line(data, size, 32).c_str(), nullptr);

    const fuzz::fs::path home = fuzz::ScratchFolder::Get().Path() / "home";
    const fuzz::fs::path folder = home / "sysdata";
    fuzz::fs::remove_all(home);
    fuzz::fs::create_directories(folder);
    const fuzz::fs::path file = (which == kAttributeFile ? home : folder) / kFiles[which];
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), long(size));

    fuzz::FuzzHost host;
    host.Host().Settings().UseFolders(home.string(), "sysdata");
    host.Host().Settings().SetSystem("CONFIG", "DIMATTRFILE", (home / kFiles[kAttributeFile]).string());
    const uint64_t drawing = host.Host().Drawings().Create("fuzz");
    ReadSettingsFiles(host.Host().Window(), drawing);
    char path[kDimFitPathSize];
    DimGetFitTablePath(0, path);
    LookUpEveryTable(path, fitClass, nominal);
    host.Check();
    return 0;
}
