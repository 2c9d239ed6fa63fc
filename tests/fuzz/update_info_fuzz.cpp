// The update-information file the update checker fetches, read as the checker reads it once it
// came: judged as ini text (Shift-JIS bytes, no byte order mark, a key in a true section line),
// then the service-pack or patch section of the product's version, the installer URL taken from
// it (its parts, its port, the installer's name) and the digest the installer is checked
// against. Text that begins with a byte order mark is never taken; an installer name that passes
// the check has none of the refused characters and ends in .exe or .msi.
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "updater/check_update.h"
#include "updater/installer_file.h"
#include "updater/web_access.h"

namespace {

constexpr double kProductVersion = 20.0;  // sections "cad20.0_SP" and "cad20.0_Patch"
constexpr double kInstalledLevel = 20.0;

void CheckInstallerName(const CString& name) {
    if (name.IsEmpty()) return;
    const std::string text(name);
    for (const char* refused : {"\\", "/", ":", ".."}) {
        fuzz::Require(text.find(refused) == std::string::npos, "installer name with " + std::string(refused));
    }
    for (char c : text)
        fuzz::Require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "installer name with a control");
    CString extension = name.Right(4);
    extension.MakeLower();
    fuzz::Require(extension == ".exe" || extension == ".msi", "installer name " + text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::ScratchFolder::Get().Write("update_info.txt", data, size).string();
    const CString file = Win32UnmapPath(path).c_str();
    CCheckKorvanUpdate checker;
    checker.m_dProductVersion = kProductVersion;
    const int read = checker.ReadUpdateInfo(file, kInstalledLevel);
    fuzz::Require((read == kInfoUnreadable) != checker.m_strProblem.IsEmpty(), "a refusal without its reason");
    fuzz::Require(read == kInfoUnreadable || size < 3 || std::memcmp(data, "\xEF\xBB\xBF", 3) != 0,
                  "text with a byte order mark taken");
    if (read != kUpdateFound) return 0;
    CheckInstallerName(InstallerNameFromUrl(checker.m_strUpdateUrl));
    CString scheme, host, urlPath, hostName;
    INTERNET_PORT port = 0;
    if (CWebAccess::SplitUrl(checker.m_strUpdateUrl, scheme, host, urlPath) && SplitHostPort(host, hostName, port)) {
        fuzz::Require(host.Find(':') < 0 || port != 0, "a written port of 0 taken");
    }
    if (!checker.m_strUpdateSha256.IsEmpty()) Sha256Matches(file, checker.m_strUpdateSha256);
    return 0;
}
