// JwReadTiffInfo: the size and resolution of a TIFF file, read from its header and first image
// file directory only (byte order, eight tags); no pixels are read.
#pragma once

#include <afx.h>

#include <cstdint>

struct JwTiffInfo {
    int32_t width;
    int32_t height;
    int32_t xResolution;  // dots per unit, whole numbers
    int32_t yResolution;
    int32_t unitFlag;  // 0 for centimetres, else 1 (not applied to the resolutions)
    int32_t photometric;
    int32_t compression;
    int32_t orientation;
};
static_assert(sizeof(JwTiffInfo) == 32);

inline constexpr int32_t kJwTiffDefaultResolution = 96;

// Byte orders of JwTiffWord and JwTiffDword.
enum JwTiffByteOrder : int { kJwTiffLittleEndian = 0, kJwTiffBigEndian = 1 };

void JwInitTiffInfo(JwTiffInfo& info);
// 1 when the header and directory were read whole and give a width and a height above 0; else 0.
// Whatever the result, a resolution that was not read, reads as 0 or has a zero denominator is
// 96 on return, so a caller may always divide by it.
int JwReadTiffInfo(LPCSTR path, JwTiffInfo& info);
// The RATIONAL a 12-byte directory entry points at; 1 when read whole with a denominator not 0.
int JwReadTiffRational(CFile& file, const BYTE* entry, int byteOrder, uint32_t& numerator, uint32_t& denominator);
uint16_t JwTiffWord(const BYTE* value, int byteOrder);
uint32_t JwTiffDword(const BYTE* value, int byteOrder);
