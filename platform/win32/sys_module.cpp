// LoadLibraryA, GetProcAddress and FreeLibrary over dlopen, with the registry of built-in
// substitute libraries. A loaded library's handle is its load address, as on Windows, so the
// module that holds any address can be named; a built-in module's handle is its registry record.
#include "sys_internal.h"
#include "sys_module_names.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

struct BuiltinModule {
    std::string name;  // without ".dll"
    std::map<std::string, FARPROC> exports;
    bool registered = true;
    int loads = 0;
};

struct LoadedLibrary {
    std::vector<void*> handles;  // one dlopen reference per LoadLibraryA
};

struct ModuleTables {
    std::mutex mutex;
    std::vector<std::unique_ptr<BuiltinModule>> builtins;  // records live for the process
    std::map<void*, LoadedLibrary> loaded;                 // by load address
    std::vector<std::string> searchFolders;
};

// Built on first use, since libraries register their built-in modules while they are being
// loaded; never destroyed, so that code running at exit can still load and free.
ModuleTables& Tables() {
    static ModuleTables* tables = new ModuleTables;
    return *tables;
}

BuiltinModule* FindBuiltinByName(ModuleTables& t, std::string_view name) {
    for (auto& m : t.builtins) {
        if (m->registered && win32sys::SameNameIgnoringCase(m->name, name)) return m.get();
    }
    return nullptr;
}

BuiltinModule* FindBuiltinByHandle(ModuleTables& t, HMODULE module) {
    for (auto& m : t.builtins) {
        if (reinterpret_cast<HMODULE>(m.get()) == module) return m.get();
    }
    return nullptr;
}

// The load address of a library that dlopen gave out.
void* LoadAddressOf(void* handle) {
    link_map* map = nullptr;
    Dl_info info;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !dladdr(map->l_ld, &info)) return nullptr;
    return info.dli_fbase;
}

// The link map of the object whose load address is `module`, or null for anything else.
link_map* LinkMapAt(HMODULE module) {
    Dl_info info;
    link_map* map = nullptr;
    if (!module || !dladdr1(module, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) ||
        info.dli_fbase != static_cast<void*>(module))
        return nullptr;
    return map;
}

// Whether the loader's words say that the system gave it no memory: a segment of the library or of
// one it needs that could not be mapped (its words name no cause), or an allocation that failed.
// A library it found and read but could not map is no broken library.
bool LoaderHadNoMemory(const char* why) {
    if (why == nullptr) return false;
    for (const char* words : {"failed to map segment from shared object", "cannot map zero-fill pages"}) {
        if (std::strstr(why, words) != nullptr) return true;
    }
    return std::strstr(why, std::strerror(ENOMEM)) != nullptr;
}

// Set by a library's start-up code that was given no memory (Win32NoteLibraryStartOutOfMemory)
// while LoadFile loads it.
std::atomic<bool> libraryStartOutOfMemory{false};

