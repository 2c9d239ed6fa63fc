// Code page 932 and UTF-8 conversions over glibc iconv ("CP932"), with the Windows return
// conventions; lead bytes of code page 932 by their fixed ranges, independent of the locale.
// Texts are converted often (every string resource loaded is UTF-16 turned into code page 932),
// so a text of ASCII only is widened or narrowed without iconv, and each thread keeps its iconv
// converters open.
#include "sys_internal.h"

#include <windows.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <new>
#include <vector>

static_assert(std::endian::native == std::endian::little, "WCHAR text is UTF-16LE in memory");

namespace {

constexpr const char* kUtf16 = "UTF-16LE";
constexpr const char* kUtf8 = "UTF-8";
constexpr const char* kSjis = "CP932";

// The iconv name of a Windows code page, or null when it is not offered.
const char* CodePageName(UINT codePage) {
    switch (codePage) {
        case CP_ACP:
        case CP_OEMCP:
        case CP_THREAD_ACP:
        case 932:
            return kSjis;
        case CP_UTF8:
            return kUtf8;
        default:
            return nullptr;
    }
}

bool IsSjisTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Bytes of the one character at the start of `in`, when it is well formed in its encoding; 1 for
// a byte that begins nothing valid (so the text after it is still converted).
size_t CharLength(const char* encoding, std::string_view in) {
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    if (encoding == kUtf16) return in.size() >= 2 ? 2 : in.size();
    if (encoding == kSjis) return (in.size() >= 2 && IsDBCSLeadByte(p[0]) && IsSjisTrailByte(p[1])) ? 2 : 1;
    const size_t n = p[0] >= 0xF0 && p[0] <= 0xF4 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC2 ? 2 : 1;
    if (n > in.size() || p[0] >= 0xF5) return 1;
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 1;
    }
    return n;
}

struct Recoded {
    bool ok = false;   // iconv could run at all
    int replaced = 0;  // characters that did not convert and were replaced
    std::string bytes;
};

// The thread's open converters, one per pair of encodings; closed when the thread ends.
class Converters {
public:
    ~Converters() {
        for (const Converter& c : open_) iconv_close(c.cd);
    }
    // A converter in its initial state. The encodings are the C library's own, whose converters
    // are loaded on first use: one that iconv cannot open is memory the system did not give for
    // loading it (iconv then says EINVAL, as for a pair it has no converter for), std::bad_alloc,
    // never a text that cannot be converted.
    iconv_t For(const char* from, const char* to) {
        for (const Converter& c : open_) {
            if (c.from == from && c.to == to) {
                iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
                return c.cd;
            }
        }
        open_.reserve(open_.size() + 1);
        const iconv_t cd = iconv_open(to, from);
        if (cd == reinterpret_cast<iconv_t>(-1)) throw std::bad_alloc();
        open_.push_back({from, to, cd});
        return cd;
    }

private:
    struct Converter {
        const char* from;
        const char* to;
        iconv_t cd;
    };
    std::vector<Converter> open_;
};

