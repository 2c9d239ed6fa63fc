// Writing the value forms of JWW files, byte by byte in little-endian order.
#include "jw/jw_archive_forms.h"

#include <bit>
#include <cstring>
#include <vector>

namespace {

// The callers pass unsigned types, and shifting makes the output independent of the host's byte
// order: the WORD 0x1234 goes out as 34 12.
template <typename T>
void WriteLittleEndian(CFile& file, T value) {
    BYTE bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) {
        bytes[i] = BYTE(value >> (8 * i));
    }
    file.Write(bytes, UINT(sizeof(T)));
}

}  // namespace

void JwWriteByte(CFile& file, BYTE value) { file.Write(&value, 1); }
void JwWriteWord(CFile& file, WORD value) { WriteLittleEndian<uint16_t>(file, value); }
void JwWriteDword(CFile& file, DWORD value) { WriteLittleEndian<uint32_t>(file, value); }
void JwWriteLong(CFile& file, int32_t value) { WriteLittleEndian<uint32_t>(file, uint32_t(value)); }
void JwWriteFloat(CFile& file, float value) { WriteLittleEndian(file, std::bit_cast<uint32_t>(value)); }
void JwWriteDouble(CFile& file, double value) { WriteLittleEndian(file, std::bit_cast<uint64_t>(value)); }
void JwWriteInt64(CFile& file, int64_t value) { WriteLittleEndian<uint64_t>(file, uint64_t(value)); }

void JwWriteString(CFile& file, const CString& text) {
    const size_t length = size_t(text.GetLength());
    if (length < kJwShortLengthLimit) {
        JwWriteByte(file, BYTE(length));
    } else if (length < kJwWideTextMarker) {
        // A text of 300 bytes starts FF 2C 01. No terminator is written in any form, so a reader
        // depends on the length alone.
        JwWriteByte(file, kJwShortLengthLimit);
        JwWriteWord(file, WORD(length));
    } else {
        JwWriteByte(file, kJwShortLengthLimit);
        JwWriteWord(file, kJwLongLengthMarker);
        JwWriteDword(file, DWORD(length));
    }
    if (length > 0) {
        file.Write(static_cast<LPCSTR>(text), UINT(length));
    }
}

void JwWriteTime(CFile& file, const CTime& time) { JwWriteDword(file, DWORD(uint64_t(time.GetTime()))); }

void JwWriteLongCount(CFile& file, DWORD count) {
    JwWriteWord(file, kJwLongCountMarker);
    JwWriteDword(file, count);
}

void JwWriteCount(CFile& file, DWORD count) {
    // 65535 itself must take the long form, since as a plain WORD it would read as the marker.
    if (count < kJwLongCountMarker) {
        JwWriteWord(file, WORD(count));
    } else {
        JwWriteLongCount(file, count);
    }
}

ULONGLONG JwBeginCount(CFile& file) {
    const ULONGLONG at = file.GetPosition();
    JwWriteLongCount(file, 0);
    return at;
}

void JwEndCount(CFile& file, ULONGLONG at, DWORD count) {
    constexpr ULONGLONG kLongBytes = sizeof(WORD) + sizeof(DWORD);
    file.Seek(LONGLONG(at), CFile::begin);
    // The long form fills exactly the six bytes reserved, so the list stays where it is.
    if (count >= kJwLongCountMarker) {
        JwWriteLongCount(file, count);
        file.SeekToEnd();
        return;
    }
    // Everything after the six reserved bytes counts as the list, so nothing else may follow it
    // yet, and the file must be open for reading too. With at = 100 and a list of 20 bytes, the
    // list is read from 106, written back at 102, and the file shrinks from 126 to 122 bytes.
    const ULONGLONG end = file.GetLength();
    std::vector<BYTE> list(size_t(end - at - kLongBytes));
    file.Seek(LONGLONG(at + kLongBytes), CFile::begin);
    if (!list.empty() && file.Read(list.data(), UINT(list.size())) != list.size()) {
        AfxThrowFileException(CFileException::endOfFile);
    }
    file.Seek(LONGLONG(at), CFile::begin);
    JwWriteWord(file, WORD(count));
    if (!list.empty()) file.Write(list.data(), UINT(list.size()));
    // Without this cut the last four bytes of the old list position would remain as a stale tail.
    file.SetLength(file.GetPosition());
}