// Opens a library file; the tables are not locked here, because the library's start-up code may
// register built-in modules or load libraries itself.
HMODULE LoadFile(ModuleTables& t, const std::string& path) {
    libraryStartOutOfMemory = false;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        win32sys::Fail(LoaderHadNoMemory(dlerror()) ? ERROR_NOT_ENOUGH_MEMORY : ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    if (libraryStartOutOfMemory.exchange(false)) {
        win32sys::Fail(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* address = LoadAddressOf(handle);
    std::lock_guard lock(t.mutex);
    t.loaded[address].handles.push_back(handle);
    return static_cast<HMODULE>(address);
}

FARPROC LookUpLoaded(HMODULE module, LPCSTR procName) {
    link_map* map = module ? LinkMapAt(module) : nullptr;
    if (module && !map) {
        win32sys::Fail(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const bool program = !map || map->l_name[0] == '\0';
    void* handle = dlopen(program ? nullptr : map->l_name, RTLD_LAZY | RTLD_NOLOAD);
    void* symbol = handle ? dlsym(handle, procName) : nullptr;
    if (handle) dlclose(handle);
    if (!symbol) win32sys::Fail(ERROR_PROC_NOT_FOUND);
    return reinterpret_cast<FARPROC>(symbol);
}

// The file-system path of a module: the program for null, the library's real path otherwise.
std::string ModuleFilePath(ModuleTables& t, HMODULE module) {
    if (!module) return win32sys::ProgramPath();
    if (BuiltinModule* builtin = FindBuiltinByHandle(t, module))
        return win32sys::ProgramFolder() + "/lib" + builtin->name + ".so";
    link_map* map = LinkMapAt(module);
    if (!map) return {};
    if (map->l_name[0] == '\0') return win32sys::ProgramPath();
    char real[PATH_MAX];
    return realpath(map->l_name, real) ? std::string(real) : std::string(map->l_name);
}

// What a name loads: a built-in module (its load counted when `load` says so), else the first
// library file found (its file-system path); neither, with ERROR_MOD_NOT_FOUND, when nothing is.
struct LibraryFound {
    BuiltinModule* builtin = nullptr;
    std::string path;
};

LibraryFound FindLibrary(ModuleTables& t, LPCSTR libFileName, bool load) {
    std::vector<std::string> searchFolders;
    {
        std::lock_guard lock(t.mutex);
        if (BuiltinModule* builtin = FindBuiltinByName(t, win32sys::ModuleStem(libFileName))) {
            if (load) ++builtin->loads;
            return {builtin, {}};
        }
        searchFolders = t.searchFolders;
    }
    for (const std::string& path : win32sys::LibraryCandidates(libFileName, searchFolders)) {
        if (access(path.c_str(), F_OK) == 0) return {nullptr, path};
    }
    win32sys::Fail(ERROR_MOD_NOT_FOUND);
    return {};
}

}  // namespace

HMODULE WINAPI LoadLibraryA(LPCSTR libFileName) {
    if (!libFileName || !*libFileName) {
        win32sys::Fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ModuleTables& t = Tables();
    const LibraryFound found = FindLibrary(t, libFileName, true);
    if (found.builtin) return reinterpret_cast<HMODULE>(found.builtin);
    return found.path.empty() ? nullptr : LoadFile(t, found.path);
}

HMODULE Win32LoadTrustedLibrary(const Win32TrustedFile& opened) {
    if (opened.fd < 0) {
        win32sys::Fail(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The loader maps the file the descriptor holds: its name in /proc is that descriptor's.
    return LoadFile(Tables(), "/proc/self/fd/" + std::to_string(opened.fd));
}

BOOL Win32LibraryFile(LPCSTR libFileName, LPSTR file, DWORD size) {
    if (!libFileName || !*libFileName || !file || size == 0) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    const LibraryFound found = FindLibrary(Tables(), libFileName, false);
    if (!found.builtin && found.path.empty()) return FALSE;
    const std::string windows = found.builtin ? std::string() : Win32UnmapPath(found.path);
    if (windows.size() >= size) return win32sys::Fail(ERROR_INSUFFICIENT_BUFFER);
    windows.copy(file, windows.size());
    file[windows.size()] = '\0';
    return TRUE;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName) {
    if (reinterpret_cast<uintptr_t>(procName) < 0x10000) {  // ordinals are not offered
        win32sys::Fail(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    ModuleTables& t = Tables();
    std::lock_guard lock(t.mutex);
    if (BuiltinModule* builtin = FindBuiltinByHandle(t, module)) {
        auto it = builtin->exports.find(procName);
        if (it != builtin->exports.end()) return it->second;
        win32sys::Fail(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return LookUpLoaded(module, procName);
}

BOOL WINAPI FreeLibrary(HMODULE module) {
    ModuleTables& t = Tables();
    void* handle = nullptr;
    {
        std::lock_guard lock(t.mutex);
        if (BuiltinModule* builtin = FindBuiltinByHandle(t, module)) {
            if (builtin->loads == 0) return win32sys::Fail(ERROR_INVALID_HANDLE);
            --builtin->loads;
            return TRUE;
        }
        auto it = t.loaded.find(static_cast<void*>(module));
        if (it == t.loaded.end()) return win32sys::Fail(ERROR_INVALID_HANDLE);
        handle = it->second.handles.back();
        it->second.handles.pop_back();
        if (it->second.handles.empty()) t.loaded.erase(it);
    }
    dlclose(handle);  // outside the lock, as dlopen
    return TRUE;
}

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    ModuleTables& t = Tables();
    std::string path;
    {
        std::lock_guard lock(t.mutex);
        path = ModuleFilePath(t, module);
    }
    if (path.empty()) return win32sys::Fail(ERROR_MOD_NOT_FOUND);
    const std::string windows = win32sys::WindowsModulePath(path);
    if (size == 0 || !fileName) return win32sys::Fail(ERROR_INSUFFICIENT_BUFFER);
    if (windows.size() + 1 > size) {
        windows.copy(fileName, size - 1);
        fileName[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    windows.copy(fileName, windows.size());
    fileName[windows.size()] = '\0';
    return static_cast<DWORD>(windows.size());
}

HMODULE Win32RegisterBuiltinModule(const char* name, const Win32BuiltinExport* exports, size_t count) {
    if (!name || !*name || (count > 0 && !exports)) return nullptr;
    ModuleTables& t = Tables();
    std::lock_guard lock(t.mutex);
    const std::string stem = win32sys::ModuleStem(name);
    BuiltinModule* module = FindBuiltinByName(t, stem);
    if (!module) {
        t.builtins.push_back(std::make_unique<BuiltinModule>());
        module = t.builtins.back().get();
        module->name = stem;
    }
    module->exports.clear();
    for (size_t i = 0; i < count; ++i) module->exports[exports[i].name] = exports[i].address;
    return reinterpret_cast<HMODULE>(module);
}

BOOL Win32UnregisterBuiltinModule(const char* name) {
    ModuleTables& t = Tables();
    std::lock_guard lock(t.mutex);
    BuiltinModule* module = name ? FindBuiltinByName(t, win32sys::ModuleStem(name)) : nullptr;
    if (!module) return FALSE;
    module->registered = false;
    return TRUE;
}

void Win32AddModuleSearchFolder(const char* folder) {
    if (!folder || !*folder) return;
    ModuleTables& t = Tables();
    std::lock_guard lock(t.mutex);
    t.searchFolders.emplace_back(folder);
}

HMODULE Win32ModuleOfAddress(const void* address) {
    Dl_info info;
    if (!address || !dladdr(address, &info)) return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

void Win32NoteLibraryStartOutOfMemory() { libraryStartOutOfMemory = true; }
