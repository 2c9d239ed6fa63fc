// The agent's program folder from its module path, and paths in the temporary folder.
#include "updater/agent_paths.h"

#include <windows.h>

#include <optional>
#include <string>

namespace {

std::optional<std::string>& FolderOverride() {
    static std::optional<std::string> folder;
    return folder;
}

}  // namespace

CString AgentProgramFolder() {
    if (FolderOverride()) return CString(FolderOverride()->c_str());
    char module[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, module, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return CString();
    char drive[MAX_PATH] = {};
    char dir[MAX_PATH] = {};
    _splitpath(module, drive, dir, nullptr, nullptr);
    return CString(drive) + dir;
}

void AgentSetProgramFolder(LPCSTR folder) {
    if (folder)
        FolderOverride() = folder;
    else
        FolderOverride().reset();
}

CString AgentTempPath(LPCSTR name) {
    char temp[MAX_PATH] = {};
    const DWORD length = GetTempPathA(MAX_PATH, temp);
    CString path(length > 0 && length < MAX_PATH ? temp : "");
    if (path.IsEmpty() || path.Right(1) != "\\") path += "\\";
    return path + name;
}
