// Installer file checks: the name from the URL, the fresh temporary folder it goes into, and the
// digest it must match. The digest is computed with OpenSSL.
#include "updater/installer_file.h"

#include "common/hex_digits.h"
#include "updater/agent_paths.h"

#include <windows.h>

#include <openssl/evp.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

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

bool IsSafeName(const std::string& name) {
    if (name.empty() || name.find("..") != std::string::npos) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':') return false;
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

CString MakePrivateTempFolder() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        CString name;
        name.Format("harbinex_%08x%08x", random(), random());
        const CString folder = AgentTempPath(name);
        if (CreateDirectoryA(folder, nullptr)) return folder + "\\";
        if (GetLastError() != ERROR_ALREADY_EXISTS) return CString();
    }
    return CString();
}

void RemovePrivateTempFile(const CString& filePath) {
    DeleteFileA(filePath);
    const int cut = filePath.ReverseFind('\\');
    if (cut > 0) RemoveDirectoryA(filePath.Left(cut));
}

// Read through the class library's file, which nobody may write while the digest is taken.
CString FileSha256(LPCSTR path) {
    CFile file;
    if (path == nullptr || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) {
        return CString();
    }
    const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr);
    char buffer[16384];
    try {
        for (UINT read; (read = file.Read(buffer, sizeof buffer)) > 0;) EVP_DigestUpdate(ctx.get(), buffer, read);
    } catch (CFileException* e) {
        e->Delete();
        return CString();
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &size);
    CString hex;
    for (unsigned int i = 0; i < size; ++i) hex.AppendFormat("%02x", digest[i]);
    return hex;
}

bool Sha256Matches(LPCSTR path, const CString& expected) {
    CString want = expected;
    want.Trim();
    want.MakeLower();
    if (want.GetLength() != 64) return false;
    for (int i = 0; i < 64; ++i)
        if (HexDigitValue(want[i]) < 0) return false;
    const CString actual = FileSha256(path);
    return !actual.IsEmpty() && actual == want;
}