// ASCII is the same in code page 932, UTF-8 and UTF-16 (as 16-bit units): such a text is
// converted unit by unit. False when the text holds anything else.
bool RecodeAscii(const char* from, const char* to, std::string_view in, std::string& out) {
    if (from == kUtf16) {
        if (in.size() % 2 != 0) return false;
        for (size_t i = 0; i < in.size(); i += 2) {
            if (static_cast<unsigned char>(in[i]) >= 0x80 || in[i + 1] != 0) return false;
        }
        out.resize(in.size() / 2);
        for (size_t i = 0; i < out.size(); ++i) out[i] = in[2 * i];
        return true;
    }
    if (!std::all_of(in.begin(), in.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return false;
    if (to != kUtf16) {
        out.assign(in);
        return true;
    }
    out.assign(in.size() * 2, '\0');
    for (size_t i = 0; i < in.size(); ++i) out[2 * i] = in[i];
    return true;
}

// Converts `in` from one encoding to another. A character that is malformed or has no form in
// the target is replaced by `replacement` (already in the target encoding).
Recoded Recode(const char* from, const char* to, std::string_view in, std::string_view replacement) {
    Recoded result;
    if (RecodeAscii(from, to, in, result.bytes)) {
        result.ok = true;
        return result;
    }
    thread_local Converters converters;
    const iconv_t cd = converters.For(from, to);
    result.ok = true;
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    std::string& out = result.bytes;
    char chunk[4096];
    while (srcLeft > 0) {
        char* dst = chunk;
        size_t dstLeft = sizeof chunk;
        const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(chunk, dst - chunk);
        if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
        // EILSEQ or EINVAL (a character cut at the end): replace it and go on after it.
        const size_t skip = CharLength(from, std::string_view(src, srcLeft));
        src += skip;
        srcLeft -= skip;
        out.append(replacement);
        ++result.replaced;
    }
    return result;
}

size_t WideLength(LPCWSTR text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

// Hands a converted text to the caller: a size query, the copy, or ERROR_INSUFFICIENT_BUFFER.
int CopyConverted(const std::string& bytes, size_t unit, void* out, int outUnits) {
    const size_t units = bytes.size() / unit;
    if (outUnits == 0) return static_cast<int>(units);
    if (units > static_cast<size_t>(outUnits)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, bytes.data(), bytes.size());
    return static_cast<int>(units);
}

}  // namespace

UINT WINAPI GetACP() { return 932; }

BOOL WINAPI IsDBCSLeadByte(BYTE testChar) {
    return (testChar >= 0x81 && testChar <= 0x9F) || (testChar >= 0xE0 && testChar <= 0xFC);
}

BOOL WINAPI IsDBCSLeadByteEx(UINT codePage, BYTE testChar) {
    return CodePageName(codePage) == kSjis && IsDBCSLeadByte(testChar);
}

int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByteStr, int cbMultiByte, LPWSTR wideCharStr,
                               int cchWideChar) {
    const char* from = CodePageName(codePage);
    if (!from || !multiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && !wideCharStr))
        return win32sys::Fail(ERROR_INVALID_PARAMETER);
    const size_t length = cbMultiByte == -1 ? std::strlen(multiByteStr) + 1 : size_t(cbMultiByte);
    // Windows shows an unconvertible Shift-JIS character as the katakana middle dot.
    const std::string_view replacement =
        from == kSjis ? std::string_view("\xFB\x30", 2) : std::string_view("\xFD\xFF", 2);
    const Recoded r = Recode(from, kUtf16, std::string_view(multiByteStr, length), replacement);
    if (!r.ok) return win32sys::Fail(ERROR_NOT_SUPPORTED);
    if (r.replaced > 0 && (flags & MB_ERR_INVALID_CHARS)) return win32sys::Fail(ERROR_NO_UNICODE_TRANSLATION);
    return CopyConverted(r.bytes, 2, wideCharStr, cchWideChar);
}

int WINAPI WideCharToMultiByte(UINT codePage, DWORD /*flags*/, LPCWSTR wideCharStr, int cchWideChar, LPSTR multiByteStr,
                               int cbMultiByte, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
    const char* to = CodePageName(codePage);
    if (!to || !wideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && !multiByteStr) || (to == kUtf8 && (defaultChar || usedDefaultChar)))
        return win32sys::Fail(ERROR_INVALID_PARAMETER);
    const size_t length = cchWideChar == -1 ? WideLength(wideCharStr) + 1 : size_t(cchWideChar);
    const std::string_view replacement = to == kUtf8   ? "\xEF\xBF\xBD"
                                         : defaultChar ? std::string_view(defaultChar, 1)
                                                       : "?";
    const Recoded r =
        Recode(kUtf16, to, std::string_view(reinterpret_cast<const char*>(wideCharStr), length * 2), replacement);
    if (!r.ok) return win32sys::Fail(ERROR_NOT_SUPPORTED);
    if (usedDefaultChar) *usedDefaultChar = r.replaced > 0 ? TRUE : FALSE;
    return CopyConverted(r.bytes, 1, multiByteStr, cbMultiByte);
}

std::string Win32SjisToUtf8(std::string_view sjis) { return Recode(kSjis, kUtf8, sjis, "\xEF\xBF\xBD").bytes; }

std::string Win32Utf8ToSjis(std::string_view utf8) { return Recode(kUtf8, kSjis, utf8, "?").bytes; }
