// Libraries load by their Windows names: built-in substitutes from the registry, real shared
// libraries beside the program or in a search folder (never the current folder), with counted
// loads and module file names in Windows form.
#include "sys_test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

int WINAPI Twice(int x) { return 2 * x; }

std::string RealBinFolder() {
    char real[PATH_MAX];
    return realpath(XANDREL_BIN_DIR, real) ? real : XANDREL_BIN_DIR;
}

std::string ModuleFileName(HMODULE module) {
    char buffer[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(module, buffer, sizeof buffer);
    return std::string(buffer, n);
}

TEST(Modules, BuiltinModuleAnswersFromItsTable) {
    const Win32BuiltinExport exports[] = {{"Twice", reinterpret_cast<FARPROC>(&Twice)}};
    const HMODULE registered = Win32RegisterBuiltinModule("SysBuiltin.dll", exports, 1);
    ASSERT_NE(registered, nullptr);

    // Any spelling of its name, with or without ".dll" or a folder, finds it.
    const HMODULE a = LoadLibraryA("SysBuiltin.dll");
    const HMODULE b = LoadLibraryA("sysbuiltin");
    const HMODULE c = LoadLibraryA("C:\\Program Files\\Host\\SYSBUILTIN.DLL");
    EXPECT_EQ(a, registered);
    EXPECT_EQ(b, registered);
    EXPECT_EQ(c, registered);

    auto twice = reinterpret_cast<int(WINAPI*)(int)>(GetProcAddress(a, "Twice"));
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice(21), 42);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(a, "twice"), nullptr);  // export names keep their case
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    EXPECT_TRUE(ModuleFileName(a).ends_with("\\SysBuiltin.dll")) << ModuleFileName(a);

    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_TRUE(FreeLibrary(b));
    EXPECT_TRUE(FreeLibrary(c));
    EXPECT_FALSE(FreeLibrary(a));  // more frees than loads

    ASSERT_TRUE(Win32UnregisterBuiltinModule("SysBuiltin"));
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA("SysBuiltin.dll"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    EXPECT_FALSE(Win32UnregisterBuiltinModule("SysBuiltin"));
}

TEST(Modules, RealLibraryBesideTheProgram) {
    const HMODULE module = LoadLibraryA("SysTestModule.dll");
    ASSERT_NE(module, nullptr) << "libSysTestModule.so is expected in " XANDREL_BIN_DIR;
    EXPECT_EQ(LoadLibraryA("SysTestModule"), module);
    EXPECT_EQ(LoadLibraryA("systestmodule.DLL"), module);  // Windows names ignore case

    auto add = reinterpret_cast<int (*)(int, int)>(GetProcAddress(module, "SysTestModuleAdd"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 3), 5);
    EXPECT_EQ(Win32ModuleOfAddress(reinterpret_cast<const void*>(add)), module);

    // The built-in module it registered while loading is there (and loading did not deadlock).
    const HMODULE registered = LoadLibraryA("SysTestRegistered");
    ASSERT_NE(registered, nullptr);
    auto seven = reinterpret_cast<int (*)()>(GetProcAddress(registered, "Seven"));
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven(), 7);
    EXPECT_TRUE(FreeLibrary(registered));

    // Its file name is reported in Windows form under its Windows name, and loads it again.
    const std::string name = ModuleFileName(module);
    EXPECT_EQ(name, Win32UnmapPath(RealBinFolder()) + "\\SysTestModule.dll");
    EXPECT_EQ(LoadLibraryA(name.c_str()), module);
    EXPECT_EQ(LoadLibraryA((RealBinFolder() + "/libSysTestModule.so").c_str()), module);

    for (int i = 0; i < 5; ++i) EXPECT_TRUE(FreeLibrary(module)) << i;
    SetLastError(0);
    EXPECT_FALSE(FreeLibrary(module));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(Modules, FailuresAreValues) {
    win32test::ScratchFolder scratch;
    win32test::WriteBytes(scratch / "libNotALibrary.so", "plain text");
    struct Case {
        std::string name;
        DWORD error;
    };
    const Case cases[] = {
        {"NoSuchModule.dll", ERROR_MOD_NOT_FOUND},
        {Win32UnmapPath(scratch / "NoSuchModule.dll"), ERROR_MOD_NOT_FOUND},
        {Win32UnmapPath(scratch / "NotALibrary.dll"), ERROR_BAD_EXE_FORMAT},
        {"", ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA(c.name.c_str()), nullptr) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    int local = 0;
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(&local), "x"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(&local)));
}

