// CCheckKorvanUpdate: the run of one update check, the comparison of published and installed
// levels, the settings it keeps ("Check"), and the installer's download. Closing the host and
// starting the installer are in check_update_launch.cpp.
#include "updater/check_update.h"

#include "updater/agent_interrupt.h"
#include "updater/agent_paths.h"
#include "updater/agent_settings.h"
#include "updater/installer_file.h"
#include "updater/update_dialogs.h"
#include "updater/web_access.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace {

const char* const kSection = "ProductUpdate";
const char* const kInfoFileName = "korvan_update_info_.txt";
constexpr DWORD kValueSize = 256;  // a value of at most 255 bytes
constexpr DWORD kSettingsUrlSize = 512;

DWORD g_updateInfoDeadlineMs = kUpdateInfoDeadlineMs;

bool IsHttpsUrl(const CString& url) { return url.Left(8).CompareNoCase("https://") == 0; }

// 64 hexadecimal digits in any case, surrounding blanks apart.
bool IsSjisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsSjisTrail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }
// A byte that is no character on its own and leads none: NUL, 0x80, 0xA0 and 0xFD to 0xFF.
bool IsNoSjisByte(unsigned char c) { return c == 0 || c == 0x80 || c == 0xA0 || c >= 0xFD; }

// The offset of the first byte that no Shift-JIS ini text holds (NUL, a byte that is no
// character, a lead byte without its trail byte), or npos.
size_t FirstNonTextByte(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (IsNoSjisByte(c)) return i;
        if (!IsSjisLead(c)) continue;
        if (i + 1 == text.size() || !IsSjisTrail(static_cast<unsigned char>(text[i + 1]))) return i;
        ++i;
    }
    return std::string::npos;
}

// The line without the blanks (spaces, tabs) around it, as the profile reader trims its lines.
std::string_view TrimBlanks(std::string_view line) {
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// A letter, a digit, "_", "." or "-": what the names of the update information's sections hold.
bool IsSectionNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

// True when the line, blanks apart, is "[" name "]" and nothing more, the name (blanks around it
// apart) of section-name characters: "[]", "[{...}]" or "[Login required]" are not.
bool IsSectionLine(std::string_view line) {
    const std::string_view text = TrimBlanks(line);
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return false;
    const std::string_view name = TrimBlanks(text.substr(1, text.size() - 2));
    return !name.empty() && std::all_of(name.begin(), name.end(), IsSectionNameChar);
}

// True when the line is "key=value" with a key, as the profile reader takes one.
bool IsKeyLine(std::string_view line) {
    const std::string_view text = TrimBlanks(line);
    const size_t equals = text.find('=');
    return !text.empty() && text.front() != ';' && text.front() != '[' && equals != std::string_view::npos &&
           !TrimBlanks(text.substr(0, equals)).empty();
}

// Why ini text is no update information, judged as the profile reader that reads its values
// splits it: lines end in CR LF, LF or a CR alone, and every line that begins with "[" (blanks
// apart) starts a section. At least one "key=value" line must stand in a section whose line is a
// true section line. A UTF-8 byte order mark is refused: the reader takes it for text of the first
// line, so the section that line names would never be found.
std::optional<AgentText> IniProblem(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) return AgentText::infoByteOrderMark;
    bool sawSection = false;
    bool inSection = false;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        const std::string_view line = text.substr(start, end - start);
        if (TrimBlanks(line).starts_with('[')) {
            inSection = IsSectionLine(line);
            sawSection = sawSection || inSection;
        } else if (inSection && IsKeyLine(line)) {
            return std::nullopt;
        }
        start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    }
    return sawSection ? AgentText::infoNoKey : AgentText::infoNoSection;
}

// Why the fetched bytes are no update information; empty when they are ini text with a key in a
// section. A login page, random bytes or a UTF-16 file is told apart from information that has no
// section for this product, which means "no update".
CString InfoTextProblem(const std::string& text) {
    CString problem;
    const size_t bad = FirstNonTextByte(text);
    if (bad != std::string::npos)
        problem.Format(AgentGetText(AgentText::infoBadByte), static_cast<unsigned>(bad + 1),
                       static_cast<unsigned>(static_cast<unsigned char>(text[bad])));
    else if (const std::optional<AgentText> ini = IniProblem(text))
        problem = AgentGetText(*ini);
    return problem;
}

// The whole file (the update information, at most kMaxUpdateInfoBytes); false when it cannot be
// read, or once the run is interrupted. The file is closed on every way out, memory refused
// included, so that it can be removed.
bool ReadWholeFile(const CString& path, std::string& bytes) {
    const std::unique_ptr<void, BOOL (*)(HANDLE)> file(
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
        [](HANDLE h) { return h == INVALID_HANDLE_VALUE ? TRUE : CloseHandle(h); });
    if (file.get() == INVALID_HANDLE_VALUE) return false;
    const bool ok = ReadToEnd(file.get(), [&](const char* piece, DWORD count) { bytes.append(piece, count); });
    return ok;
}

}  // namespace

