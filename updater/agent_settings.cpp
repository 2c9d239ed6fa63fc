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

// Why another user could have made or changed the file, naming the folder or link on its way
// (`part`) when that is where their hand is.
CString OthersWhy(DWORD fromOthers, const std::string& part) {
    if (part.empty()) return AgentGetText(OthersText(fromOthers));
    CString why;
    why.Format(AgentGetText(fromOthers == kWin32FileFolderOthersOwn     ? AgentText::fileWayFolderOthersOwn
                            : fromOthers == kWin32FileFolderOthersWrite ? AgentText::fileWayFolderOthersWrite
                                                                        : AgentText::fileWayOthersLink),
               part.c_str());
    return why;
}

CString SystemReason(AgentText text, DWORD error) {
    CString why;
    why.Format(AgentGetText(text), AgentErrorText(error).GetString());
    return why;
}

// Why a file that is there is not looked at: several names answer its name, none of which the
// platform takes; else the system's reason. Empty, with `missing` set, when there is no file.
CString WhyNotFound(const CString& file, DWORD error, bool& missing) {
    if (error != ERROR_FILE_NOT_FOUND) return SystemReason(AgentText::fileUnchecked, error);
    if (Win32NameAnswersSeveral(file)) return AgentGetText(AgentText::fileSpellings);
    missing = true;
    return CString();
}

// Why the file is not taken for the use; empty when it is, or when there is none (`missing`): a
// missing file is not read at all, so that a file another user makes meanwhile is never read in
// its place. A name that several files answer is no missing file: none of them is taken. The file
// is judged as it is opened (`opened`, left open for reading when it is taken), along a path
// walked a folder at a time; for `anyUser` whoever's it is, judged on the descriptor read.
CString WhyLeftOut(const CString& file, AgentFileUse use, bool& missing, Win32TrustedFile& opened) {
    missing = false;
    const BOOL looked =
        use == AgentFileUse::anyUser ? Win32OpenAnyUsersFile(file, &opened) : Win32OpenTrustedFile(file, &opened);
    if (!looked) return WhyNotFound(file, GetLastError(), missing);
    const Win32FileLook& look = opened.look;
    CString why;
    if (look.fromOthers != 0) {
        why = OthersWhy(look.fromOthers, opened.part);
    } else if (!look.regular) {
        why = AgentGetText(AgentText::fileNotRegular);
    } else if (use != AgentFileUse::library && look.size > kMaxSettingsBytes) {
        why.Format(AgentGetText(AgentText::fileTooLarge), static_cast<unsigned long long>(look.size),
                   kMaxSettingsBytes);
    } else if (opened.readError != 0) {
        why = SystemReason(AgentText::fileUnreadable, opened.readError);
    }
    return why;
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

bool AgentOpensFile(const CString& file, AgentFileUse use, Win32TrustedFile& opened, CString* refusal) {
    if (refusal) refusal->Empty();
    if (file.IsEmpty()) return false;
    bool missing = false;
    const CString why = WhyLeftOut(file, use, missing, opened);
    if (missing) return false;
    if (why.IsEmpty()) return true;
    const CString line = Tell(file, why, UseText(use));
    if (refusal) *refusal = line;
    return false;
}

bool AgentTakesFile(const CString& file, AgentFileUse use, CString* refusal) {
    Win32TrustedFile opened;
    return AgentOpensFile(file, use, opened, refusal);
}

bool AgentReadFile(const CString& file, AgentFileUse use, std::string& bytes, CString* refusal) {
    bytes.clear();
    Win32TrustedFile opened;
    if (!AgentOpensFile(file, use, opened, refusal)) return false;
    if (Win32ReadTrustedFile(opened, &bytes, kMaxSettingsBytes)) return true;
    bytes.clear();
    const CString line = Tell(file, SystemReason(AgentText::fileUnreadable, GetLastError()), UseText(use));
    if (refusal) *refusal = line;
    return false;
}

BOOL AgentWriteSetting(LPCSTR section, LPCSTR key, LPCSTR value, const CString& file) {
    if (file.IsEmpty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // The file is judged as it is opened (a missing one by the folder the walk reached) and read and
    // replaced, or made, only through what that opened: never by its path again.
    bool missing = false;
    Win32TrustedFile opened;
    CString why = WhyLeftOut(file, AgentFileUse::settings, missing, opened);
    DWORD error = ERROR_ACCESS_DENIED;
    if (why.IsEmpty()) {
        const bool noFolder = missing && opened.folder < 0;  // no folder to make it in
        if (!noFolder && Win32WriteTrustedProfileString(opened, section, key, value)) return TRUE;
        error = noFolder ? ERROR_PATH_NOT_FOUND : GetLastError();
        if (error == ERROR_FILE_EXISTS) {
            why = AgentGetText(AgentText::fileCameMeanwhile);
            error = ERROR_ACCESS_DENIED;
        } else {
            why = SystemReason(AgentText::fileUnwritable, error);
        }
    }
    Tell(file, why, AgentText::fileNotWritten);
    SetLastError(error);
    return FALSE;
}

void AgentForgetToldFiles() {
    const std::lock_guard lock(g_toldLock);
    g_told.clear();
}
