// The table of kind-code ranges and their dimension categories. The ranges do not overlap.
#include "dimension/dim_kind_category.h"

namespace {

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

}  // namespace

int32_t DimGetKindCategory(int32_t kind) {
    for (const KindRange& range : kRanges) {
        if (kind >= range.first && kind <= range.last) return range.category;
    }
    return 0;
}