void AgentSetUpdateInfoDeadline(DWORD milliseconds) {
    g_updateInfoDeadlineMs = milliseconds ? milliseconds : kUpdateInfoDeadlineMs;
}

CCheckKorvanUpdate::CCheckKorvanUpdate() {
    AgentForgetToldFiles();
    const CString folder = AgentProgramFolder();
    if (folder.IsEmpty()) return;
    m_strSettingsIni = folder + "sysdata\\Harbinex.ini";
    m_strUpdateLevelIni = folder + "UpdateInfo.ini";
    m_strProductIni = folder + "cadsys.ini";
}

// Check is the choice of whichever user runs the agent: their own store's, else any user's settings
// file may give it, read from the descriptor it was judged on.
int CCheckKorvanUpdate::ReadCheck() const {
    return static_cast<int>(
        Win32GetProfileIntFromText(AgentChoiceText(m_strSettingsIni, kSection, "Check"), kSection, "Check", 1));
}

// A Check that would not change is not written; one that can be stored nowhere is said in its line
// (AgentWriteChoice), and the run's status stays its check's.
void CCheckKorvanUpdate::WriteCheck(bool on) {
    AgentWriteChoice(kSection, "Check", on ? "1" : "0", "1", m_strSettingsIni);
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
        try {
            // A close of the console while the question is open has the handler remove the
            // installer (m_installerFiles is armed for it).
            const bool closed = CloseHost(host);
            if (closed || AgentInterrupted())  // an interrupted run launches nothing and removes the installer
                LaunchCheckedInstaller(path);
            else
                m_nExitStatus = kExitStopped;
        } catch (const std::bad_alloc&) {
            // Memory refused before the launch (the question, the digest taken again): nothing is
            // launched and nothing left.
            m_installerFiles.Remove();
            throw;
        }
        m_installer.Release();
        m_installerFiles.Keep();  // launched, or kept with the host running
        return true;
    }
    if (r != kNoUpdate) m_nExitStatus = kExitFailed;
    if (force && r == kNoUpdate) ShowNoUpdate();
    if (force && r == kFetchFailed) ShowError(AgentText::checkFailed, m_strProblem);
    if (force && r == kInfoUnreadable) ShowError(AgentText::infoUnreadable, m_strProblem);
    return false;
}

