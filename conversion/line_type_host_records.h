// Reading a host line type's definition and writing little-endian values into an output file,
// shared by the line-type table's export steps.
#pragma once

#include <afx.h>

#include <cstdint>

// A host line type of the current drawing: its pitch count and the 12 doubles of its pattern
// record; false when there is no drawing or the entry is not defined.
bool ConvReadHostLineType(int h, uint16_t* count, double pitches[12]);
void ConvWriteDword(CFile& file, DWORD value);
void ConvWriteDouble(CFile& file, double value);
