// Fit-tolerance tables: text files in the host's system data folder that give, for each fit class
// and range of nominal sizes, the upper and lower deviation in micrometres. The files are read
// word by word ("//" starts a comment inside a word):
//   FitToler  N  M  class1 ... classN  lower1 upper1 ... (M bounds in millimetres)
//   then N rows of M deviations: upper, lower for each range ("*" a missing deviation).
// A size s lies in a range when lower < s <= upper. N and M are read as signed 32-bit counts: a
// larger or smaller number counts as the largest or smallest of them.
#pragma once

#include <cstdint>
#include <cstdio>

#include "graventh.h"

// The request and answer of a lookup; the tolerance dialog hands the same block to its callback.
using DimFitLookupBlock = GrvFitLookup;

// Table numbers: 1 the current length table, 2 the user's length table "USERTOL1.DAT", 3 the angle
// table "ANGLETOL.DAT".
inline constexpr int32_t kDimFitTableCurrent = 1, kDimFitTableUser = 2, kDimFitTableAngle = 3;
inline constexpr size_t kDimFitPathSize = 260;

// The system data folder with a trailing backslash, followed by the table's file name (any other
// number: the folder alone), into 260 bytes of `path`; empty when the folder is not known or the
// path does not fit.
const char* DimGetFitTablePath(int32_t table, char* path);

// 0 when the block's class is among the table's first min(N, 200) names; 2 when the first word is
// not "FitToler"; 3 when the class is not there; -1 when the file ends before N and M.
int32_t DimFitTableHasClass(std::FILE* file, const DimFitLookupBlock* block);
// 0 found, the deviations filled; 2 no signature; 3 class not found; 4 no range holds the size;
// -1 the file ends early. Deviations are formatted "%+7.5lf" (positive), "%-7.5lf" (negative) or
// "% 7.6lf" (zero) in millimetres, then trimmed; the values are read back from those texts.
int32_t DimReadFitClass(std::FILE* file, DimFitLookupBlock* block);
// Opens the block's table: 1 when it cannot be opened, else the result of DimReadFitClass.
int32_t DimLookupFitClass(DimFitLookupBlock* block);
// 1 when the class is listed in table 1; 0 when not or when the table cannot be opened.
int32_t DimIsFitClassDefined(const char* fitClass);

// Cuts trailing zeros of a formatted deviation: a non-zero one loses at most two, a zero one all
// its decimals and the point. Texts up to 7 bytes are left as they are.
void DimTrimDeviationText(char* text);
// Looks the class up for the value in table 1: 0 found (upper and lower, 10 bytes each, filled),
// 1 not found; both outputs are emptied first.
int32_t DimLookupFitDeviations(double value, const char* fitClass, char* upper, char* lower);
