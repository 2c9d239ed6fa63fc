// The agent's resources: dialog ids, control ids and the texts of its messages (Shift-JIS), and
// the registration of its dialog templates and manifests in the program's resources.
#pragma once

#include <windows.h>
#include <afx.h>

constexpr UINT kIddProgress = 102;
constexpr UINT kIddConfirmUpdate = 103;
constexpr UINT kIddNoUpdate = 104;

constexpr int kIdcProgressBar = 1001;
constexpr int kIdcFileName = 1002;
constexpr int kIdcSizeText = 1003;
constexpr int kIdcPercentText = 1004;
constexpr int kIdcProgressCancel = 1005;
constexpr int kIdcProductText = 1006;
constexpr int kIdcDescription = 1007;
constexpr int kIdcSkipCheck = 1008;
constexpr int kIdDownload = 6;
constexpr int kIdCancelUpdate = 7;
constexpr int kIdCloseNoUpdate = 8;

constexpr WORD kLangJapanese = 1041;
constexpr WORD kLangEnglishUs = 1033;

// The description of template 102, 103 or 104 (an empty one for another id).
Win32DialogTemplate AgentDialogTemplate(UINT id);

// Registers templates 102 to 104 (Japanese) and the two manifests (id 1, languages 1033 and
// 1041) in the program's resources; repeated calls replace them.
void AgentRegisterResources();

// A fixed text of the agent in Shift-JIS (the sources hold UTF-8).
enum class AgentText {
    updateCaption,         // "Valdrisプログラム更新"
    checkFailed,           // the fetch of the update information failed (a reason follows)
    checkConnection,       // after a failed fetch's reason when no connection came about
    closeHostCaption,      // "Valdris更新"
    closeHost,             // asks to close the host before installing
    jisCaption,            // "JIS更新情報チェック"
    jisNotice,             // the machine-parts data changed
    insecureInfoUrl,       // the update-information URL is not https
    insecureInstallerUrl,  // the installer URL is not https
    badInstallerName,      // the installer's file name is refused
    installerMismatch,     // the download does not match its SHA-256
    infoUnreadable,        // the update information came but cannot be read (a reason follows)
    infoNoSection,         // the update information has no "[section]" line
    infoNoKey,             // ... no "key=value" line in a section
    infoByteOrderMark,     // ... begins with a UTF-8 byte order mark
    infoBadByte,           // format: the 1-based offset ("%u") and value ("%02X") of a byte no ini text holds
    badSha256,             // format: the key ("%s") whose value is not 64 hexadecimal digits
    settingsUnreadable,    // a value of the agent's own ini files cannot be read (a reason follows)
    valueTooLong,          // format: the key ("%s"), the most bytes it holds ("%d")
    downloadFailed,        // the installer's download failed (a reason follows)
    installerEmpty,        // the installer came with no bytes
    tooLarge,              // format: the most bytes taken ("%u")
    badUrl,                // a URL whose scheme or port cannot be used
    serverStatus,          // format: the answer's status ("%u")
    certificate,           // the server's certificate cannot be trusted
    redirectRefused,       // a redirect that is not followed (to http from https)
    redirectScheme,        // a redirect to a scheme other than http and https
    redirectLoop,          // redirects without end (more than the internet layer follows)
    deadlinePassed,        // format: the deadline in seconds ("%.1f"), bytes received ("%llu")
    noAnswer,              // the server did not answer in time
    cannotConnect,         // the server cannot be reached
    otherNetwork,          // another failure of the connection
    tooManyFiles,          // the process may open no more files (its descriptor limit)
    brokenAnswer,          // the server's answer is broken (cut in its head, or its body's length unreadable)
    bodyCut,               // format: bytes received, bytes announced ("%llu", "%llu")
    bodyStalled,           // format: bytes received ("%llu"): the server stopped sending
    bodyBroken,            // format: bytes received ("%llu"): the connection broke before the end
    localFile,             // the local file cannot be written
    errorCode,             // format: " (error %u)" after a reason
    tempUnusable,          // the temporary folder cannot be used for the check (a reason follows)
    tempPathTooLong,       // format: the temporary folder's length, the most it may have ("%u", "%d")
    tempPathMissing,       // the system gives no temporary folder (an error code follows)
    tempFolderNotMade,     // format: the folder that cannot be made ("%s"; an error code follows)
    installerNotHeld,      // the downloaded installer cannot be opened to be kept unchanged
    installerChanged,      // the installer is not what was checked when it is to be launched
    noMemory,              // the system gave no room to start the run (its interrupt watcher)
    headTooLate,           // the answer's head did not come whole in time (seconds)
    downloadNoMemory,      // memory refused during a download (bytes received)
    tempFolderOpen,        // a folder another user may change things in (its path, then why)
    tempPathPartOpen,      // ... a folder or link on its path is such (the folder, the part, then why)
    folderOthersOwn,       // ... it is another user's
    folderOthersWrite,     // ... another user may write into it
    linkOthersOwn,         // ... it is a link another user owns
    tempFolderUnchecked,   // format: a folder whose path cannot be looked at ("%s"; the system's reason follows)
    folderNotFolder,       // ... (after tempFolderOpen) it is no folder
    folderNotPrivate,      // ... (after tempFolderOpen) users other than its owner may enter it
    installerNotReread,    // the installer cannot be read again right before its launch (a reason follows)
    programUnusable,       // the program folder cannot be named, so the check cannot run (a reason follows)
    programPathTooLong,    // format: the program's path's length, the most it may have ("%u", "%d")
    programPathMissing,    // the system gives no path of the program (an error code follows)
    fileLeftOut,      // format: a file the agent does not take ("%s"), why ("%s"), what it does not take it for ("%s")
    fileOthersOwn,    // ... (why) it is another user's
    fileOthersWrite,  // ... another user may write into it
    fileFolderOthersOwn,       // ... it lies in another user's folder
    fileFolderOthersWrite,     // ... it lies in a folder where another user may replace it
    fileOthersLink,            // ... its name leads through another user's link
    fileOthersHardLink,        // ... it has other names (hard links) in a folder others may add names to
    fileWayFolderOthersOwn,    // ... format: a folder on its way ("%s") is another user's
    fileWayFolderOthersWrite,  // ... format: another user may replace entries in a folder on its way ("%s")
    fileWayOthersLink,         // ... format: a link on its way ("%s") is another user's
    fileSpellings,             // ... its name is answered by several files whose names differ only in case
    fileCameMeanwhile,         // ... a file came under its name after the agent found none there
    fileUnreadable,            // ... format: it cannot be read (the system's reason, "%s")
    fileUnwritable,            // ... format: it cannot be written (the system's reason, "%s")
    fileNotRegular,            // ... it is no regular file (a pipe, a device, a folder)
    fileTooLarge,              // ... format: its size, the most bytes taken ("%llu", "%u")
    fileUnchecked,             // ... format: it cannot be looked at (the system's reason, "%s")
    fileNotUsed,               // (what for) its settings
    fileUrlNotUsed,            // ... where updates come from
    fileNotLoaded,             // ... a library to load
    fileNotWritten,            // ... a setting written into it
    visitNotStored,            // format: the file ("%s") the page's visit could not be written to (a reason follows)
    visitNoProgramFolder,      // the program folder cannot be named, so the visit cannot be stored (a reason follows)
    causeOf,                   // format: a refusal's why ("%s") as the cause said in a box
};
CString AgentGetText(AgentText text);

// The system's text for an error code on one line, then the code: "…。（エラー 206）".
CString AgentErrorText(DWORD error);
