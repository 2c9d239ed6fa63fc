// The module state that the tolerance code shares with the value records: the current dimension
// text and the file name of the current fit-tolerance table.
#pragma once

#include <cstdint>

void DimSetCurrentText(uint64_t text);
uint64_t DimGetCurrentText();
// Sets the current table file name (at most 19 characters); a non-empty name is then used as it is.
void DimSetFitTableFileName(const char* name);
// The current table file name into 20 bytes of `name`; when none is set yet, the name of table
// n (DIM_FITFILE / DIM_CURRENT_FITFILENO) of section DIM_FITFILE_NAME of "CMDDLGLO.INI", at most
// 15 characters, "TolerDim.dat" by default, which is then kept.
const char* DimGetFitTableFileName(char* name);
