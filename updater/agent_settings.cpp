// Which of the program folder's files the agent takes, for what, and the one line that names a
// file it leaves out.
#include "updater/agent_settings.h"

#include "updater/agent_resources.h"

#include <cstring>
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

// How a file is opened: as the install's file for its use, or as the user's own store of it, to be
// read or, its folders made where missing, written.
enum class Opening { install, store, storeToWrite };

// Why the file is not taken for the use; empty when it is, or when there is none (`missing`): a
// missing file is not read at all, so that a file another user makes meanwhile is never read in
// its place. A name that several files answer is no missing file: none of them is taken. The file
// is judged as it is opened (`opened`, left open for reading when it is taken), along a path
// walked a folder at a time; for `anyUser` whoever's it is, judged on the descriptor read. The
// user's own store of the file is judged as a file no other user could have made.
CString WhyLeftOut(const CString& file, AgentFileUse use, bool& missing, Win32TrustedFile& opened,
                   Opening opening = Opening::install) {
    missing = false;
    const BOOL looked = opening != Opening::install
                            ? Win32OpenUserStoreFile(file, opening == Opening::storeToWrite, &opened)
                        : use == AgentFileUse::anyUser ? Win32OpenAnyUsersFile(file, &opened)
                                                       : Win32OpenTrustedFile(file, &opened);
    if (!looked) {
        const DWORD error = GetLastError();
        const CString named =
            opening == Opening::install ? file : CString(Win32UnmapPath(Win32UserStorePath(file)).c_str());
        return WhyNotFound(named, error, missing);
    }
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

// Whether a settings file refused as where updates come from gives an address at all: read as any
// user's file, without a word, it names one (`URL` of `ProductUpdate`, not empty), or it cannot be
// read so. A file that names none changes nothing by being refused, and is not said.
bool GivesAnAddress(const CString& file) {
    Win32TrustedFile opened;
    std::string bytes;
    if (!Win32OpenAnyUsersFile(file, &opened) || opened.fd < 0 || opened.look.fromOthers != 0 ||
        opened.look.size > kMaxSettingsBytes || !Win32ReadTrustedFile(opened, &bytes, kMaxSettingsBytes))
        return true;
    char url[2] = {};
    return Win32GetProfileStringFromText(bytes, "ProductUpdate", "URL", "", url, sizeof url) != 0;
}

}  // namespace

