// The archive's string and time forms. A string is prefixed by its length: a BYTE below 0xFF,
// else 0xFF and a WORD below 0xFFFE, else 0xFF 0xFFFF and a DWORD (0xFFFFFFFF: a 64-bit length
// follows). The WORD 0xFFFE marks a UTF-16 string whose length prefix follows again; it is
// read into Shift-JIS. A time is a 32-bit second count, or 0x8000000A and a 64-bit count.
#include <afx.h>

#include <climits>
#include <string>

namespace {

const DWORD kTime64Marker = 0x8000000A;
const size_t kReadChunk = 1 << 16;

// UTF-16 characters (little-endian bytes) in code page 932; unmappable ones become '?'.
CString Utf16ToSjis(const std::string& bytes) {
    std::u16string wide(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = static_cast<char16_t>(static_cast<BYTE>(bytes[2 * i]) | (static_cast<BYTE>(bytes[2 * i + 1]) << 8));
    if (wide.empty()) return CString();
    int n = WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    CString text;
    if (n > 0) {
        n = WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()), text.GetBuffer(n), n, nullptr,
                                nullptr);
        text.ReleaseBuffer(n > 0 ? n : 0);
    }
    return text;
}

}  // namespace

CArchive& CArchive::operator<<(const CString& str) {
    DWORD length = static_cast<DWORD>(str.GetLength());
    if (length < 0xFF) {
        *this << static_cast<BYTE>(length);
    } else if (length < 0xFFFE) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(length);
    } else {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << length;
    }
    Write(static_cast<LPCSTR>(str), length);
    return *this;
}

CArchive& CArchive::operator>>(CString& str) {
    bool wide = false;
    ULONGLONG length = ReadStringLength(wide);
    ULONGLONG bytes = wide ? 2 * length : length;
    if (length > static_cast<ULONGLONG>(INT_MAX) || bytes > static_cast<ULONGLONG>(INT_MAX))  // beyond a CString
        Throw(CArchiveException::genericException);
    // Read in chunks so that a length beyond the data fails at the end of the data, never by
    // asking for the whole length up front.
    std::string data;
    while (data.size() < bytes) {
        size_t chunk = std::min(static_cast<size_t>(bytes - data.size()), kReadChunk);
        size_t old = data.size();
        data.resize(old + chunk);
        ReadExact(data.data() + old, static_cast<UINT>(chunk));
    }
    str = wide ? Utf16ToSjis(data) : CString(data.data(), static_cast<int>(data.size()));
    return *this;
}

ULONGLONG CArchive::ReadStringLength(bool& wide) {
    wide = false;
    BYTE b;
    WORD w;
    DWORD dw;
    ULONGLONG qw;
    *this >> b;
    if (b < 0xFF) return b;
    *this >> w;
    if (w == 0xFFFE) {
        wide = true;
        *this >> b;
        if (b < 0xFF) return b;
        *this >> w;
    }
    if (w < 0xFFFF) return w;
    *this >> dw;
    if (dw < 0xFFFFFFFF) return dw;
    *this >> qw;
    return qw;
}

CArchive& CArchive::operator<<(const CTime& time) {
    return *this << static_cast<DWORD>(static_cast<ULONGLONG>(time.GetTime()));
}

CArchive& CArchive::operator>>(CTime& time) {
    DWORD dw;
    LONGLONG seconds;
    *this >> dw;
    if (dw == kTime64Marker) {
        *this >> seconds;
        time = CTime(static_cast<time_t>(seconds));
    } else {
        time = CTime(static_cast<time_t>(static_cast<LONG>(dw)));
    }
    return *this;
}
