// Another user at the moment HarbinexAgent is handed its program's path, preloaded into the
// program (LD_PRELOAD) by the program-folder tests: right after each GetModuleFileNameA of the
// program, the user nobody makes a link to their folder $HARBINEX_PLANT_TARGET in the folder
// $HARBINEX_PLANT_IN (a sticky folder everyone may make names in), under the name the program's
// folder has in the path handed out: the short name of a name Shift-JIS cannot hold. A program
// that looked that name up again would take their folder for its own.
#include <windows.h>

#include <dlfcn.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

constexpr uid_t kOther = 65534;  // nobody

// The last folder's name in a Windows path of a file ("C:\x\caf~A82B5049\HarbinexAgent").
std::string FolderName(const std::string& path) {
    const size_t file = path.rfind('\\');
    if (file == std::string::npos || file == 0) return {};
    const size_t folder = path.rfind('\\', file - 1);
    return folder == std::string::npos ? std::string() : path.substr(folder + 1, file - folder - 1);
}

// Makes the link as the other user, in a child that gives up the super-user's rights (system
// calls only: the program has threads).
void PlantAs(const std::string& target, const std::string& link) {
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(kOther, kOther, kOther) != 0 ||
            setresuid(kOther, kOther, kOther) != 0)
            _exit(127);
        _exit(symlink(target.c_str(), link.c_str()) == 0 ? 0 : 1);
    }
    if (child > 0) waitpid(child, nullptr, 0);
}

}  // namespace

// The platform's own, found by its symbol: its functions have C++ linkage.
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    using Get = DWORD (*)(HMODULE, LPSTR, DWORD);
    static const auto next = reinterpret_cast<Get>(dlsym(RTLD_NEXT, "_Z18GetModuleFileNameAP11HINSTANCE__Pcj"));
    if (!next) std::abort();
    const DWORD length = next(module, fileName, size);
    const DWORD error = GetLastError();
    const char* in = std::getenv("HARBINEX_PLANT_IN");
    const char* target = std::getenv("HARBINEX_PLANT_TARGET");
    if (module == nullptr && length > 0 && length < size && in && target) {
        const std::string name = FolderName(std::string(fileName, length));
        if (!name.empty()) PlantAs(target, std::string(in) + "/" + name);
    }
    SetLastError(error);
    return length;
}
