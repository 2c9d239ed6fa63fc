// CCheckKorvanUpdate: the run of one update check, the comparison of published and installed
// levels, the settings it keeps ("Check"), and the installer's download. Closing the host and
// starting the installer are in check_update_launch.cpp.
#include "updater/check_update.h"

#include "updater/agent_paths.h"
#include "updater/installer_file.h"
#include "updater/update_dialogs.h"
#include "updater/web_access.h"

#include <cmath>
#include <cstdlib>

namespace {

const char* const kSection = "ProductUpdate";
const char* const kInfoFileName = "korvan_update_info_.txt";

CString ReadIni(LPCSTR section, LPCSTR key, LPCSTR file, DWORD size = 256) {
    CString value;
    GetPrivateProfileStringA(section, key, "", value.GetBuffer(static_cast<int>(size)), size, file);
    value.ReleaseBuffer();
    return value;
}

double ReadLevel(LPCSTR section, LPCSTR key, LPCSTR file) { return std::atof(ReadIni(section, key, file)); }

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
    const int r = CheckUpdate(force);
    if (r == kUpdateFound) {
        if (!ConfirmUpdate()) return false;
        const CString path = DownloadInstaller();
        if (!path.IsEmpty() && CloseHost(host)) LaunchInstaller(path);
        return true;
    }
    if (force && r == kNoUpdate) ShowNoUpdate();
    if (force && r == kFetchFailed) ShowError(AgentText::checkFailed, nullptr);
    return false;
}

// Takes URL, description and digest of the section when its level is above the installed one.
bool CCheckKorvanUpdate::TakeUpdateFrom(const CString& infoFile, LPCSTR sectionFormat, double installed,
                                        double* level) {
    CString section;
    section.Format(sectionFormat, m_dProductVersion);
    *level = ReadLevel(section, "Update", infoFile);
    if (!(*level > installed)) return false;
    m_strUpdateUrl = ReadIni(section, "URL", infoFile);
    m_strDescription = ReadIni(section, "Description", infoFile);
    m_strUpdateSha256 = ReadIni(section, "SHA256", infoFile);
    return true;
}

int CCheckKorvanUpdate::CheckUpdate(bool force) {
    if (!force && ReadCheck() == 0) return kNoUpdate;
    m_dProductVersion = ReadLevel("SYSTEM", "VERSION", m_strProductIni);
    const double installed = ReadLevel("UpdateInfo", "Version", m_strUpdateLevelIni);
    CString url = ReadIni(kSection, "URL", m_strSettingsIni, 512);
    if (url.IsEmpty()) url = kBuiltinUpdateInfoUrl;
    if (!IsHttpsUrl(url)) {
        ShowError(AgentText::insecureInfoUrl, url);
        return kUrlRefused;
    }
    const CString folder = MakePrivateTempFolder();
    if (folder.IsEmpty()) return kFetchFailed;
    const CString infoFile = folder + kInfoFileName;
    CWebAccess web(true);
    if (!web.Download(url, infoFile)) {
        RemovePrivateTempFile(infoFile);
        return kFetchFailed;
    }
    const bool found = TakeUpdate(infoFile, installed);
    RemovePrivateTempFile(infoFile);
    return found ? kUpdateFound : kNoUpdate;
}

bool CCheckKorvanUpdate::TakeUpdate(const CString& infoFile, double installed) {
    double spLevel = 0;
    double patchLevel = 0;
    if (TakeUpdateFrom(infoFile, "cad%.1f_SP", installed, &spLevel)) return true;
    return std::trunc(spLevel) == std::trunc(installed) &&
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

// The installer, over https only, under its checked name in a fresh folder, matching its digest.
CString CCheckKorvanUpdate::DownloadInstaller() {
    const int slash = m_strUpdateUrl.ReverseFind('/');
    if (slash < 0 || slash + 1 >= m_strUpdateUrl.GetLength()) return CString();
    if (!IsHttpsUrl(m_strUpdateUrl)) {
        ShowError(AgentText::insecureInstallerUrl, m_strUpdateUrl);
        return CString();
    }
    const CString name = InstallerNameFromUrl(m_strUpdateUrl);
    if (name.IsEmpty()) {
        ShowError(AgentText::badInstallerName, m_strUpdateUrl);
        return CString();
    }
    const CString folder = MakePrivateTempFolder();
    if (folder.IsEmpty()) return CString();
    const CString path = folder + name;
    CWebAccess web;
    if (!web.Download(m_strUpdateUrl, path)) {
        RemovePrivateTempFile(path);
        return CString();
    }
    if (!m_strUpdateSha256.IsEmpty() && !Sha256Matches(path, m_strUpdateSha256)) {
        RemovePrivateTempFile(path);
        ShowError(AgentText::installerMismatch, nullptr);
        return CString();
    }
    return path;
}