// The value of a key of a file's text read as into a buffer of `size` bytes; a value that would
// not fit is never cut: false, with the key (and the file's name, when given) in m_strProblem.
bool CCheckKorvanUpdate::ReadValue(LPCSTR section, LPCSTR key, const std::string* file, LPCSTR fileName, DWORD size,
                                   CString& value) {
    if (file == nullptr) {  // a file left out reads as absent
        value.Empty();
        return true;
    }
    CString text;
    const DWORD length =
        Win32GetProfileStringFromText(*file, section, key, "", text.GetBuffer(static_cast<int>(size + 1)), size + 1);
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
// ini files, each taken only from a file no other user could have made. A refused URL reads as
// absent (the built-in address is asked); a refused product version or installed level stops the
// check, as nothing can be offered, nor "no update" said, from a version that could not be read.
// False (the user told) when one of them is refused.
bool CCheckKorvanUpdate::ReadSettings(double* installed, CString* url) {
    CString version, level, refusal;
    std::string product, levels, settings;
    const bool productTaken = AgentReadFile(m_strProductIni, AgentFileUse::settings, product, &refusal);
    if (!refusal.IsEmpty()) {
        ShowError(AgentText::settingsUnreadable, refusal);
        return false;
    }
    const bool levelsTaken = AgentReadFile(m_strUpdateLevelIni, AgentFileUse::settings, levels, &refusal);
    if (!refusal.IsEmpty()) {
        ShowError(AgentText::settingsUnreadable, refusal);
        return false;
    }
    const bool settingsTaken = AgentReadFile(m_strSettingsIni, AgentFileUse::updateUrl, settings);
    if (!ReadValue("SYSTEM", "VERSION", productTaken ? &product : nullptr, "cadsys.ini", kValueSize, version) ||
        !ReadValue("UpdateInfo", "Version", levelsTaken ? &levels : nullptr, "UpdateInfo.ini", kValueSize, level) ||
        !ReadValue(kSection, "URL", settingsTaken ? &settings : nullptr, "sysdata\\Harbinex.ini", kSettingsUrlSize,
                   *url)) {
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
bool CCheckKorvanUpdate::TakeUpdateFrom(const std::string& info, LPCSTR sectionFormat, double installed,
                                        double* level) {
    CString section;
    section.Format(sectionFormat, m_dProductVersion);
    CString text;
    if (!ReadValue(section, "Update", &info, nullptr, kValueSize, text)) return false;
    *level = std::atof(text);
    if (!(*level > installed)) return false;
    if (!ReadValue(section, "URL", &info, nullptr, kValueSize, m_strUpdateUrl) ||
        !ReadValue(section, "Description", &info, nullptr, kValueSize, m_strDescription) ||
        !ReadValue(section, "SHA256", &info, nullptr, kValueSize, m_strUpdateSha256))
        return false;
    if (m_strUpdateSha256.IsEmpty() || IsSha256Text(m_strUpdateSha256)) return true;
    m_strProblem.Format(AgentGetText(AgentText::badSha256), ("[" + section + "] SHA256").GetString());
    return false;
}

// Fetches the update information into the file within the deadline: kNoUpdate when it came, else
// kFetchFailed or kInfoUnreadable with the reason in m_strProblem (the caller removes the file).
// The advice to check the connection is added only when no connection came about.
int CCheckKorvanUpdate::FetchUpdateInfo(const CString& url, const CString& infoFile) {
    CWebAccess web(true);
    web.m_dwMaxBytes = kMaxUpdateInfoBytes;
    web.m_dwDeadlineMs = g_updateInfoDeadlineMs;
    if (web.Download(url, infoFile)) return kNoUpdate;
    m_strProblem = DescribeWebFailure(web);
    if (IsConnectionFailure(web)) m_strProblem += "\n" + AgentGetText(AgentText::checkConnection);
    return web.m_failure == WebFailure::tooLarge ? kInfoUnreadable : kFetchFailed;
}

int CCheckKorvanUpdate::ReadUpdateInfo(const CString& infoFile, double installed) {
    std::string bytes;
    if (!ReadWholeFile(infoFile, bytes))
        m_strProblem = AgentGetText(AgentText::localFile);
    else
        m_strProblem = InfoTextProblem(bytes);
    if (!m_strProblem.IsEmpty()) return kInfoUnreadable;
    const bool found = TakeUpdate(bytes, installed);
    if (!m_strProblem.IsEmpty()) return kInfoUnreadable;
    return found ? kUpdateFound : kNoUpdate;
}

int CCheckKorvanUpdate::CheckUpdate(bool force) {
    m_strProblem.Empty();
    if (m_strSettingsIni.IsEmpty()) {  // no program folder: no setting can be read, not even Check
        CString problem;
        AgentProgramFolder(&problem);
        ShowError(AgentText::programUnusable, problem);
        return kSettingsRefused;
    }
    if (!force && ReadCheck() == 0) return kNoUpdate;
    double installed = 0;
    CString url;
    if (!ReadSettings(&installed, &url)) return kSettingsRefused;
    CString problem;
    MadeTempFiles made;  // the information and its folder, removed on every way out
    const CString folder = MakePrivateTempFolder(made, &problem);
    if (folder.IsEmpty()) {
        ShowError(AgentText::tempUnusable, problem);
        return kSettingsRefused;
    }
    const CString infoFile = folder + kInfoFileName;
    made.ArmFile(infoFile);
    if (const int fetched = FetchUpdateInfo(url, infoFile); fetched != kNoUpdate) return fetched;
    const int read = ReadUpdateInfo(infoFile, installed);
    made.Remove();
    return read;
}

bool CCheckKorvanUpdate::TakeUpdate(const std::string& info, double installed) {
    double spLevel = 0;
    double patchLevel = 0;
    if (TakeUpdateFrom(info, "cad%.1f_SP", installed, &spLevel)) return true;
    return m_strProblem.IsEmpty() && std::trunc(spLevel) == std::trunc(installed) &&
           TakeUpdateFrom(info, "cad%.1f_Patch", installed, &patchLevel);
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
    MadeTempFiles made;  // until the installer is handed on, removed on every way out
    const CString folder = MakePrivateTempFolder(made, &problem);
    if (folder.IsEmpty()) return FailDownload(AgentText::downloadFailed, problem);
    const CString path = folder + name;
    made.ArmFile(path, &m_installer);
    CWebAccess web;
    web.m_dwHeadDeadlineMs = g_updateInfoDeadlineMs;
    const bool ok = web.Download(m_strUpdateUrl, path);
    if (!ok || web.m_ullReceived == 0) made.Remove();
    if (!ok && web.m_failure == WebFailure::cancelled) {
        m_nExitStatus = kExitStopped;
        return CString();
    }
    if (!ok) return FailDownload(AgentText::downloadFailed, DescribeWebFailure(web));
    if (web.m_ullReceived == 0) return FailDownload(AgentText::downloadFailed, AgentGetText(AgentText::installerEmpty));
    // Kept unchanged from here to the launch; the digest checked is that of the file held.
    if (!m_installer.Hold(path)) {
        const DWORD error = GetLastError();
        made.Remove();
        if (AgentInterrupted()) {  // the digest stopped at it
            m_nExitStatus = kExitStopped;
            return CString();
        }
        if (error == ERROR_NOT_ENOUGH_MEMORY) throw std::bad_alloc();
        problem = AgentGetText(AgentText::installerNotHeld);
        problem.AppendFormat(AgentGetText(AgentText::errorCode), static_cast<unsigned>(error));
        return FailDownload(AgentText::downloadFailed, problem);
    }
    if (!m_strUpdateSha256.IsEmpty() && !Sha256Equals(m_installer.Sha256(), m_strUpdateSha256)) {
        made.Remove();
        return FailDownload(AgentText::installerMismatch, nullptr);
    }
    m_installerFiles.TakeOver(made);
    return path;
}
