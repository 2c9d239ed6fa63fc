// CCheckKorvanUpdate: the run of one update check, the comparison of published and installed
// levels, the settings it keeps ("Check"), and the installer's download. Closing the host and
// starting the installer are in check_update_launch.cpp.
#include "updater/check_update.h"

#include "updater/agent_interrupt.h"
#include "updater/agent_paths.h"
#include "updater/installer_file.h"
#include "updater/update_dialogs.h"
#include "updater/web_access.h"

#include <cmath>
#include <cstdlib>

namespace {

const char* const kSection = "ProductUpdate";
const char* const kInfoFileName = "korvan_update_info_.txt";
constexpr DWORD kValueSize = 256;  // a value of at most 255 characters
constexpr DWORD kSettingsUrlSize = 512;

bool IsHttpsUrl(const CString& url) { return url.Left(8).CompareNoCase("https://") == 0; }

}  // namespace

CCheckKorvanUpdate::CCheckKorvanUpdate() {
    const CString folder = AgentProgramFolder();
    if (folder.IsEmpty()) return;
    m_strSettingsIni = folder + "sysdata\\Harbinex.ini";
    m_strUpdateLevelIni = folder + "UpdateInfo.ini";
    m_strProductIni = folder + "cadsys.ini";
}

int CCheckKorvanUpdate::ReadCheck() const {
    return static_cast<int>(GetPrivateProfileIntA(kSection, "Check", 1, m_strSettingsIni));
}

void CCheckKorvanUpdate::WriteCheck(bool on) const {
    WritePrivateProfileStringA(kSection, "Check", on ? "1" : "0", m_strSettingsIni);
}

void CCheckKorvanUpdate::DisableStartupCheck() { WriteCheck(false); }

