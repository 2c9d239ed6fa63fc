// Installer file checks: the name from the URL, the fresh private temporary folder it goes into,
// the digest it must match, and the handle that keeps it unchanged until its launch. The digest
// is computed with OpenSSL.
#include "updater/installer_file.h"

#include "common/hex_digits.h"
#include "common/shift_jis.h"
#include "updater/agent_interrupt.h"
#include "updater/agent_paths.h"
#include "updater/agent_resources.h"

#include <windows.h>
#include <sddl.h>

#include <fcntl.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <utility>

namespace {

// One pass of percent-decoding; a "%" not followed by two hex digits makes the name unusable.
bool PercentDecode(const std::string& in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        uint32_t byte = 0;
        if (!ParseHexDigits(in.c_str() + i + 1, 2, byte)) return false;  // stops at the terminator
        out += static_cast<char>(byte);
        i += 2;
    }
    return true;
}

bool HasAllowedExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    std::string ext = name.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".exe" || ext == ".msi";
}

// A name Windows takes for a device whatever its extension: the part before the first dot, less
// trailing blanks and dots, is CON, PRN, AUX, NUL, COM0 to COM9 or LPT0 to LPT9 in any case.
bool IsDeviceName(const std::string& name) {
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && (base.back() == ' ' || base.back() == '.')) base.pop_back();
    for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '0' && base[3] <= '9';
}

bool IsSafeName(const std::string& name) {
    if (name.empty() || name.find("..") != std::string::npos || IsDeviceName(name)) return false;
    // By character: the trail byte of a double-byte character (0x5C in ソ or 表) is no "\".
    for (size_t at = 0; at < name.size(); at += ShiftJisCharWidth(name, at)) {
        const auto c = static_cast<unsigned char>(name[at]);
        if (ShiftJisCharWidth(name, at) == 1 && (c < 0x20 || c == 0x7F || std::strchr("\\/:*?\"<>|", c))) return false;
    }
    return HasAllowedExtension(name);
}

// The URL's path: after "://" and the host, up to a query or fragment.
std::string UrlPath(const std::string& url) {
    const size_t mark = url.find("://");
    if (mark == std::string::npos) return "";
    const size_t slash = url.find('/', mark + 3);
    const size_t end = url.find_first_of("?#", mark + 3);
    if (slash == std::string::npos || (end != std::string::npos && end < slash)) return "";
    return url.substr(slash, end == std::string::npos ? std::string::npos : end - slash);
}

}  // namespace

CString InstallerNameFromUrl(LPCSTR url) {
    const std::string path = UrlPath(url ? url : "");
    const size_t last = path.rfind('/');
    if (last == std::string::npos) return CString();
    std::string name;
    if (!PercentDecode(path.substr(last + 1), name) || !IsSafeName(name)) return CString();
    return CString(name.c_str());
}

namespace {

// The descriptor of a folder that only its owner (and the system) may enter.
const char* const kPrivateFolderSecurity = "D:P(A;OICI;FA;;;OW)(A;OICI;FA;;;SY)";

// The SHA-256 of what is left to read of an open file, in lower-case hexadecimal; empty when a
// read fails or the run is interrupted, and when the library cannot make or start a context for
// the digest (its allocations failed: ERROR_NOT_ENOUGH_MEMORY then).
CString Sha256OfHandle(HANDLE file) {
    const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return CString();
    }
    if (!ReadToEnd(file, [&](const char* bytes, DWORD count) { EVP_DigestUpdate(ctx.get(), bytes, count); }))
        return CString();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &size);
    CString hex;
    for (unsigned int i = 0; i < size; ++i) hex.AppendFormat("%02x", digest[i]);
    return hex;
}

