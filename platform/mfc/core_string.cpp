// CString: construction, comparison, buffers, extraction, double-byte aware searching and
// editing, case folding of single-byte letters, and printf formatting.
#include <afx.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/mfc/core_mbcs.h"

using mfc_core::CharWidthAt;

// Holds text as bytes in a std::string, so lengths, indices and counts are in bytes, not
// characters. The pointer overloads go through FromPointer or test for null, which makes a null
// pointer act as empty text. Searching, trimming and case folding walk the text from a character
// boundary in steps of CharWidthAt, so a trail byte is not taken for a character of its own.
// Extraction and editing by index bring out-of-range values into range with Clamp and cut at the
// plain byte position. Formatting runs through AppendFormatV, and LoadString reads from the
// module's resources.
HINSTANCE AfxGetResourceHandle();  // the module state's resource module (ui_app.cpp)

namespace {

const char kWhitespace[] = " \t\n\v\f\r";

std::string FromPointer(LPCSTR psz) { return psz ? std::string(psz) : std::string(); }

// Orders by unsigned byte value and gives exactly -1, 0 or 1. When the common part is equal, the
// shorter text comes first: "ab" against "abc" compares two bytes as equal, then gives -1 for 2 <
// 3.
int CompareBytes(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    int r = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (r != 0) return r < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Applies fold to every single-byte character of text, never to a lead or trail byte.
template <class Fold>
void FoldSingleBytes(std::string& text, Fold fold) {
    // The width is read again after the fold, so fold must turn a single-byte character into
    // another single-byte one; otherwise the walk would lose the character boundaries.
    for (size_t i = 0; i < text.size(); i += CharWidthAt(text, i))
        if (CharWidthAt(text, i) == 1) text[i] = fold(text[i]);
}

char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when the character of text at i (width bytes) is one of the characters of set.
bool SetContains(const std::string& set, const std::string& text, size_t i, size_t width) {
    // Walks set by whole characters too, so that a single-byte character cannot match half of a
    // double-byte one in the set.
    for (size_t k = 0; k < set.size(); k += CharWidthAt(set, k))
        if (CharWidthAt(set, k) == width && set.compare(k, width, text, i, width) == 0) return true;
    return false;
}

// Byte index of the first character at or after start (a character boundary) that equals
// the bytes of sub, or npos.
size_t FindAtBoundaries(const std::string& text, const std::string& sub, size_t start) {
    // Adding sub.size() to i, rather than subtracting it from text.size(), keeps the unsigned
    // arithmetic from wrapping when sub is longer than text. An empty sub matches at start itself,
    // even at the end of the text.
    for (size_t i = start; i + sub.size() <= text.size(); i += CharWidthAt(text, i))
        if (text.compare(i, sub.size(), sub) == 0) return i;
    return std::string::npos;
}

// End of the leading run of characters that are (or, when inSet is false, are not) in set.
size_t LeadingRunEnd(const std::string& text, const std::string& set, bool inSet) {
    size_t i = 0;
    while (i < text.size() && SetContains(set, text, i, CharWidthAt(text, i)) == inSet) i += CharWidthAt(text, i);
    return i;
}

// Start of the trailing run of characters that are in set.
size_t TrailingRunStart(const std::string& text, const std::string& set) {
    // Scans forward because a trail byte cannot be told from a single-byte character when read
    // backwards. end moves past each character outside set, so "ab  " with a space in set gives 2,
    // and text made up wholly of set characters gives 0.
    size_t end = 0;
    for (size_t i = 0; i < text.size(); i += CharWidthAt(text, i))
        if (!SetContains(set, text, i, CharWidthAt(text, i))) end = i + CharWidthAt(text, i);
    return end;
}

// Brings a signed argument into 0..high: with high 5, -3 becomes 0 and 9 becomes 5. The sign is
// tested first, since a negative value cast to size_t would become huge.
size_t Clamp(int value, size_t high) { return value < 0 ? 0 : std::min(static_cast<size_t>(value), high); }

}  // namespace

CString::CString(LPCSTR psz) : m_data(FromPointer(psz)) {}

// Takes exactly nLength bytes, including zero bytes, without looking for a terminator. A null pch
// or a length of 0 or less gives an empty string.
CString::CString(LPCSTR pch, int nLength)
    : m_data(pch && nLength > 0 ? std::string(pch, static_cast<size_t>(nLength)) : std::string()) {}

CString::CString(const unsigned char* psz) : CString(reinterpret_cast<LPCSTR>(psz)) {}

CString::CString(char ch, int nRepeat) : m_data(nRepeat > 0 ? static_cast<size_t>(nRepeat) : 0, ch) {}

CString& CString::operator=(LPCSTR psz) {
    // FromPointer copies the text before m_data changes, so psz may point into this very string.
    m_data = FromPointer(psz);
    return *this;
}

CString& CString::operator=(char ch) {
    m_data.assign(1, ch);
    return *this;
}

CString& CString::operator+=(const CString& str) {
    m_data += str.m_data;
    return *this;
}

CString& CString::operator+=(LPCSTR psz) {
    if (psz) m_data += psz;
    return *this;
}

CString& CString::operator+=(char ch) {
    m_data += ch;
    return *this;
}

CString operator+(const CString& a, const CString& b) { return CString(a) += b; }
CString operator+(const CString& a, LPCSTR b) { return CString(a) += b; }
CString operator+(LPCSTR a, const CString& b) { return CString(a) += b; }
CString operator+(const CString& a, char b) { return CString(a) += b; }
CString operator+(char a, const CString& b) { return CString(a) += b; }

char CString::GetAt(int nIndex) const {
    return nIndex >= 0 && nIndex < GetLength() ? m_data[static_cast<size_t>(nIndex)] : '\0';
}

void CString::SetAt(int nIndex, char ch) {
    if (nIndex >= 0 && nIndex < GetLength()) m_data[static_cast<size_t>(nIndex)] = ch;
}

int CString::Compare(LPCSTR psz) const { return CompareBytes(m_data, FromPointer(psz)); }
int CString::Compare(const CString& str) const { return CompareBytes(m_data, str.m_data); }

// Folds copies of both sides to lower case, A to Z only. The direction affects the order: '_'
// (0x5F) sorts before every letter, as 'a' is 0x61, though it would follow 'Z' (0x5A) in upper
// case.
int CString::CompareNoCase(LPCSTR psz) const {
    std::string a = m_data, b = FromPointer(psz);
    FoldSingleBytes(a, ToLowerAscii);
    FoldSingleBytes(b, ToLowerAscii);
    return CompareBytes(a, b);
}

// Gives room for nMinBufLength bytes plus the terminator and never shortens the text. Until
// ReleaseBuffer, the string's length includes the zero bytes added here: "abc" with GetBuffer(10)
// has length 10.
LPSTR CString::GetBuffer(int nMinBufLength) {
    if (nMinBufLength > GetLength()) m_data.resize(static_cast<size_t>(nMinBufLength));
    return m_data.data();
}

// A negative length cuts at the first zero byte, so "hello" written into a 10-byte buffer leaves
// length 5. strnlen stops at the string's size when there is no zero byte. A given length can
// shorten the text but not extend it.
void CString::ReleaseBuffer(int nNewLength) {
    if (nNewLength < 0)
        m_data.resize(strnlen(m_data.data(), m_data.size()));
    else
        m_data.resize(std::min(static_cast<size_t>(nNewLength), m_data.size()));
}

LPSTR CString::GetBufferSetLength(int nNewLength) {
    m_data.resize(nNewLength > 0 ? static_cast<size_t>(nNewLength) : 0);
    return m_data.data();
}

CString CString::Left(int nCount) const {
    CString r;
    r.m_data = m_data.substr(0, Clamp(nCount, m_data.size()));
    return r;
}

CString CString::Right(int nCount) const {
    CString r;
    size_t n = Clamp(nCount, m_data.size());
    r.m_data = m_data.substr(m_data.size() - n);
    return r;
}

CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength()); }

