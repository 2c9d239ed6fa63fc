// The agent's program folder from its module path, and paths in the temporary folder.
#include "updater/agent_paths.h"

#include "updater/agent_resources.h"

#include "common/shift_jis.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace {

std::optional<std::string>& FolderOverride() {
    static std::optional<std::string> folder;
    return folder;
}

}  // namespace

CString AgentProgramFolder(CString* problem) {
    if (FolderOverride()) return CString(FolderOverride()->c_str());
    char module[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, module, MAX_PATH);
    const DWORD error = GetLastError();
    if (length > 0 && length < MAX_PATH) {
        char drive[MAX_PATH] = {};
        char dir[MAX_PATH] = {};
        _splitpath(module, drive, dir, nullptr, nullptr);
        return CString(drive) + dir;
    }
    if (problem && length == 0) {
        *problem = AgentGetText(AgentText::programPathMissing) + AgentErrorText(error);
    } else if (problem) {
        // The path's length, asked for with room for any Windows path.
        CString whole;
        const DWORD needed = GetModuleFileNameA(nullptr, whole.GetBuffer(kLongestPath), kLongestPath);
        whole.ReleaseBuffer(0);
        problem->Format(AgentGetText(AgentText::programPathTooLong), static_cast<unsigned>(needed), MAX_PATH - 1);
    }
    return CString();
}

CString AgentProgramFile(LPCSTR name) {
    const CString folder = AgentProgramFolder();
    return folder.IsEmpty() ? folder : folder + name;
}

void AgentSetProgramFolder(LPCSTR folder) {
    if (folder)
        FolderOverride() = folder;
    else
        FolderOverride().reset();
}

CString AgentFolderProblem(const CString& folder) {
    DWORD openness = 0;
    // Room for any Windows path: a part of a long path is named whole.
    CString part;
    const BOOL looked = Win32FolderOpenToOthers(folder, &openness, part.GetBuffer(kLongestPath), kLongestPath);
    const DWORD error = GetLastError();
    part.ReleaseBuffer(looked ? -1 : 0);
    CString problem;
    if (!looked && error != ERROR_DIRECTORY) {
        problem.Format(AgentGetText(AgentText::tempFolderUnchecked), folder.GetString());
        return problem + AgentErrorText(error);
    }
    if (looked && openness == 0) return problem;
    if (!part.IsEmpty())
        problem.Format(AgentGetText(AgentText::tempPathPartOpen), folder.GetString(), part.GetString());
    else
        problem.Format(AgentGetText(AgentText::tempFolderOpen), folder.GetString());
    const AgentText why = !looked                              ? AgentText::folderNotFolder
                          : openness == kWin32FolderOthersOwn  ? AgentText::folderOthersOwn
                          : openness == kWin32FolderOthersLink ? AgentText::linkOthersOwn
                                                               : AgentText::folderOthersWrite;
    return problem + AgentGetText(why);
}

namespace {

// Why the system gives no temporary folder: the folder it refused (its own folder below /tmp that
// is no private folder of this user's, noted with its path) named with why; else the error alone.
CString NoTempFolderProblem(DWORD error) {
    const std::vector<Win32FileFailure> failures = Win32TakeFileFailures();
    if (failures.empty()) return AgentGetText(AgentText::tempPathMissing) + AgentErrorText(error);
    const Win32FileFailure& refused = failures.back();
    CString problem;
    problem.Format(AgentGetText(AgentText::tempFolderOpen),
                   (CString(Win32UnmapPath(refused.path).c_str()) + "\\").GetString());
    switch (refused.error) {
        case ERROR_DIRECTORY:
            return problem + AgentGetText(AgentText::folderNotFolder);
        case ERROR_INVALID_OWNER:
            return problem + AgentGetText(AgentText::folderOthersOwn);
        case ERROR_ACCESS_DENIED:
            return problem + AgentGetText(AgentText::folderNotPrivate);
        default:
            return problem + AgentErrorText(refused.error);
    }
}

}  // namespace

CString AgentTempFolder(CString* problem) {
    char temp[MAX_PATH] = {};
    Win32TakeFileFailures();  // what the system notes while it looks for the folder names it
    const DWORD length = GetTempPathA(MAX_PATH, temp);
    const DWORD error = GetLastError();
    if (length > 0 && length < MAX_PATH) {
        CString folder(temp);
        if (!EndsInPathSeparator(folder.GetString())) folder += "\\";
        return folder;
    }
    if (problem && length >= MAX_PATH)
        problem->Format(AgentGetText(AgentText::tempPathTooLong), static_cast<unsigned>(length - 1), MAX_PATH - 1);
    else if (problem)
        *problem = NoTempFolderProblem(error);
    return CString();
}

CString AgentTempPath(LPCSTR name) {
    const CString folder = AgentTempFolder();
    return folder.IsEmpty() ? folder : folder + name;
}