// Opened for reading, shared for reading only: nobody writes the file while it is read or held.
HANDLE OpenForReading(LPCSTR path) {
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The folder with the private descriptor; false with the last error.
bool CreatePrivateFolder(const CString& folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(kPrivateFolderSecurity, SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    const BOOL made = CreateDirectoryA(folder, &attributes);
    const DWORD error = GetLastError();
    LocalFree(descriptor);
    SetLastError(error);
    return made != FALSE;
}

}  // namespace

void MadeTempFiles::TakeOver(MadeTempFiles& other) noexcept {
    const AgentCleanupHold hold;
    Remove();
    m_nTemp = std::exchange(other.m_nTemp, -1);
    m_strFolder = std::move(other.m_strFolder);
    m_nFolder = std::exchange(other.m_nFolder, -1);
    m_strFile = std::move(other.m_strFile);
    m_pHold = std::exchange(other.m_pHold, nullptr);
    other.Keep();
}

void MadeTempFiles::HoldTempFolder(int temp) noexcept {
    const AgentCleanupHold hold;
    m_nTemp = temp;
}

bool MadeTempFiles::ArmFolder(std::string&& name) noexcept {
    const AgentCleanupHold hold;
    m_strFolder = std::move(name);
    m_nFolder = openat(m_nTemp, m_strFolder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_nFolder >= 0) return true;
    SetLastError(errno == EMFILE || errno == ENFILE ? ERROR_TOO_MANY_OPEN_FILES : ERROR_ACCESS_DENIED);
    return false;
}

void MadeTempFiles::ArmFile(const CString& path, InstallerHold* hold) {
    // Its name in the folder as the system's file layer makes it (the folder is new and the
    // agent's alone, so the name is its own).
    const std::string mapped = Win32MapPath(path.GetString());
    std::string name = mapped.substr(mapped.rfind('/') + 1);
    const AgentCleanupHold armed;
    m_strFile = std::move(name);
    m_pHold = hold;
}

void MadeTempFiles::RemoveNames() const noexcept {
    if (m_nFolder >= 0 && !m_strFile.empty()) unlinkat(m_nFolder, m_strFile.c_str(), 0);
    if (m_nTemp >= 0 && !m_strFolder.empty()) unlinkat(m_nTemp, m_strFolder.c_str(), AT_REMOVEDIR);
}

void MadeTempFiles::Remove() noexcept {
    const AgentCleanupHold hold;
    if (m_pHold) m_pHold->Release();
    RemoveNames();
    Keep();
}

void MadeTempFiles::Keep() noexcept {
    const AgentCleanupHold hold;
    if (m_nFolder >= 0) close(m_nFolder);
    if (m_nTemp >= 0) close(m_nTemp);
    m_nFolder = -1;
    m_nTemp = -1;
    m_strFile.clear();
    m_strFolder.clear();
    m_pHold = nullptr;
}

namespace {

// The reason a folder could not be made in the temporary folder, with the system's code.
CString FolderNotMade(const CString& folder, DWORD error) {
    CString problem;
    problem.Format(AgentGetText(AgentText::tempFolderNotMade), folder.GetString());
    problem.AppendFormat(AgentGetText(AgentText::errorCode), static_cast<unsigned>(error));
    return problem;
}

}  // namespace

// Another user must not be able to rename the new folder away and put a link or a folder of
// theirs under its name: the temporary folder is refused when another user could change what its
// path names; the new folder is looked at once made too. The temporary folder is held open from
// before the new folder is made in it, and the new folder from its making, for their removal.
CString MakePrivateTempFolder(MadeTempFiles& made, CString* problem) {
    const CString temp = AgentTempFolder(problem);
    if (temp.IsEmpty()) return temp;
    if (CString open = AgentFolderProblem(temp); !open.IsEmpty()) {
        if (problem) *problem = std::move(open);
        return CString();
    }
    Win32WalkedName walked;
    if (!Win32WalkToName(Win32MapPath(temp.GetString()).c_str(), kWin32WalkIntoFolder, &walked)) {
        if (problem) *problem = FolderNotMade(temp, GetLastError());
        return CString();
    }
    made.HoldTempFolder(walked.folder);
    std::random_device random;
    CString folder;
    for (int attempt = 0; attempt < 100; ++attempt) {
        folder.Format("%sharbinex_%08x%08x", temp.GetString(), random(), random());
        std::string name = folder.Mid(temp.GetLength()).GetString();  // ASCII: its name on the disk too
        {
            const AgentCleanupHold makingAndArming;
            if (!CreatePrivateFolder(folder)) {
                if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
                break;
            }
            if (!made.ArmFolder(std::move(name))) break;
        }
        if (CString open = AgentFolderProblem(folder); !open.IsEmpty()) {
            made.Remove();
            if (problem) *problem = std::move(open);
            return CString();
        }
        return folder + "\\";
    }
    const DWORD error = GetLastError();
    made.Remove();
    if (problem) *problem = FolderNotMade(folder, error);
    return CString();
}

bool ReadToEnd(HANDLE file, const std::function<void(const char*, DWORD)>& take) {
    char buffer[16384];
    for (DWORD read = 1; read > 0;) {
        if (AgentInterrupted() || !ReadFile(file, buffer, sizeof buffer, &read, nullptr)) return false;
        take(buffer, read);
    }
    return true;
}

CString FileSha256(LPCSTR path) {
    if (path == nullptr) return CString();
    const HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) return CString();
    const CString digest = Sha256OfHandle(file);
    const DWORD error = GetLastError();
    CloseHandle(file);
    SetLastError(error);
    return digest;
}

bool IsSha256Text(CString text) {
    text.Trim();
    if (text.GetLength() != 64) return false;
    for (int i = 0; i < 64; ++i)
        if (HexDigitValue(text[i]) < 0) return false;
    return true;
}

bool Sha256Equals(const CString& sha256, const CString& expected) {
    if (!IsSha256Text(expected)) return false;
    CString want = expected;
    want.Trim();
    want.MakeLower();
    return !sha256.IsEmpty() && sha256 == want;
}

bool Sha256Matches(LPCSTR path, const CString& expected) { return Sha256Equals(FileSha256(path), expected); }

bool InstallerHold::Hold(LPCSTR path) {
    Release();
    m_hFile = OpenForReading(path);
    if (m_hFile == INVALID_HANDLE_VALUE) return false;
    m_strSha256 = Sha256OfHandle(m_hFile);
    if (!m_strSha256.IsEmpty()) return true;
    const DWORD error = GetLastError();
    Release();
    SetLastError(error);
    return false;
}

void InstallerHold::Release() {
    if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
    m_strSha256.Empty();
}
