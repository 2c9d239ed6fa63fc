// A tiny library that the module tests load by its Windows name "SysTestModule.dll". While it
// loads it registers a built-in module, as the maker's substitute libraries do. (Named .cc so
// that the test program's glob of .cpp files leaves it out.)
#include <windows.h>

extern "C" int SysTestModuleAdd(int a, int b) { return a + b; }

namespace {

int Seven() { return 7; }

const HMODULE registered = [] {
    const Win32BuiltinExport exports[] = {{"Seven", reinterpret_cast<FARPROC>(&Seven)}};
    return Win32RegisterBuiltinModule("SysTestRegistered.dll", exports, 1);
}();

}  // namespace