bool AgentOpensFile(const CString& file, AgentFileUse use, Win32TrustedFile& opened, CString* refusal) {
    if (refusal) refusal->Empty();
    if (file.IsEmpty()) return false;
    bool missing = false;
    const CString why = WhyLeftOut(file, use, missing, opened);
    if (missing) return false;
    if (why.IsEmpty()) return true;
    if (use == AgentFileUse::updateUrl && !GivesAnAddress(file)) return false;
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

namespace {

// The Windows path of the user's own store of the file; empty when the user has none.
CString StoreName(const CString& file) { return Win32UnmapPath(Win32UserStorePath(file)).c_str(); }

// Whether the ini text holds the key in the section (names compared without regard to case).
bool HoldsKey(const std::string& text, LPCSTR section, LPCSTR key) {
    std::string keys(text.size() + 2, '\0');
    const DWORD length = Win32GetProfileStringFromText(text, section, nullptr, "", keys.data(), DWORD(keys.size()));
    for (size_t at = 0; at < length && keys[at] != '\0'; at += std::strlen(keys.c_str() + at) + 1)
        if (CString(keys.c_str() + at).CompareNoCase(key) == 0) return true;
    return false;
}

// The user's own store of the file, read whole into `bytes`; false when there is none, or it is
// left out (said in its line).
bool ReadStore(const CString& file, std::string& bytes) {
    bytes.clear();
    const CString store = StoreName(file);
    if (store.IsEmpty()) return false;
    bool missing = false;
    Win32TrustedFile opened;
    CString why = WhyLeftOut(file, AgentFileUse::settings, missing, opened, Opening::store);
    if (missing) return false;
    if (why.IsEmpty() && Win32ReadTrustedFile(opened, &bytes, kMaxSettingsBytes)) return true;
    if (why.IsEmpty()) why = SystemReason(AgentText::fileUnreadable, GetLastError());
    bytes.clear();
    Tell(store, why, AgentText::fileNotUsed);
    return false;
}

// What came of a write of a setting into one file: done, or why not (`why`, said in the file's
// line) with the error for the caller.
struct WriteOutcome {
    bool done = false;
    CString why;
    DWORD error = ERROR_ACCESS_DENIED;
    bool systemReason = false;  // the why is the system's reason for `error`
    DWORD fromOthers = 0;       // the hand another user has in the file, when that is why
};

// Writes the setting into the install's file (Opening::install, judged for AgentFileUse::settings)
// or the user's store of it, through what its judgment opened: a file is read and replaced, or made,
// only through that, never by its path again.
WriteOutcome WriteInto(LPCSTR section, LPCSTR key, LPCSTR value, const CString& file, Opening opening) {
    WriteOutcome outcome;
    bool missing = false;
    Win32TrustedFile opened;
    outcome.why = WhyLeftOut(file, AgentFileUse::settings, missing, opened, opening);
    outcome.fromOthers = opened.look.fromOthers;
    if (!outcome.why.IsEmpty()) return outcome;
    const bool noFolder = missing && opened.folder < 0;  // no folder to make it in
    if (!noFolder && Win32WriteTrustedProfileString(opened, section, key, value)) {
        outcome.done = true;
        return outcome;
    }
    outcome.error = noFolder ? ERROR_PATH_NOT_FOUND : GetLastError();
    if (outcome.error == ERROR_FILE_EXISTS) {
        outcome.why = AgentGetText(AgentText::fileCameMeanwhile);
        outcome.error = ERROR_ACCESS_DENIED;
    } else {
        outcome.why = SystemReason(AgentText::fileUnwritable, outcome.error);
        outcome.systemReason = true;
    }
    return outcome;
}

// Whether the install's file left the setting to the user's own store: the file is another user's
// (as one made in a folder every user writes into is), or this user may not write it or make it
// (its rights, or its folder's). A folder or link of another user's on its way, a file others may
// write into and a file that came under its name after the look are not: they are said.
bool LeftToTheStore(const WriteOutcome& outcome) {
    if (outcome.systemReason) return outcome.error == ERROR_ACCESS_DENIED;
    return outcome.fromOthers == kWin32FileOthersOwn;
}

}  // namespace

std::string AgentChoiceText(const CString& file, LPCSTR section, LPCSTR key) {
    std::string bytes;
    if (file.IsEmpty()) return bytes;
    if (ReadStore(file, bytes) && HoldsKey(bytes, section, key)) return bytes;
    if (!AgentReadFile(file, AgentFileUse::anyUser, bytes)) bytes.clear();
    return bytes;
}

BOOL AgentWriteChoice(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR defaultValue, const CString& file,
                      CString* cause) {
    if (cause) cause->Empty();
    if (file.IsEmpty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    std::string text;
    const bool inStore = ReadStore(file, text) && HoldsKey(text, section, key);
    if (!inStore && !AgentReadFile(file, AgentFileUse::anyUser, text)) text.clear();
    char now[512] = {};
    Win32GetProfileStringFromText(text, section, key, defaultValue, now, sizeof now);
    if (std::strcmp(now, value) == 0) return TRUE;  // a value that would not change is not written
    CString named = file;
    WriteOutcome outcome = WriteInto(section, key, value, file, inStore ? Opening::storeToWrite : Opening::install);
    if (inStore) {
        named = StoreName(file);
    } else if (!outcome.done && LeftToTheStore(outcome)) {
        const CString store = StoreName(file);
        if (!store.IsEmpty()) {
            outcome = WriteInto(section, key, value, file, Opening::storeToWrite);
            named = store;
        }
    }
    if (outcome.done) return TRUE;
    Tell(named, outcome.why, AgentText::fileNotWritten);
    if (cause) {
        if (outcome.systemReason)
            *cause = AgentErrorText(outcome.error);
        else
            cause->Format(AgentGetText(AgentText::causeOf), outcome.why.GetString());
    }
    SetLastError(outcome.error);
    return FALSE;
}

void AgentForgetToldFiles() {
    const std::lock_guard lock(g_toldLock);
    g_told.clear();
}
