// The tables of kind-code ranges: their dimension categories (the ranges do not overlap) and the
// sets of linear parts by selector.
#include "dimension/attributes/dim_kind_category.h"

#include <initializer_list>

namespace {

// Answers questions about kind codes from two constant tables of inclusive ranges, one giving a
// category and the other the selectors that accept a kind. Lookups scan from the top and stop at
// the first range that holds the code; a code in no range yields 0.
struct KindRange {
    int32_t first;
    int32_t last;
    int32_t category;
};

constexpr KindRange kRanges[] = {
    {106, 107, 10}, {108, 109, 9},  {110, 119, 1},  {120, 129, 2},  {130, 139, 3},  {140, 145, 4},
    {146, 148, 2},  {150, 159, 5},  {160, 169, 6},  {170, 179, 7},  {180, 189, 8},  {190, 190, 3},
    {191, 191, 1},  {192, 192, 11}, {193, 193, 2},  {194, 194, 11}, {195, 195, 4},  {196, 197, 11},
    {198, 198, 3},  {199, 199, 11}, {310, 319, 13}, {320, 329, 12}, {370, 379, 14},
};

// Kind-code ranges and the selectors whose part sets hold them, as a bit per selector.
struct PartSetRange {
    int32_t first;
    int32_t last;
    uint32_t selectors;
};

// Each selector becomes the bit of its own number: {2, 3, 5} gives 4 + 8 + 32 = 44.
constexpr uint32_t Selectors(std::initializer_list<int> list) {
    uint32_t bits = 0;
    for (int s : list) bits |= 1u << s;
    return bits;
}

constexpr PartSetRange kPartSets[] = {
    {110, 111, Selectors({2, 3, 5})}, {112, 113, Selectors({1, 4, 6})}, {114, 117, Selectors({6})},
    {118, 119, Selectors({1, 4, 6})}, {160, 162, Selectors({2, 3})},    {163, 164, Selectors({1, 6})},
};

}  // namespace

// Shifts the ranges of categories 5, 6 and 13 onto 110 to 119: 155 becomes 115, 163 becomes 113
// and 312 becomes 112. The category must be the kind's own, since it is not checked here.
int32_t DimFoldKindOntoLinear(int32_t kind, int32_t category) {
    switch (category) {
        case 5:
            return kind - 40;
        case 13:
            return kind - 200;
        case 6:
            return kind - 50;
        default:
            return kind;
    }
}

int32_t DimGetKindCategory(int32_t kind) {
    for (const KindRange& range : kRanges) {
        if (kind >= range.first && kind <= range.last) return range.category;
    }
    return 0;
}

// Wider than the category table: 105 passes here although it has no category.
int32_t DimIsDimensionPartKind(int32_t kind) { return (kind >= 100 && kind <= 200) || (kind >= 310 && kind <= 400); }

int32_t DimIsCategorizedKind(int32_t kind) {
    const int32_t category = DimGetKindCategory(kind);
    // Category 14, kinds 370 to 379, is deliberately counted as not categorized.
    return category != 0 && category != 14;
}

int32_t DimKindInPartSet(int32_t selector, int32_t kind) {
    // Keeps the shift below within the bits that the table uses.
    if (selector < 1 || selector > 6) return 0;
    for (const PartSetRange& range : kPartSets) {
        // For kind 113 the bits are 2 + 16 + 64 = 82, so selector 4 gives 1 and selector 5 gives
        // 0.
        if (kind >= range.first && kind <= range.last) return (range.selectors >> selector) & 1;
    }
    return 0;
}