void CCheckKorvanUpdate::ShowError(AgentText text, LPCSTR detail) const {
    MessageBoxA(nullptr, AgentGetText(text) + (detail ? detail : ""), AgentGetText(AgentText::updateCaption),
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
}

bool CCheckKorvanUpdate::Run(bool force, HWND host) {
    m_hHost = host;
    m_nExitStatus = kExitDone;
    const int r = CheckUpdate(force);
    if (AgentInterrupted()) {  // nothing more is shown or fetched
        m_nExitStatus = kExitStopped;
        return false;
    }
    if (r == kUpdateFound) {
        if (!ConfirmUpdate()) return false;
        const CString path = DownloadInstaller();
        if (path.IsEmpty()) return true;
        if (CloseHost(host))
            LaunchCheckedInstaller(path);
        else
            m_nExitStatus = kExitStopped;
        m_installer.Release();
        return true;
    }
    if (r != kNoUpdate) m_nExitStatus = kExitFailed;
    if (force && r == kNoUpdate) ShowNoUpdate();
    if (force && r == kFetchFailed) ShowError(AgentText::checkFailed, nullptr);
    if (force && r == kInfoUnreadable) ShowError(AgentText::infoUnreadable, m_strProblem);
    return false;
}

// The value of a key read as into a buffer of `size` bytes; a value that would not fit is never
// cut: false, with the key (and the file's name, when given) in m_strProblem.
bool CCheckKorvanUpdate::ReadValue(LPCSTR section, LPCSTR key, LPCSTR file, LPCSTR fileName, DWORD size,
                                   CString& value) {
    CString text;
    const DWORD length =
        GetPrivateProfileStringA(section, key, "", text.GetBuffer(static_cast<int>(size + 1)), size + 1, file);
    text.ReleaseBuffer(static_cast<int>(length));
    if (length < size) {
        value = text;
        return true;
    }
    CString name;
    name.Format("%s%s[%s] %s", fileName ? fileName : "", fileName ? " " : "", section, key);
    m_strProblem.Format(AgentGetText(AgentText::valueTooLong), name.GetString(), static_cast<int>(size - 1));
    return false;
}

// The product version, the installed level and the update-information URL of the agent's own
// ini files; false (the user told) when one of them is refused.
bool CCheckKorvanUpdate::ReadSettings(double* installed, CString* url) {
    CString version, level;
    if (!ReadValue("SYSTEM", "VERSION", m_strProductIni, "cadsys.ini", kValueSize, version) ||
        !ReadValue("UpdateInfo", "Version", m_strUpdateLevelIni, "UpdateInfo.ini", kValueSize, level) ||
        !ReadValue(kSection, "URL", m_strSettingsIni, "sysdata\\Harbinex.ini", kSettingsUrlSize, *url)) {
        ShowError(AgentText::settingsUnreadable, m_strProblem);
        return false;
    }
    m_dProductVersion = std::atof(version);
    *installed = std::atof(level);
    if (url->IsEmpty()) *url = kBuiltinUpdateInfoUrl;
    if (IsHttpsUrl(*url)) return true;
    ShowError(AgentText::insecureInfoUrl, *url);
    return false;
}

// Takes URL, description and digest of the section when its level is above the installed one.
bool CCheckKorvanUpdate::TakeUpdateFrom(const CString& infoFile, LPCSTR sectionFormat, double installed,
                                        double* level) {
    CString section;
    section.Format(sectionFormat, m_dProductVersion);
    CString text;
    if (!ReadValue(section, "Update", infoFile, nullptr, kValueSize, text)) return false;
    *level = std::atof(text);
    if (!(*level > installed)) return false;
    return ReadValue(section, "URL", infoFile, nullptr, kValueSize, m_strUpdateUrl) &&
           ReadValue(section, "Description", infoFile, nullptr, kValueSize, m_strDescription) &&
           ReadValue(section, "SHA256", infoFile, nullptr, kValueSize, m_strUpdateSha256);
}

int CCheckKorvanUpdate::CheckUpdate(bool force) {
    m_strProblem.Empty();
    if (!force && ReadCheck() == 0) return kNoUpdate;
    double installed = 0;
    CString url;
    if (!ReadSettings(&installed, &url)) return kSettingsRefused;
    CString problem;
    const CString folder = MakePrivateTempFolder(&problem);
    if (folder.IsEmpty()) {
        ShowError(AgentText::tempUnusable, problem);
        return kSettingsRefused;
    }
    const CString infoFile = folder + kInfoFileName;
    CWebAccess web(true);
    web.m_dwMaxBytes = kMaxUpdateInfoBytes;
    if (!web.Download(url, infoFile)) {
        RemovePrivateTempFile(infoFile);
        if (web.m_failure != WebFailure::tooLarge) return kFetchFailed;
        m_strProblem = DescribeWebFailure(web);
        return kInfoUnreadable;
    }
    const bool found = TakeUpdate(infoFile, installed);
    RemovePrivateTempFile(infoFile);
    if (!m_strProblem.IsEmpty()) return kInfoUnreadable;
    return found ? kUpdateFound : kNoUpdate;
}

bool CCheckKorvanUpdate::TakeUpdate(const CString& infoFile, double installed) {
    double spLevel = 0;
    double patchLevel = 0;
    if (TakeUpdateFrom(infoFile, "cad%.1f_SP", installed, &spLevel)) return true;
    return m_strProblem.IsEmpty() && std::trunc(spLevel) == std::trunc(installed) &&
           TakeUpdateFrom(infoFile, "cad%.1f_Patch", installed, &patchLevel);
}

bool CCheckKorvanUpdate::ConfirmUpdate() {
    CString product;
    product.Format("Valdris ver.%.1f", m_dProductVersion);
    const int check = ReadCheck();
    CConfirmUpdateDlg dialog(product, m_strDescription, check, m_hHost ? CWnd::FromHandle(m_hHost) : nullptr);
    INT_PTR r = dialog.DoModal();
    if (r == -1) return false;  // the dialog could not be made: the user chose nothing
    const bool ticked = (r & 0x80000000) != 0;
    r &= 0x7FFFFFFF;
    WriteCheck(!ticked);
    return r == 6;
}

void CCheckKorvanUpdate::ShowNoUpdate() {
    const int check = ReadCheck();
    CNoUpdateDlg dialog(check, m_hHost ? CWnd::FromHandle(m_hHost) : nullptr);
    const INT_PTR r = dialog.DoModal();
    if (r != -1) WriteCheck(r != 0);
}

CString CCheckKorvanUpdate::MakeTempPath(LPCSTR name) { return AgentTempPath(name); }

// Tells the user why the installer is not there and ends the run as failed; an empty path.
CString CCheckKorvanUpdate::FailDownload(AgentText text, LPCSTR detail) {
    ShowError(text, detail);
    m_nExitStatus = kExitFailed;
    return CString();
}

// The installer, over https only, under its checked name in a fresh private folder, not empty,
// held open and matching its digest. Every failure but the user's Cancel (or an interrupt) is told.
CString CCheckKorvanUpdate::DownloadInstaller() {
    if (!IsHttpsUrl(m_strUpdateUrl)) return FailDownload(AgentText::insecureInstallerUrl, m_strUpdateUrl);
    const CString name = InstallerNameFromUrl(m_strUpdateUrl);
    if (name.IsEmpty()) return FailDownload(AgentText::badInstallerName, m_strUpdateUrl);
    CString problem;
    const CString folder = MakePrivateTempFolder(&problem);
    if (folder.IsEmpty()) return FailDownload(AgentText::downloadFailed, problem);
    const CString path = folder + name;
    CWebAccess web;
    const bool ok = web.Download(m_strUpdateUrl, path);
    if (!ok || web.m_dwReceived == 0) RemovePrivateTempFile(path);
    if (!ok && web.m_failure == WebFailure::cancelled) {
        m_nExitStatus = kExitStopped;
        return CString();
    }
    if (!ok) return FailDownload(AgentText::downloadFailed, DescribeWebFailure(web));
    if (web.m_dwReceived == 0) return FailDownload(AgentText::downloadFailed, AgentGetText(AgentText::installerEmpty));
    // Kept unchanged from here to the launch; the digest checked is that of the file held.
    if (!m_installer.Hold(path)) {
        problem = AgentGetText(AgentText::installerNotHeld);
        problem.AppendFormat(AgentGetText(AgentText::errorCode), static_cast<unsigned>(GetLastError()));
        RemovePrivateTempFile(path);
        return FailDownload(AgentText::downloadFailed, problem);
    }
    if (!m_strUpdateSha256.IsEmpty() && !Sha256Equals(m_installer.Sha256(), m_strUpdateSha256)) {
        m_installer.Release();
        RemovePrivateTempFile(path);
        return FailDownload(AgentText::installerMismatch, nullptr);
    }
    return path;
}