CString CString::Mid(int nFirst, int nCount) const {
    CString r;
    size_t first = Clamp(nFirst, m_data.size());
    // The count is limited to what remains after first: Mid(2, 10) of "abcd" has first 2, count 2
    // and gives "cd". A start past the end becomes the length, for which substr gives an empty
    // string instead of throwing.
    r.m_data = m_data.substr(first, Clamp(nCount, m_data.size() - first));
    return r;
}

int CString::Find(char ch, int nStart) const {
    // nStart must lie on a character boundary, as the search steps on from there by character
    // widths.
    if (nStart < 0 || nStart >= GetLength()) return -1;
    size_t at = FindAtBoundaries(m_data, std::string(1, ch), static_cast<size_t>(nStart));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(LPCSTR pszSub, int nStart) const {
    // Unlike the search for a single char, a start equal to the length is allowed, so an empty
    // pszSub is found there.
    if (nStart < 0 || nStart > GetLength()) return -1;
    size_t at = FindAtBoundaries(m_data, FromPointer(pszSub), static_cast<size_t>(nStart));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char ch) const {
    int last = -1;
    // Goes through the whole text from the front and keeps the last match, since character
    // boundaries are known only from the start.
    for (size_t i = 0; i < m_data.size(); i += CharWidthAt(m_data, i))
        if (CharWidthAt(m_data, i) == 1 && m_data[i] == ch) last = static_cast<int>(i);
    return last;
}

int CString::FindOneOf(LPCSTR pszCharSet) const {
    // Skips the leading characters outside the set; the run ends at the first one in it, or at the
    // end of the text when there is none.
    size_t end = LeadingRunEnd(m_data, FromPointer(pszCharSet), false);
    return end < m_data.size() ? static_cast<int>(end) : -1;
}

int CString::Replace(char chOld, char chNew) {
    int count = 0;
    for (size_t i = 0; i < m_data.size(); i += CharWidthAt(m_data, i))
        if (CharWidthAt(m_data, i) == 1 && m_data[i] == chOld) {
            m_data[i] = chNew;
            ++count;
        }
    return count;
}

int CString::Replace(LPCSTR pszOld, LPCSTR pszNew) {
    std::string oldText = FromPointer(pszOld), newText = FromPointer(pszNew);
    // Empty text would match at every position without moving i on, and the loop would not end.
    if (oldText.empty()) return 0;
    std::string result;
    int count = 0;
    size_t i = 0;
    while (i < m_data.size()) {
        if (m_data.compare(i, oldText.size(), oldText) == 0) {
            result += newText;
            // Steps over the matched text, and newText goes only to result, so replacements are
            // not searched again: "aaa" with "aa" replaced by "b" becomes "ba", count 1.
            i += oldText.size();
            ++count;
        } else {
            size_t width = CharWidthAt(m_data, i);
            result.append(m_data, i, width);
            i += width;
        }
    }
    m_data.swap(result);
    return count;
}

int CString::Remove(char ch) {
    std::string result;
    int count = 0;
    for (size_t i = 0; i < m_data.size(); i += CharWidthAt(m_data, i)) {
        size_t width = CharWidthAt(m_data, i);
        if (width == 1 && m_data[i] == ch)
            ++count;
        else
            result.append(m_data, i, width);
    }
    m_data.swap(result);
    return count;
}

int CString::Insert(int nIndex, char ch) {
    m_data.insert(Clamp(nIndex, m_data.size()), 1, ch);
    return GetLength();
}

int CString::Insert(int nIndex, LPCSTR psz) {
    m_data.insert(Clamp(nIndex, m_data.size()), FromPointer(psz));
    return GetLength();
}

int CString::Delete(int nIndex, int nCount) {
    size_t first = Clamp(nIndex, m_data.size());
    m_data.erase(first, Clamp(nCount, m_data.size() - first));
    return GetLength();
}

// Cutting the right end first leaves TrimLeft fewer bytes to move.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char chTarget) { return TrimRight(chTarget).TrimLeft(chTarget); }
CString& CString::Trim(LPCSTR pszTargets) { return TrimRight(pszTargets).TrimLeft(pszTargets); }
CString& CString::TrimLeft() { return TrimLeft(kWhitespace); }
CString& CString::TrimRight() { return TrimRight(kWhitespace); }

CString& CString::TrimLeft(char chTarget) {
    // A zero chTarget makes an empty set, so nothing is trimmed.
    char set[2] = {chTarget, '\0'};
    return TrimLeft(set);
}

CString& CString::TrimRight(char chTarget) {
    char set[2] = {chTarget, '\0'};
    return TrimRight(set);
}

CString& CString::TrimLeft(LPCSTR pszTargets) {
    m_data.erase(0, LeadingRunEnd(m_data, FromPointer(pszTargets), true));
    return *this;
}

CString& CString::TrimRight(LPCSTR pszTargets) {
    m_data.resize(TrailingRunStart(m_data, FromPointer(pszTargets)));
    return *this;
}

CString& CString::MakeUpper() {
    FoldSingleBytes(m_data, ToUpperAscii);
    return *this;
}

CString& CString::MakeLower() {
    FoldSingleBytes(m_data, ToLowerAscii);
    return *this;
}

void CString::Format(LPCSTR pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::AppendFormat(LPCSTR pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    AppendFormatV(pszFormat, args);
    va_end(args);
}

void CString::FormatV(LPCSTR pszFormat, va_list args) {
    m_data.clear();
    AppendFormatV(pszFormat, args);
}

void CString::AppendFormatV(LPCSTR pszFormat, va_list args) {
    if (!pszFormat) return;
    // The arguments are read twice, once to measure and once to write. A va_list cannot be reused
    // after vsnprintf, so the measuring pass works on a copy.
    va_list measure;
    va_copy(measure, args);
    int n = std::vsnprintf(nullptr, 0, pszFormat, measure);
    va_end(measure);
    if (n <= 0) return;
    size_t old = m_data.size();
    m_data.resize(old + static_cast<size_t>(n));
    // n leaves out the terminator, which needs one byte more. Appending "42" to 3 bytes makes the
    // size 5 and passes 3; the terminating zero falls on the string's own.
    std::vsnprintf(m_data.data() + old, static_cast<size_t>(n) + 1, pszFormat, args);
}

BOOL CString::LoadString(UINT nID) {
    // A string table entry holds up to 65535 UTF-16 characters: grow until the text fits.
    std::string buffer(256, '\0');
    for (;;) {
        int n = ::LoadStringA(AfxGetResourceHandle(), nID, buffer.data(), static_cast<int>(buffer.size()));
        if (n <= 0) return FALSE;
        // A result that fills the buffer may have been cut short: 255 bytes in 256 doubles the
        // buffer, while 254 is accepted. The size limit ends the doubling at 131072 bytes. On
        // failure m_data keeps its old text.
        if (static_cast<size_t>(n) + 1 < buffer.size() || buffer.size() >= 2 * 65536) {
            m_data.assign(buffer.data(), static_cast<size_t>(n));
            return TRUE;
        }
        buffer.resize(buffer.size() * 2);
    }
}
