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
        case kWin32FileOthersHardLink:
            return AgentText::fileOthersHardLink;
        default:
            return AgentText::fileOthersLink;
    }
}

CString SystemReason(AgentText text, DWORD error) {
    CString why;
    why.Format(AgentGetText(text), AgentErrorText(error).GetString());
    return why;
}

// Why a file that looks fit cannot be read: empty when it can.
CString WhyUnreadable(const CString& file) {
    const HANDLE h = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return SystemReason(AgentText::fileUnreadable, GetLastError());
    CloseHandle(h);
    return CString();
}

// Why the file is not taken for the use; empty when it is, or when there is none (`missing`): a
// missing file is not read at all, so that a file another user makes meanwhile is never read in
// its place. A name that several files answer is no missing file: none of them is taken.
CString WhyLeftOut(const CString& file, AgentFileUse use, bool& missing) {
    Win32FileLook look = {};
    CString why;
    missing = false;
    if (!Win32LookAtFile(file, &look)) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND && Win32NameAnswersSeveral(file))
            why = AgentGetText(AgentText::fileSpellings);
        else if (error == ERROR_FILE_NOT_FOUND)
            missing = true;
        else
            why = SystemReason(AgentText::fileUnchecked, error);
    } else if (use != AgentFileUse::anyUser && look.fromOthers != 0) {
        why = AgentGetText(OthersText(look.fromOthers));
    } else if (!look.regular) {
        why = AgentGetText(AgentText::fileNotRegular);
    } else if (use != AgentFileUse::library && look.size > kMaxSettingsBytes) {
        why.Format(AgentGetText(AgentText::fileTooLarge), static_cast<unsigned long long>(look.size),
                   kMaxSettingsBytes);
    } else {
        why = WhyUnreadable(file);
    }
    return why;
}

// Why no new file may be made under the name: its folder is one where another user could put
// theirs in its place (or the folder cannot be looked at); empty when it may, or when there is
// no folder (the write itself fails then).
CString WhyNotMade(const CString& file) {
    const int slash = file.ReverseFind('\\');
    const CString folder = slash < 0 ? CString(".") : file.Left(slash + 1);
    DWORD openness = 0;
    if (!Win32FolderOpenToOthers(folder, &openness)) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return CString();
        return SystemReason(AgentText::fileUnchecked, error);
    }
    switch (openness) {
        case 0:
            return CString();
        case kWin32FolderOthersOwn:
            return AgentGetText(AgentText::fileFolderOthersOwn);
        case kWin32FolderOthersWrite:
            return AgentGetText(AgentText::fileFolderOthersWrite);
        default:
            return AgentGetText(AgentText::fileOthersLink);
    }
}

// The line for a file left out (or not written), said once per run on the debug output.
CString Tell(const CString& file, const CString& why, AgentText what) {
    CString line;
    line.Format(AgentGetText(AgentText::fileLeftOut), file.GetString(), why.GetString(),
                AgentGetText(what).GetString());
    {
        const std::lock_guard lock(g_toldLock);
        if (!g_told.insert(line.GetString()).second) return line;
    }
    OutputDebugStringA("HarbinexAgent: " + line + "\n");
    return line;
}

}  // namespace

bool AgentTakesFile(const CString& file, AgentFileUse use, CString* refusal) {
    if (refusal) refusal->Empty();
    if (file.IsEmpty()) return false;
    bool missing = false;
    const CString why = WhyLeftOut(file, use, missing);
    if (missing) return false;
    if (why.IsEmpty()) return true;
    const CString line = Tell(file, why, UseText(use));
    if (refusal) *refusal = line;
    return false;
}

CString AgentTakenFile(const CString& file, AgentFileUse use, CString* refusal) {
    return AgentTakesFile(file, use, refusal) ? file : CString();
}

BOOL AgentWriteSetting(LPCSTR section, LPCSTR key, LPCSTR value, const CString& file) {
    if (file.IsEmpty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    bool missing = false;
    CString why = WhyLeftOut(file, AgentFileUse::settings, missing);
    if (missing) why = WhyNotMade(file);
    if (why.IsEmpty()) return Win32WriteProfileStringPlain(section, key, value, file);
    Tell(file, why, AgentText::fileNotWritten);
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

void AgentForgetToldFiles() {
    const std::lock_guard lock(g_toldLock);
    g_told.clear();
}
