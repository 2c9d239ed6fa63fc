// The agent's program folder from its module path, and paths in the temporary folder.
#include "updater/agent_paths.h"

#include "updater/agent_resources.h"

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

CString AgentTempFolder(CString* problem) {
    char temp[MAX_PATH] = {};
    const DWORD length = GetTempPathA(MAX_PATH, temp);
    if (length > 0 && length < MAX_PATH) {
        CString folder(temp);
        if (folder.Right(1) != "\\") folder += "\\";
        return folder;
    }
    if (problem && length >= MAX_PATH) {
        problem->Format(AgentGetText(AgentText::tempPathTooLong), static_cast<unsigned>(length - 1), MAX_PATH - 1);
    } else if (problem) {
        *problem = AgentGetText(AgentText::tempPathMissing);
        problem->AppendFormat(AgentGetText(AgentText::errorCode), static_cast<unsigned>(GetLastError()));
    }
    return CString();
}

CString AgentTempPath(LPCSTR name) {
    const CString folder = AgentTempFolder();
    return folder.IsEmpty() ? folder : folder + name;
}
