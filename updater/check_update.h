// CCheckKorvanUpdate: compares the published service-pack and patch levels of the host product
// with the installed level, offers the update, downloads the installer over https (checked
// against its SHA-256 when the update information gives one), has the host close and starts the
// installer.
#pragma once

#include <windows.h>
#include <afx.h>

#include "updater/agent_resources.h"
#include "updater/installer_file.h"

#include <string>

// The update information asked for when the settings name no URL.
constexpr const char* kBuiltinUpdateInfoUrl = "https://update.valdris.example/download/UpdateInfo64.txt";

// The most bytes the update information may have; a larger one is not read past this.
constexpr DWORD kMaxUpdateInfoBytes = 1 << 20;

// The most milliseconds the whole fetch of the update information may take; a server that
// trickles its answer is given up then. AgentSetUpdateInfoDeadline changes it for the checks
// that follow (tests make it short); 0 gives this one back.
constexpr DWORD kUpdateInfoDeadlineMs = 120000;
void AgentSetUpdateInfoDeadline(DWORD milliseconds);

// Results of CheckUpdate.
enum : int {
    kNoUpdate = 0,         // nothing newer, or the start-up check is off
    kUpdateFound = 1,      // URL and description are in the fields
    kFetchFailed = 2,      // the update information could not be fetched (m_strProblem says why)
    kSettingsRefused = 3,  // the update-information URL is not https, a value of the agent's own ini
                           // files is too long, or the program folder or the temporary folder
                           // cannot be used (the user was told)
    kInfoUnreadable = 4,   // the update information came but is over kMaxUpdateInfoBytes, is no ini
                           // text (no "[section]" line, a byte no Shift-JIS text holds), or holds
                           // a value too long or a malformed SHA256 (m_strProblem says why)
};

// HarbinexAgent's exit statuses; Run leaves its own in m_nExitStatus.
enum : int {
    kExitDone = 0,     // nothing new, the offer declined, or the installer handed to the system
    kExitFailed = 1,   // the check, the download or the launch failed
    kExitUsage = 2,    // a command line the program does not take
    kExitStopped = 3,  // the user chose the update, then cancelled the download or kept the host
};

class CCheckKorvanUpdate {
public:
    CCheckKorvanUpdate();
    virtual ~CCheckKorvanUpdate() = default;

    bool Run(bool force, HWND host);
    int CheckUpdate(bool force);
    // Reads the fetched update-information file for the product's version (m_dProductVersion):
    // the service-pack section when it is above the installed level, else, when the service
    // pack is the installed one, the patch section. True when one was taken (URL, description
    // and digest in the fields). `info` is the file's text.
    bool TakeUpdate(const std::string& info, double installed);
    // Reads the update information fetched into the file as a check does: refused (kInfoUnreadable,
    // the reason in m_strProblem) unless it is Shift-JIS ini text with a key in a true section
    // line and without a byte order mark, then taken (TakeUpdate): kUpdateFound or kNoUpdate.
    int ReadUpdateInfo(const CString& infoFile, double installed);
    bool ConfirmUpdate();
    void ShowNoUpdate();
    CString DownloadInstaller();
    static CString MakeTempPath(LPCSTR name);
    bool CloseHost(HWND host);
    // Hands the file to the system; false when it did not take it (told with its error code).
    bool LaunchInstaller(LPCSTR path);
    // Launches the installer held since its download only when the file at the path is still what
    // was checked; else (and after an interrupt) it launches nothing and removes the file, as it
    // does when the launch fails.
    void LaunchCheckedInstaller(const CString& path);
    // Writes Check=0 (unless it holds 0 already); one that cannot be stored is said in its line.
    void DisableStartupCheck();

    HWND m_hHost = nullptr;
    CString m_strSettingsIni;     // "sysdata\Harbinex.ini"
    CString m_strUpdateLevelIni;  // "UpdateInfo.ini"
    CString m_strProductIni;      // "cadsys.ini"
    CString m_strUpdateUrl;
    CString m_strDescription;
    double m_dProductVersion = 0;
    CString m_strUpdateSha256;  // of the installer, when the update information gives it
    CString m_strProblem;       // why the last CheckUpdate could not fetch or read the information
    int m_nExitStatus = kExitDone;
    InstallerHold m_installer;  // the downloaded installer, from its check to its launch
    // The installer and its folder, from their making to the launch: removed on every way out
    // before it, the object's end included.
    MadeTempFiles m_installerFiles;

private:
    int ReadCheck() const;
    void WriteCheck(bool on);
    bool ReadValue(LPCSTR section, LPCSTR key, const std::string* text, LPCSTR fileName, DWORD size, CString& value);
    bool ReadSettings(double* installed, CString* url);
    bool TakeUpdateFrom(const std::string& info, LPCSTR sectionFormat, double installed, double* level);
    int FetchUpdateInfo(const CString& url, const CString& infoFile);
    void ShowError(AgentText text, LPCSTR detail) const;
    CString FailDownload(AgentText text, LPCSTR detail);
};
