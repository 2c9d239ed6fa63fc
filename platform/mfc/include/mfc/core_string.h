// CString: the class library's byte string. Texts are Shift-JIS (code page 932) byte strings
// with no locale: letters are folded in the single-byte range only, and searches never match
// inside a double-byte character. Lengths and indexes count bytes. Arguments of Format are
// printf arguments: a CString is passed to %s as (LPCSTR)str.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <string>

class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(LPCSTR psz);               // null gives the empty string
    CString(LPCSTR pch, int nLength);  // exactly nLength bytes, NULs included
    CString(const unsigned char* psz);
    explicit CString(char ch, int nRepeat = 1);

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(LPCSTR psz);
    CString& operator=(char ch);

    CString& operator+=(const CString& str);
    CString& operator+=(LPCSTR psz);
    CString& operator+=(char ch);
    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, LPCSTR b);
    friend CString operator+(LPCSTR a, const CString& b);
    friend CString operator+(const CString& a, char b);
    friend CString operator+(char a, const CString& b);

    int GetLength() const { return static_cast<int>(m_data.size()); }
    BOOL IsEmpty() const { return m_data.empty(); }
    void Empty() { m_data.clear(); }
    char GetAt(int nIndex) const;     // 0 outside the string
    void SetAt(int nIndex, char ch);  // ignored outside the string
    char operator[](int nIndex) const { return GetAt(nIndex); }
    operator LPCSTR() const { return m_data.c_str(); }
    LPCSTR GetString() const { return m_data.c_str(); }

    // Byte-wise comparison of the whole strings (unsigned bytes, embedded NULs included).
    int Compare(LPCSTR psz) const;
    int Compare(const CString& str) const;
    int CompareNoCase(LPCSTR psz) const;  // single-byte letters folded, trail bytes kept
    friend bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
    friend bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
    friend bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
    friend bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
    friend bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
    friend bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }

    // The buffer holds at least nMinBufLength bytes plus a terminator; ReleaseBuffer(-1) takes
    // the length up to the first NUL, ReleaseBuffer(n) exactly n bytes.
    LPSTR GetBuffer(int nMinBufLength = 0);
    void ReleaseBuffer(int nNewLength = -1);
    LPSTR GetBufferSetLength(int nNewLength);

    // Byte counts, clamped to the string.
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;

    // Searches return the byte index of the match or -1; they start at character boundaries.
    int Find(char ch, int nStart = 0) const;
    int Find(LPCSTR pszSub, int nStart = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCSTR pszCharSet) const;

    // Editing; Replace and Remove return the number of changes, Insert and Delete the new length.
    int Replace(char chOld, char chNew);
    int Replace(LPCSTR pszOld, LPCSTR pszNew);
    int Remove(char ch);
    int Insert(int nIndex, char ch);
    int Insert(int nIndex, LPCSTR psz);
    int Delete(int nIndex, int nCount = 1);
    CString& Trim();
    CString& Trim(char chTarget);
    CString& Trim(LPCSTR pszTargets);
    CString& TrimLeft();
    CString& TrimLeft(char chTarget);
    CString& TrimLeft(LPCSTR pszTargets);
    CString& TrimRight();
    CString& TrimRight(char chTarget);
    CString& TrimRight(LPCSTR pszTargets);
    CString& MakeUpper();
    CString& MakeLower();

    // The string nID of the resource module (AfxGetResourceHandle) in the thread's language;
    // FALSE, with the text left as it was, when there is none.
    BOOL LoadString(UINT nID);

    void Format(LPCSTR pszFormat, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(LPCSTR pszFormat, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(LPCSTR pszFormat, va_list args);
    void AppendFormatV(LPCSTR pszFormat, va_list args);

private:
    std::string m_data;
};

inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, LPCSTR b) { return !(a == b); }
inline bool operator==(LPCSTR a, const CString& b) { return b == a; }
inline bool operator!=(LPCSTR a, const CString& b) { return !(b == a); }
