// Which of the program folder's files the agent takes, for what, and the one line that names a
// file it leaves out.
#include "updater/agent_settings.h"

#include "updater/agent_resources.h"

#include <mutex>
#include <set>
#include <string>

namespace {

std::mutex g_toldLock;
std::set<std::string> g_told;  // the files told as left out in this run (guarded by g_toldLock)

AgentText UseText(AgentFileUse use) {
    switch (use) {
        case AgentFileUse::updateUrl:
            return AgentText::fileUrlNotUsed;
        case AgentFileUse::library:
            return AgentText::fileNotLoaded;
        default:
            return AgentText::fileNotUsed;
    }
}

AgentText OthersText(DWORD fromOthers) {
    switch (fromOthers) {
        case kWin32FileOthersOwn:
            return AgentText::fileOthersOwn;
        case kWin32FileOthersWrite:
            return AgentText::fileOthersWrite;
        case kWin32FileFolderOthersOwn:
            return AgentText::fileFolderOthersOwn;
        case kWin32FileFolderOthersWrite:
            return AgentText::fileFolderOthersWrite;
        default:
            return AgentText::fileOthersLink;
    }
}

// Why the file is not taken for the use; empty when it is, or when there is none (`missing`): a
// missing file is not read at all, so that a file another user makes meanwhile is never read in
// its place.
CString WhyLeftOut(const CString& file, AgentFileUse use, bool& missing) {
    Win32FileLook look = {};
    CString why;
    missing = false;
    if (!Win32LookAtFile(file, &look)) {
        const DWORD error = GetLastError();
        missing = error == ERROR_FILE_NOT_FOUND;
        if (!missing) why.Format(AgentGetText(AgentText::fileUnchecked), AgentErrorText(error).GetString());
    } else if (use != AgentFileUse::anyUser && look.fromOthers != 0) {
        why = AgentGetText(OthersText(look.fromOthers));
    } else if (!look.regular) {
        why = AgentGetText(AgentText::fileNotRegular);
    } else if (use != AgentFileUse::library && look.size > kMaxSettingsBytes) {
        why.Format(AgentGetText(AgentText::fileTooLarge), static_cast<unsigned long long>(look.size),
                   kMaxSettingsBytes);
    }
    return why;
}

}  // namespace

bool AgentTakesFile(const CString& file, AgentFileUse use) {
    if (file.IsEmpty()) return false;
    bool missing = false;
    const CString why = WhyLeftOut(file, use, missing);
    if (missing) return false;
    if (why.IsEmpty()) return true;
    {
        const std::lock_guard lock(g_toldLock);
        if (!g_told.insert(file.GetString()).second) return false;
    }
    CString line;
    line.Format(AgentGetText(AgentText::fileLeftOut), file.GetString(), why.GetString(),
                AgentGetText(UseText(use)).GetString());
    OutputDebugStringA("HarbinexAgent: " + line + "\n");
    return false;
}

CString AgentTakenFile(const CString& file, AgentFileUse use) { return AgentTakesFile(file, use) ? file : CString(); }

void AgentForgetToldFiles() {
    const std::lock_guard lock(g_toldLock);
    g_told.clear();
}
