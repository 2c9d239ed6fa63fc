// The real drawings the import tests read, and what the import of each numbered one makes with
// the default rules: its records and the host entities built by category, the elements left out
// by a rule and the refusals reported.
#pragma once

#include <afx.h>

#include <array>
#include <vector>

namespace jwtest {

// The numbered drawings, then the block drawings.
inline const char* const kImportSamples[] = {"Test1.jww",
                                             "Test2.jww",
                                             "Test3.jww",
                                             "Test4.jww",
                                             "Test5.jww",
                                             "Test6.jww",
                                             "Test7.jww",
                                             "blocks/2blocks.jww",
                                             "blocks/out1_in2.jww",
                                             "blocks/3blocks.jww",
                                             "blocks/copy-block.jww"};

// Records and host entities by category: lines, curves (circles, arcs, ellipses and elliptic
// arcs), points, texts, block inserts (top-level groups).
using Categories = std::array<int, 5>;

struct SampleAccounting {
    const char* file;
    Categories records;
    Categories built;
    int leftOut;              // auxiliary elements the sub-line rules leave out
    std::vector<UINT> codes;  // the refusals reported, in order
};

// With the default rules the numbered drawings hold nothing to refuse or leave out: every record
// becomes its host entity.
inline const std::vector<SampleAccounting>& AccountedSamples() {
    static const std::vector<SampleAccounting> samples = {
        {"Test1.jww", {1642, 4, 4, 36, 0}, {1642, 4, 4, 36, 0}, 0, {}},
        {"Test2.jww", {38, 4, 6, 23, 0}, {38, 4, 6, 23, 0}, 0, {}},
        {"Test3.jww", {104, 6, 33, 56, 0}, {104, 6, 33, 56, 0}, 0, {}},
        {"Test4.jww", {72, 1, 18, 21, 0}, {72, 1, 18, 21, 0}, 0, {}},
        {"Test5.jww", {46, 0, 0, 43, 0}, {46, 0, 0, 43, 0}, 0, {}},
        {"Test6.jww", {1641, 67, 19, 235, 0}, {1641, 67, 19, 235, 0}, 0, {}},
        {"Test7.jww", {4083, 5, 26, 93, 0}, {4083, 5, 26, 93, 0}, 0, {}},
    };
    return samples;
}

}  // namespace jwtest
