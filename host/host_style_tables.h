// The wrappers of the drawing's colour, line-type and line-width tables, the default style
// values of new entities, and the further drawing messages of the same number range. A refused
// read leaves every output untouched; the count and lookup wrappers store their output whatever
// the host answers.
#pragma once

#include <cstdint>

#include "host/host_style_records.h"

// Colours.
int32_t HostGetColorEntry(uint64_t drawing, uint16_t index, uint16_t mode, uint32_t* colour, uint8_t* inUse);
int32_t HostGetColorTable(uint64_t drawing, uint32_t* colours, uint8_t* flags);  // 1024 + 256 bytes
int32_t HostGetColorCount(uint64_t drawing, uint16_t* count);
int32_t HostSetColorEntry(uint64_t drawing, uint16_t index, int32_t colour);
int64_t HostColorEntryMessage2271(uint64_t drawing, uint16_t index);
int32_t HostAddColor(uint64_t drawing, int32_t colour, int16_t* index);   // 0 = added
int32_t HostFindColor(uint64_t drawing, int32_t colour, int16_t* index);  // nonzero = found
int32_t HostColorLookup2300(uint64_t drawing, int32_t value, int16_t* index);
int64_t HostColorMessage2274();
int64_t HostColorMessage2275();
uint32_t HostGetBackgroundColor();
int64_t HostColorMessage2277(uint32_t value);
int64_t HostColorMessage2278();
int64_t HostColorMessage2279(uint32_t value);
int64_t HostColorMessage2280(uint32_t value);

// Line types. Names travel in 257 bytes: a longer name is refused without sending.
int32_t HostGetLineTypeEntry(uint64_t drawing, uint8_t index, uint8_t* defined, uint16_t* value, uint8_t* pattern);
int32_t HostGetLineTypeTable(uint64_t drawing, uint8_t* flags, uint16_t* values, uint8_t* patterns);
int32_t HostGetLineTypeName(uint64_t drawing, uint8_t index, uint8_t* defined, char* name);
int32_t HostGetLineTypeNames(uint64_t drawing, uint8_t* flags, char* names);  // 32 + 8224 bytes
int32_t HostLineTypeMessage2285(uint64_t drawing, uint8_t index);
int32_t HostGetLineTypeValue2286(uint64_t drawing, double* value);
// Defines a line type (2287): the host's answer, 0 meaning defined; -1 when the name does not fit
// and nothing was sent. The new index is written in every case.
int64_t HostDefineLineType(uint64_t drawing, uint16_t number, const uint8_t* pattern, const char* name, uint8_t* index);
int64_t HostSetLineTypePattern(uint64_t drawing, uint8_t index, uint16_t number, const uint8_t* pattern);
int64_t HostSetLineTypeName(uint64_t drawing, uint8_t index, const char* name);
// The byte goes in at byte 8 of the request before the send.
int32_t HostLineTypeMessage2290(uint64_t drawing, uint16_t number, const uint8_t* pattern, const uint8_t* byte);
int32_t HostGetLineTypeCount(uint64_t drawing, uint16_t* count);

// Line widths.
int32_t HostGetLineWidthEntry(uint64_t drawing, uint8_t index, uint8_t* inUse, double* width, int32_t* value);
int32_t HostGetLineWidthTable(uint64_t drawing, uint8_t* flags, double* widths, int32_t* values);
int64_t HostSetLineWidthEntry(uint64_t drawing, uint8_t index, double width, int32_t value);
int32_t HostLineWidthMessage2294(uint64_t drawing, uint8_t index);
int32_t HostLineWidthLookup2296(uint64_t drawing, double width, uint8_t* index);
int64_t HostFindLineWidth(uint64_t drawing, double width, int32_t value, uint8_t* index);
int32_t HostGetLineWidthCount(uint64_t drawing, uint16_t* count);
// The first in-use entry whose second value equals `value`, or the first index the host refuses;
// 15 when none matches (15 is also a real index: the conversion takes it as its fallback).
int32_t HostFindLineWidthByValue(uint64_t drawing, int32_t value);

// Defaults of new entities (2007): 0 without sending for a null output.
int32_t HostGetDefaultColor(int16_t* colour);
int32_t HostGetDefaultLineType(uint8_t* lineType);
int32_t HostGetDefaultLineWidth(uint8_t* lineWidth);

// Further drawing messages of the range.
int32_t HostStyleLookup2306(uint64_t drawing, int32_t value, int16_t* result);
int64_t HostStyleMessage2307(uint64_t handle, uint16_t value, uint64_t wide);
int64_t HostStyleMessage2308(uint64_t handle, uint8_t value, uint64_t wide);
int64_t HostStyleMessage2309(uint64_t handle, uint8_t value, uint64_t wide);
int64_t HostDrawingMessage2302(uint64_t value);
int64_t HostUpdateDrawing2303(uint64_t drawing);
int64_t HostUpdateDrawing2304(uint64_t drawing);
int64_t HostUpdateDrawing2305(uint64_t drawing);
double HostMessage2207(uint64_t handle, double a, double b);
int64_t HostMessage2208(uint64_t handle, uint64_t value, int32_t signedValue, uint32_t unsignedValue);
void* HostGetMatrix2209(void* output);  // 52 bytes
double HostGetValue2210();
int64_t HostMessage2016(uint64_t handle, uint64_t a, uint64_t b, uint32_t value);
int64_t HostMessage2236(uint64_t value);
int64_t HostMessage1944();
int32_t HostStubTrue(int32_t ignored);
int64_t HostMessage2003(int64_t a, int64_t b);
int64_t HostMessage1968(uint64_t a, uint64_t b);
int64_t HostMessage1983(uint64_t a, uint64_t b);
int64_t HostMessage1984(uint64_t a, uint64_t b);
int64_t HostMessage1981();
int64_t HostMessage1982(int64_t value);
int64_t HostMessage1982Code(int64_t a, int64_t b);
