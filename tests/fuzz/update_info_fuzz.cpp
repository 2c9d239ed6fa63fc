// The update-information file the update checker fetches, read as the checker reads it once it
// came: judged as ini text (Shift-JIS bytes, no byte order mark, a key in a true section line),
// then the service-pack or patch section of the product's version, the installer URL taken from
// it (its parts, its port, the installer's name) and the digest the installer is checked
// against. Text that begins with a byte order mark is never taken; an installer name that passes
// the check has none of the refused characters and ends in .exe or .msi.
#include <cstring>
#include <string>

#include "common/shift_jis.h"
#include "fuzz_support.h"
#include "updater/check_update.h"
#include "updater/installer_file.h"
#include "updater/web_access.h"

namespace {

constexpr double kProductVersion = 20.0;  // sections "cad20.0_SP" and "cad20.0_Patch"
constexpr double kInstalledLevel = 20.0;

// The name is read by character, as the agent reads it: the second byte of a double-byte
// character is 0x5C (the byte of "\") in "ソフト.exe" and "表示.exe", which are names.
void CheckInstallerName(const CString& name) {
    if (name.IsEmpty()) return;
    const std::string text(name);
    fuzz::Require(text.find("..") == std::string::npos, "installer name with ..");
    for (size_t at = 0; at < text.size(); at += ShiftJisCharWidth(text, at)) {
        if (ShiftJisCharWidth(text, at) == 2) continue;
        const auto c = static_cast<unsigned char>(text[at]);
        for (const char refused : {'\\', '/', ':'})
            fuzz::Require(c != static_cast<unsigned char>(refused), "installer name with " + std::string(1, refused));
        fuzz::Require(c >= 0x20 && c != 0x7F, "installer name with a control");
    }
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
