// The value forms of JWW files as the writers put them into the output file: little-endian
// fixed-width values, length-prefixed texts, time stamps and list counts, each written straight
// to the file field by field. Reading goes through CCustomArchive (custom_archive.h).
#pragma once

#include <afx.h>

#include <cstdint>

// The JWW version this system writes; new elements and headers carry it.
inline constexpr int kJwCurrentVersion = 700;

// Length prefixes of the text form.
inline constexpr BYTE kJwShortLengthLimit = 0xFF;         // one-byte lengths are below this
inline constexpr WORD kJwWideTextMarker = 0xFFFE;         // after 0xFF: the text is UTF-16
inline constexpr WORD kJwLongLengthMarker = 0xFFFF;       // after 0xFF: a DWORD length follows
inline constexpr DWORD kJwHugeLengthMarker = 0xFFFFFFFF;  // after the DWORD: a 64-bit length
// Time form: this DWORD announces a 64-bit count of seconds.
inline constexpr DWORD kJwLongTimeMarker = 0x8000000A;
// Count form: this WORD announces a DWORD count.
inline constexpr WORD kJwLongCountMarker = 0xFFFF;

void JwWriteByte(CFile& file, BYTE value);
void JwWriteWord(CFile& file, WORD value);
void JwWriteDword(CFile& file, DWORD value);
void JwWriteLong(CFile& file, int32_t value);
void JwWriteFloat(CFile& file, float value);
void JwWriteDouble(CFile& file, double value);
void JwWriteInt64(CFile& file, int64_t value);

// A text in the archive's one-byte text form: below 255 bytes one length byte; from 255 up to
// 65533 the byte 0xFF and a WORD; longer texts 0xFF, 0xFFFF and a DWORD (the WORD values 0xFFFE
// and 0xFFFF are markers, so they never carry a length). Names shorter than 255 bytes (class
// names, block names, font names) thus get the one-byte length.
void JwWriteString(CFile& file, const CString& text);
// The 32-bit time form: the low 32 bits of the seconds since 1970.
void JwWriteTime(CFile& file, const CTime& time);
// The long count form: WORD 0xFFFF, then the count as a DWORD.
void JwWriteLongCount(CFile& file, DWORD count);
// A list count in the class library's form: a WORD below 0xFFFF, else 0xFFFF and a DWORD.
void JwWriteCount(CFile& file, DWORD count);
// A count written before its list: JwBeginCount leaves room for the long form and answers where
// it stands; once the list is written, JwEndCount puts the count there in the class library's
// form, moving the list up by the four bytes the short form does not need, and leaves the file
// at its end.
ULONGLONG JwBeginCount(CFile& file);
void JwEndCount(CFile& file, ULONGLONG at, DWORD count);

// Little-endian decoding of the bytes the archive read.
inline uint16_t JwDecodeWord(const BYTE* b) { return uint16_t(b[0] | (b[1] << 8)); }
inline uint32_t JwDecodeDword(const BYTE* b) {
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}
inline uint64_t JwDecodeQword(const BYTE* b) {
    return uint64_t(JwDecodeDword(b)) | (uint64_t(JwDecodeDword(b + 4)) << 32);
}