// The file a name would load, without loading it: the library file in Windows form (a name with
// a folder, "Name.dll" standing for libName.so there), an empty text for a built-in module, and
// nothing where nothing would be loaded.
TEST(Modules, TheFileANameWouldLoadIsTold) {
    win32test::ScratchFolder scratch;
    win32test::WriteBytes(scratch / "libLooked.so", "not loaded");
    win32test::WriteBytes(scratch / "Plain.dll", "not loaded");
    const Win32BuiltinExport none[] = {{"Nothing", nullptr}};
    Win32RegisterBuiltinModule("SysLookedBuiltin.dll", none, 0);
    const struct {
        std::string name;
        BOOL found;
        std::string file;
    } cases[] = {
        {Win32UnmapPath(scratch / "Looked.dll"), TRUE, Win32UnmapPath(scratch / "libLooked.so")},
        {Win32UnmapPath(scratch / "Plain.dll"), TRUE, Win32UnmapPath(scratch / "Plain.dll")},
        {"SysTestModule.dll", TRUE, Win32UnmapPath(RealBinFolder()) + "\\libSysTestModule.so"},
        {"SysLookedBuiltin.dll", TRUE, ""},
        {Win32UnmapPath(scratch / "SysLookedBuiltin.dll"), TRUE, ""},
        {Win32UnmapPath(scratch / "Missing.dll"), FALSE, ""},
    };
    for (const auto& c : cases) {
        char file[MAX_PATH] = "#";
        SetLastError(0);
        EXPECT_EQ(c.found, Win32LibraryFile(c.name.c_str(), file, sizeof file)) << c.name;
        if (c.found) {
            EXPECT_EQ(c.file, file) << c.name;
        } else {
            EXPECT_EQ(DWORD(ERROR_MOD_NOT_FOUND), GetLastError()) << c.name;
        }
    }
    char small[4];
    EXPECT_FALSE(Win32LibraryFile(Win32UnmapPath(scratch / "Plain.dll").c_str(), small, sizeof small));
    EXPECT_EQ(DWORD(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    Win32UnregisterBuiltinModule("SysLookedBuiltin.dll");
}

TEST(Modules, CurrentFolderIsNotSearchedButSearchFoldersAre) {
    win32test::ScratchFolder scratch;
    std::filesystem::copy_file(RealBinFolder() + "/libSysTestModule.so", scratch / "libSysElsewhere.so");
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(scratch.path().c_str()), 0);
    const HMODULE fromCurrentFolder = LoadLibraryA("SysElsewhere.dll");
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(fromCurrentFolder, nullptr);

    Win32AddModuleSearchFolder(scratch.path().c_str());
    const HMODULE module = LoadLibraryA("SysElsewhere.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_NE(GetProcAddress(module, "SysTestModuleAdd"), nullptr);
    EXPECT_EQ(ModuleFileName(module), Win32UnmapPath(scratch / "SysElsewhere.dll"));
    EXPECT_TRUE(FreeLibrary(module));
}

// A module named with a character whose second byte is that of a backslash (表 0x95 0x5C) is a
// name, looked for in the search folders, and given with a folder ending in one (ソフト表) it is
// that folder's: neither byte is taken for a separator.
TEST(Modules, ANameHoldingTheByteOfABackslashIsReadByCharacter) {
    win32test::ScratchFolder scratch;
    const std::string folder = scratch / "ソフト表";
    std::filesystem::create_directories(folder);
    for (const std::string& into : {std::string(scratch.path()), folder})
        std::filesystem::copy_file(RealBinFolder() + "/libSysTestModule.so", into + "/lib表示.so");
    Win32AddModuleSearchFolder(scratch.path().c_str());
    const std::string name = Win32Utf8ToSjis("表示.dll");
    const struct {
        std::string loaded;
        std::string file;  // the module's file name
    } cases[] = {
        {name, Win32UnmapPath(scratch / "表示.dll")},
        {Win32UnmapPath(folder) + "\\" + name, Win32UnmapPath(folder + "/表示.dll")},
    };
    for (const auto& c : cases) {
        const HMODULE module = LoadLibraryA(c.loaded.c_str());
        ASSERT_NE(module, nullptr) << c.loaded;
        EXPECT_NE(GetProcAddress(module, "SysTestModuleAdd"), nullptr) << c.loaded;
        EXPECT_EQ(ModuleFileName(module), c.file);
        EXPECT_TRUE(FreeLibrary(module));
    }
}

// A module's file name is handed out with its folder's Windows form, which the caller maps again
// to reach the files beside it (the agent's settings, "Ad.dll"): what is made beside the folder
// after that (an entry under the short name a name Shift-JIS cannot hold went by, a folder "a"
// holding "b" for a folder named "a\b"), or a folder whose name is the Shift-JIS reading of the
// folder's UTF-8 bytes ("cafﾃｩ" for "café"), never takes its place: that form, and a library loaded
// by it, are the module's folder and its files.
TEST(Modules, AModulesFolderIsTheFolderItsNameWasHandedOutFor) {
    win32test::ScratchFolder scratch;
    const struct {
        const char* folder;
        const char* beside;  // made after the name was handed out; null: the folder's name as handed out
    } cases[] = {{"café", nullptr}, {"作業〜一時", nullptr}, {"a\\b", "a/b"}, {"café", "cafﾃｩ"}};
    for (const auto& c : cases) {
        const std::string folder = scratch / c.folder;
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(RealBinFolder() + "/libSysTestModule.so", folder + "/libSysPinned.so");
        win32test::WriteBytes(folder + "/settings.ini", "ours");
        // Loaded by its file-system path, which a Windows name could not give for "a\\b".
        void* loaded = dlopen((folder + "/libSysPinned.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(loaded, nullptr) << c.folder;
        const HMODULE module = Win32ModuleOfAddress(dlsym(loaded, "SysTestModuleAdd"));
        ASSERT_NE(module, nullptr) << c.folder;
        const std::string name = ModuleFileName(module);
        ASSERT_TRUE(name.ends_with("\\SysPinned.dll")) << name;
        const std::string windowsFolder = name.substr(0, name.size() - std::strlen("SysPinned.dll"));
        const std::string handedOut = windowsFolder.substr(0, windowsFolder.size() - 1);
        const std::string beside =
            scratch / (c.beside ? c.beside : handedOut.substr(Win32UnmapPath(scratch.path()).size() + 1));
        ASSERT_NE(beside, folder);
        std::filesystem::remove_all(beside);
        std::filesystem::create_directories(beside);
        win32test::WriteBytes(beside + "/libSysPinned.so", "not the module's");
        win32test::WriteBytes(beside + "/settings.ini", "theirs");

        EXPECT_EQ(Win32MapPath(windowsFolder + "settings.ini"), folder + "/settings.ini") << c.folder;
        EXPECT_EQ(Win32MapPath(windowsFolder + "new.ini"), folder + "/new.ini") << c.folder;
        EXPECT_EQ(Win32MapPath(handedOut), folder) << c.folder;
        EXPECT_EQ(ModuleFileName(module), name) << c.folder << ": handed out again alike";
        EXPECT_EQ(LoadLibraryA((windowsFolder + "SysPinned.dll").c_str()), module) << c.folder;
        FreeLibrary(module);
        dlclose(loaded);
        std::filesystem::remove_all(beside);
        std::filesystem::remove_all(folder);
    }
}

TEST(Modules, ProgramFileNameAndTruncation) {
    char real[PATH_MAX];
    ASSERT_NE(realpath("/proc/self/exe", real), nullptr);
    EXPECT_EQ(ModuleFileName(nullptr), Win32UnmapPath(real));
    // The module of a function of the program is the program; one of a library is that library.
    EXPECT_EQ(ModuleFileName(Win32ModuleOfAddress(reinterpret_cast<const void*>(&ModuleFileName))),
              Win32UnmapPath(real));
    const std::string library = ModuleFileName(Win32ModuleOfAddress(reinterpret_cast<const void*>(&GetACP)));
    EXPECT_TRUE(library.ends_with("\\xwin32.dll")) << library;
    EXPECT_EQ(Win32ModuleOfAddress(nullptr), nullptr);

    char small[5] = {'#', '#', '#', '#', '#'};
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 5u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(small), Win32UnmapPath(real).substr(0, 4));
}

}  // namespace
