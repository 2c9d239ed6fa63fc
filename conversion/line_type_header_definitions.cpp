// The JW line-type definitions an export writes into the header: the standard, random and
// double-length types, the SXF colour names, the SXF standard line types and the places of the
// 16 SXF user line types that are filled in the written file when first used.
#include "conversion/line_type_conversion_table.h"
#include "jw/jw_header.h"

namespace {

// One JW line type as the header stores it. The type number is held in each row because the table
// has gaps, so a row's position says nothing about its type.
struct Definition {
    int type;
    // The pattern is a 32-bit dot mask, and bits is the length of its repeating unit. A unit
    // shorter than 32 is repeated to fill the mask: type 5 has the 16-bit unit F99F twice. Read
    // cyclically, that unit is 10 dots set, 2 clear, 2 set, 2 clear, the row {10, 2, 2, 2} that
    // MatchStandardPattern answers with type 5.
    DWORD pattern, bits, pitch, printPitch;
};

// Types 2 to 8 must stay in step with the rows of MatchStandardPattern, which returns row index
// plus 2. Types 11 to 15 share one mask and have a dot count of 0, so they differ only in their
// pitches. Types 1, 10 and 20 to 30 have no row and keep what the header already holds.
const Definition kStandard[] = {
    {2, 0x99999999, 4, 1, 10},   {3, 0xC3C3C3C3, 8, 1, 10},   {4, 0xE7E7E7E7, 8, 1, 10},   {5, 0xF99FF99F, 16, 1, 10},
    {6, 0xFFF99FFF, 32, 1, 10},  {7, 0xF24FF24F, 16, 1, 10},  {8, 0xFFF24FFF, 32, 1, 10},  {9, 0x22222222, 4, 1, 10},
    {11, 0xCCB2B32A, 0, 3, 5},   {12, 0xCCB2B32A, 0, 4, 10},  {13, 0xCCB2B32A, 0, 5, 15},  {14, 0xCCB2B32A, 0, 6, 20},
    {15, 0xCCB2B32A, 0, 7, 25},  {16, 0xFFF99FFF, 32, 2, 20}, {17, 0xFFF24FFF, 32, 2, 20}, {18, 0xFFFE7FFF, 32, 2, 20},
    {19, 0xFFFE7FFF, 32, 4, 40}, {31, 0xFFFFFFFF, 32, 1, 10}, {32, 0xFE3FFE3F, 16, 1, 15}, {33, 0xF00FF00F, 16, 1, 24},
    {34, 0xFFFBBFFF, 32, 1, 15}, {35, 0xFFEEEFFF, 32, 1, 17}, {36, 0xFFBBBBFF, 32, 1, 19}, {37, 0x10101010, 8, 1, 7},
    {38, 0xFFFDBFFF, 32, 1, 19}, {39, 0xFFF6DFFF, 32, 1, 24}, {40, 0xFFE083FF, 32, 1, 9},  {41, 0xFC7FF11F, 32, 1, 17},
    {42, 0xFF8421FF, 32, 1, 11}, {43, 0xF8FF888F, 32, 1, 19}, {44, 0xFE10843F, 32, 1, 13}, {45, 0xF9FF249F, 32, 1, 20},
    {46, 0xFFFFFFFF, 32, 1, 10}};

const char* const kColorNames[16] = {"black",     "red",      "green",     "blue",    "yellow", "magenta",
                                     "cyan",      "white",    "deeppink",  "brown",   "orange", "lightgreen",
                                     "lightblue", "lavender", "lightgray", "darkgray"};

// Position is meaning here: entry n sits at index n - 1 and names JW type 30 + n, so "dashed" is
// entry 2 and type 32.
const char* const kLineTypeNames[16] = {"continuous",
                                        "dashed",
                                        "dashed spaced",
                                        "long dashed dotted",
                                        "long dashed double-dotted",
                                        "long dashed triplicate-dotted",
                                        "dotted",
                                        "chain",
                                        "chain double dash",
                                        "dashed dotted",
                                        "double-dashed dotted",
                                        "dashed double-dotted",
                                        "double-dashed double-dotted",
                                        "dashed triplicate-dotted",
                                        "double-dashed triplicate-dotted",
                                        "undefined"};

// Segment counts and pitches of SXF entries 2 .. 15.
struct SxfPitches {
    // Number of leading pitches in use; the initializer leaves the rest of the array at 0.
    int count;
    double pitches[10];
};
// Dash and gap lengths alternate, so each count is even. Index 0 is entry 2, because entries 1 and
// 16, whose masks are solid, get no pitches.
const SxfPitches kSxfPitches[14] = {{2, {6, 1.5}},
                                    {2, {6, 6}},
                                    {4, {12, 1.5, 0.25, 1.5}},
                                    {6, {12, 1.5, 0.25, 1.5, 0.25, 1.5}},
                                    {8, {12, 1.5, 0.25, 1.5, 0.25, 1.5, 0.25, 1.5}},
                                    {2, {0.25, 1.5}},
                                    {4, {12, 1.5, 3.5, 1.5}},
                                    {6, {12, 1.5, 3.5, 1.5, 3.5, 1.5}},
                                    {4, {6, 1.5, 0.25, 1.5}},
                                    {6, {6, 1.5, 6, 1.5, 0.25, 1.5}},
                                    {6, {6, 1.5, 0.25, 1.5, 0.25, 1.5}},
                                    {8, {6, 1.5, 6, 1.5, 0.25, 1.5, 0.25, 1.5}},
                                    {8, {6, 1.5, 0.25, 1.5, 0.25, 1.5, 0.25, 1.5}},
                                    {10, {6, 1.5, 6, 1.5, 0.25, 1.5, 0.25, 1.5, 0.25, 1.5}}};

void Define(CJwHeader& header, const Definition& d) {
    header.SetLineTypePattern(d.type, d.pattern);
    header.SetLineTypeDotCount(d.type, d.bits);
    header.SetLineTypePitch(d.type, d.pitch);
    header.SetLineTypePrintPitch(d.type, d.printPitch);
}

}  // namespace

