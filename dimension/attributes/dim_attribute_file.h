// The dimension attribute file: the ini file that the host configuration names ("CONFIG" /
// "DIMATTRFILE"), with the library's own settings in sections PROPORTION, PREFIXSTRING,
// MULTICONFIG, MANUALCOLOR and ANGLE_UINT. Every operation fetches the path again; when the host
// has no such setting the path of the previous operation stays (empty at load). Integers are
// written in their documented widths ("%1d" keeps one character, "%2d" two ...).
#pragma once

#include <cstddef>
#include <cstdint>

// The path the next ini access uses: fetched from the host ("DIMATTRFILE_CHINESE" instead when
// `chinese` is set and the host's language is 2052).
const char* DimAttributeFilePath(bool chinese = false);

// A key of the file read as text into `value` (at most size - 1 characters) and as an integer.
int32_t DimReadAttributeKey(const char* section, const char* key, const char* fallback, size_t size);
// Writes `value` formatted with "%<width>d" and cut to `width` characters.
void DimWriteAttributeKey(const char* section, const char* key, int32_t value, int width);

int32_t DimGetProportionFlags(int32_t* styleFlag, int32_t* heightFlag, int32_t* textColourFlag, int32_t* lineColourFlag,
                              int32_t* leadColourFlag);
void DimSetProportionFlags(int32_t styleFlag, int32_t heightFlag, int32_t textColourFlag, int32_t lineColourFlag,
                           int32_t leadColourFlag);
int32_t DimGetNonChamferSignFlag();
void DimSetNonChamferSignFlag(int32_t flag);
int32_t DimGetArcSignFlags(int32_t* diameterFlag, int32_t* radiusFlag, uint16_t* auxArcMode);
void DimSetArcSignFlags(int32_t diameterFlag, int32_t radiusFlag, int32_t auxArcMode);
int32_t DimGetDisplayFormFlags(int32_t* displayForm, int32_t* autoMode);
void DimSetDisplayFormFlags(int32_t displayForm, int32_t autoMode);
int32_t DimGetDecimalEscapeFlags(int32_t* decimal, int32_t* escape);
void DimSetDecimalEscapeFlags(int32_t decimal, int32_t escape);
int32_t DimGetBreakCount(int32_t* count);
void DimSetBreakCount(int32_t count);
int32_t DimGetCommaMode(int32_t* mode);
void DimSetCommaMode(int32_t mode);
void DimSetUnitCode(int32_t mode, int32_t unit);  // mode 0 the length unit, else the angle unit

// The prefix list of the host's language (PREFIX_ENG, _KOR, _CHN or _JPN). The getter reads it
// into `text` (1024 bytes) with the caller's text as default and writes the value back, so that
// the key exists afterwards.
void DimGetPrefixString(char* text);
void DimSetPrefixString(const char* text);
const char* DimPrefixKey();

int32_t DimGetMultiConfig(int32_t* drawForm, int32_t* sortNo, int32_t* maxCount, double* distance, int32_t* arrowNo,
                          int32_t* centreDraw);
void DimSetMultiConfig(int32_t drawForm, int32_t sortNo, int32_t maxCount, double distance, int32_t arrowNo,
                       int32_t centreDraw);
int32_t DimGetNoCheckMultiCircle();
void DimSetNoCheckMultiCircle(int32_t value);
void DimGetArcLengthArcMode(int32_t* mode);
void DimSetArcLengthArcMode(int32_t mode);