// Works from the constant tables alone and leaves m_map and m_userCount untouched. It has to run
// before the header is written, since user line types are later filled into the written file in
// place.
void LineTypeConversionTable::BuildFromHost(CJwHeader& header) {
    for (const Definition& d : kStandard) {
        Define(header, d);
    }
    const DWORD random[5] = {1, 1, 2, 2, 2};
    for (int i = 0; i < 5; ++i) {
        header.SetRandomLineParam(i, random[i]);
        header.SetRandomLinePrintParam(i, random[i]);
    }
    for (int n = 1; n <= 16; ++n) {
        header.SetSxfColorName(n, kColorNames[n - 1]);
        header.SetSxfLineTypeName(n, kLineTypeNames[n - 1]);
    }
    for (int n = 2; n <= 15; ++n) {
        header.SetSxfLineTypeSegmentCount(n, static_cast<DWORD>(kSxfPitches[n - 2].count));
        // Copies all ten slots, not just the used ones, so the unused tail is set to 0.
        // kFilePitches must not exceed the size of the pitches array.
        for (int j = 0; j < kFilePitches; ++j) {
            header.SetSxfLineTypePitch(n, j, kSxfPitches[n - 2].pitches[j]);
        }
    }
    // Entries 17 to 32 become JW types 47 to 62, the numbers AutomaticLineType hands out as 46 +
    // m_userCount.
    for (int n = 17; n <= 32; ++n) {
        CString name;
        name.Format("LType_%d", n);
        // Blanks fill the name to its full field width, so a longer name can later replace it
        // without moving the data behind it. "LType_17" has 8 characters and gets 102 blanks.
        while (name.GetLength() < kNameBytes) {
            name += ' ';
        }
        header.SetSxfLineTypeName(n, name);
        // An empty mask holds the place until a host line type claims it.
        Define(header, {30 + n, 0, 8, 1, 18});
    }
}
