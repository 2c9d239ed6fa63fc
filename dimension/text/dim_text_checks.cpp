// Questions about a standing dimension's texts and lines. The line finders search a thin frame
// between two points under the library's search conditions, test each entity and restore the
// conditions before they answer.
#include "dimension/text/dim_text_checks.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_kind_category.h"
#include "dimension/parts/dim_element_helpers.h"
#include "dimension/parts/dim_element_ops.h"
#include "dimension/search/dim_search_conditions.h"
#include "dimension/search/dim_search_state.h"
#include "dimension/text/dim_measure.h"
#include "dimension/text/dim_text_split.h"
#include "dimension/text/dim_value_format.h"
#include "dimension/text/dim_value_group_records.h"
#include "geometry/geo_vector.h"
#include "host/host_current_attributes.h"
#include "host/host_display.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_list.h"
#include "host/host_search.h"

namespace {

using namespace host_record;

constexpr double kPi = 3.14159265358979323846;
constexpr int16_t kConditionSet = 2;
constexpr double kThin = 0.001;

bool Read(uint64_t element, uint8_t* record) { return element != 0 && HostReadEntity(element, 0, record) != nullptr; }
uint16_t Kind(const uint8_t* record) { return Get<uint16_t>(record, kKind); }
std::string StringOf(const uint8_t* record) {
    const char* s = host_record::Text(record);
    return s != nullptr ? s : "";
}

// Saves the host's search conditions and sets the filter of the frame searches along lines.
void BeginFrameSearch(int32_t mode) {
    // Each caller has to reach DimRestoreSearchConditions on every path after this, early returns
    // included, or the host keeps this filter.
    DimSaveSearchConditions();
    HostSetConditionItem3(kConditionSet, 0xA100001);
    HostSetConditionItem13(kConditionSet, 32);
    HostSetConditionItem12(kConditionSet, 1);
    HostSetConditionItem12b(kConditionSet, 2);
    HostSetConditionItem31(kConditionSet, 128);
    HostSetConditionItem14(0, 12);
    HostSetConditionItem16(mode);
}

// Searches the thin frame from a to b: the first result list, 0 when the search failed (-1) or
// found nothing (0). The second list is freed.
int32_t SearchFrame(GeoPoint a, GeoPoint b, double d, uint64_t* list) {
    HostSearchFrame frame = DimThinFrame(a, b, d);
    uint64_t first = 0, second = 0;
    if (HostSearchEntitiesInFrame(&frame, &first, &second) == 0) return -1;
    if (second != 0) HostFreeEntityList(second);
    // An empty list is freed here, so the caller owns a list only when the answer is 1; WalkList
    // then frees it.
    if (first == 0 || HostCountListEntities(first) <= 0) {
        if (first != 0) HostFreeEntityList(first);
        return 0;
    }
    *list = first;
    return 1;
}

// Walks the list until `take` answers true for an entity; frees the list. 1 when one was taken.
template <typename Take>
int32_t WalkList(uint64_t list, Take take) {
    int32_t result = 0;
    HostRewindEntityList(list);
    // Both 0 and -1 end the iteration. A taken entity leaves by break rather than return, so that
    // the iteration is still closed and the list freed below.
    for (int64_t item = HostNextListEntity(list); item != 0 && item != -1; item = HostNextListEntity(list)) {
        if (take(static_cast<uint64_t>(item))) {
            result = 1;
            break;
        }
    }
    HostEndListIteration(list);
    HostFreeEntityList(list);
    return result;
}

// The finders between two points: the search, then the test of each entity; the conditions are
// restored before the answer.
template <typename Accept>
int32_t FindLineBetween(GeoPoint a, GeoPoint b, uint64_t* line, Accept accept) {
    BeginFrameSearch(3);
    uint64_t list = 0;
    const int32_t searched = SearchFrame(a, b, kThin, &list);
    // A search that found nothing clears the caller's line, while a failed search (-1) leaves it
    // as it was. Both answer 0.
    if (searched == 0) *line = 0;
    int32_t result = 0;
    if (searched > 0) {
        *line = 0;
        result = WalkList(list, [&](uint64_t entity) {
            uint8_t record[kHostEntityRecordBytes];
            if (!Read(entity, record) || Type(record) != kLine || !accept(entity, record)) return false;
            *line = entity;
            return true;
        });
    }
    DimRestoreSearchConditions();
    return result;
}

// The smaller angle between two directions, the sense of each ignored.
double AxisAngle(double first, double second) {
    // Directions half a turn apart count as the same axis. For 0.1 and 3.2 the difference is 3.1,
    // and the smaller of 3.1 and pi - 3.1 gives about 0.04.
    double d = std::fmod(std::fabs(first - second), kPi);
    return std::min(d, kPi - d);
}

}  // namespace

void DimResetManualTextColour(uint64_t text) {
    DimValueRecord record{};
    record.element = text;
    // Only a text whose value record has the manual flag is recoloured. The flag is cleared at the
    // end, so a second call stops here.
    if (!DimReadValueRecord(&record) || record.manual == 0) return;
    uint8_t attributes[kTextAttributeBytes] = {};
    HostGetCurrentTextAttributes(attributes);
    int32_t style = 0, height = 0, textColour = 0, lineColour = 0, leadColour = 0;
    DimGetProportionFlags(&style, &height, &textColour, &lineColour, &leadColour);
    const DimAttributeSet& set = DimReadHostAttributes();
    uint8_t entity[kHostEntityRecordBytes];
    if (!Read(text, entity)) return;
    // The colour comes from the dimension attribute set when the text colour flag is on, else from
    // the host's current text attributes. That block starts at kTextAttributes of an entity
    // record, hence the subtraction from the record offset.
    const int16_t colour = textColour != 0 ? dim_set::Get<int16_t>(dim_set::Bytes144(set), dim_set::kTextColour)
                                           : Get<int16_t>(attributes, kColour - kTextAttributes);
    Set<int16_t>(entity, kColour, colour);
    HostEraseEntityDisplay(text, 0);
    DimReplaceElement(text, 0, entity);
    HostRedrawEntity(text, 0);
    record.manual = 0;
    DimStoreValueRecord(&record);
}

void DimConcatGroupTexts(uint64_t group, char* text) {
    std::string out;
    HostMemberWalk walk(group);
    for (uint64_t m = walk.Next(); m != 0; m = walk.Next()) {
        uint8_t record[kHostEntityRecordBytes];
        if (!Read(m, record) || Type(record) != kText || (Kind(record) >= 100 && Kind(record) <= 105)) continue;
        const std::string s = StringOf(record);
        // A string that would not fit is left out whole, though a shorter one after it may still
        // be added. The strict comparison keeps room for the terminator within
        // kDimConcatTextBytes.
        if (out.size() + s.size() < kDimConcatTextBytes) out += s;
    }
    std::memcpy(text, out.c_str(), out.size() + 1);
}

int32_t DimIsParenthesizedText(uint64_t text) {
    DimValueRecord record{};
    record.element = text;
    // A value record decides when there is one; the string is examined only for a text without it.
    if (DimReadValueRecord(&record) == 1) return record.parentheses;
    int32_t grouping = 0;
    char prefix[256] = {}, number[256] = {}, suffix[256] = {};
    if (!DimSplitText(text, &grouping, prefix, number, suffix)) return 0;
    // The opening parenthesis may stand anywhere in the prefix, but the closing one must come
    // first in the suffix: "2x(" with ")" counts, "(" with " )" does not.
    return std::strchr(prefix, '(') != nullptr && suffix[0] == ')' ? 1 : 0;
}

int32_t DimIsEditedValueText(uint64_t text) {
    DimValueRecord record{};
    record.element = text;
    if (DimReadValueRecord(&record) == 1) return record.manual;
    double value = 0, second = 0;
    // Mode 1 measures the geometry, so the stated number is compared with the drawing and not with
    // stored values.
    DimMeasureValue(text, &value, &second, 1);
    int32_t grouping = 0;
    char prefix[256] = {}, number[256] = {}, suffix[256] = {};
    DimSplitText(text, &grouping, prefix, number, suffix);
    const double x = std::atof(number);
    int32_t precision = 0;
    DimGetTextPrecision(text, &precision);
    char formatted[kDimValueTextSize] = {};
    // The measured value is formatted with the text's own precision and grouping, so that a
    // difference due to rounding alone does not count as an edit.
    DimFormatValue(value, formatted, -1, precision, grouping);
    // The formatted number is read without its group separators, as the split number is.
    std::string digits;
    // std::atof stops at a comma, so "1,234.5" would be read as 1 if the separators stayed in.
    for (const char* c = formatted; *c != '\0'; ++c) {
        if (*c != ',' && *c != ' ') digits += *c;
    }
    const double y = std::atof(digits.c_str());
    return std::fabs(x - y) > 1e-4 ? 1 : 0;
}

int32_t DimCollectPartsAlongExtensionLine(uint64_t line, uint64_t* parts, int32_t* flags) {
    // Both arrays are cleared before any test, so the unused slots are zero whatever the answer;
    // the caller must supply kDimPartsAlongLine elements in each.
    for (int32_t i = 0; i < kDimPartsAlongLine; ++i) {
        parts[i] = 0;
        flags[i] = 0;
    }
    const uint64_t group = HostGetOwnerGroup(line);
    if (group == 0) return 0;
    uint8_t own[kHostEntityRecordBytes];
    if (!Read(line, own) || DimGetLinearPartRole(Kind(own)) != 1) return 0;
    const int32_t category = DimGetKindCategory(Kind(own));
    BeginFrameSearch(2);
    double d = kThin;
    if (category == 7 || category == 14) {
        // In categories 7 and 14 the frame is widened from 0.001 to 2.0, except for kinds 170 and
        // 370, which keep the thin one.
        if (Kind(own) != 170 && Kind(own) != 370) d = 2.0;
        uint8_t next[kHostEntityRecordBytes];
        // In these two categories a line that is followed in its group by another line has no
        // parts collected. The conditions are already changed at this point, so they are restored
        // before leaving.
        if (Read(HostNextGroupMember(line), next) && Type(next) == kLine) {
            DimRestoreSearchConditions();
            return 0;
        }
    }
    const GeoPoint s = Point(own, kLineStart), e = Point(own, kLineEnd);
    uint64_t list = 0;
    int32_t n = 0;
    if (SearchFrame(s, e, d, &list) > 0) {
        WalkList(list, [&](uint64_t entity) {
            // The searched line lies in its own frame and has to be skipped, as do entities of
            // other groups.
            if (entity == line || HostGetOwnerGroup(entity) != group) return false;
            uint8_t record[kHostEntityRecordBytes];
            if (!Read(entity, record)) return false;
            const bool lineType = Type(record) == kLine;
            // Besides lines, only kinds 179 and 379 are accepted whatever their entity type, and
            // the kind must belong to a dimension category.
            if (!(lineType || Kind(record) == 179 || Kind(record) == 379) || DimGetKindCategory(Kind(record)) == 0) {
                return false;
            }
            // Answering true stops the walk once the arrays are full, and further parts are
            // dropped. The result of WalkList is not needed, since n tells whether anything was
            // found.
            if (n == kDimPartsAlongLine) return true;
            parts[n] = entity;
            if (lineType) {
                // The flag is 1 when the part's end point is nearer to the end of the searched
                // line than its start point. With that end at (0,10), a part from (0,0) to (0,9)
                // has distances 10 and 1 and gets 1; equal distances give 0, and parts that are no
                // lines keep 0.
                flags[n] = GeoDistance(Point(record, kLineStart), e) > GeoDistance(Point(record, kLineEnd), e) ? 1 : 0;
            }
            ++n;
            return false;
        });
    }
    DimRestoreSearchConditions();
    return n > 0 ? 1 : 0;
}

int32_t DimFindExtensionLineBetween(GeoPoint a, GeoPoint b, uint64_t group, uint64_t* line) {
    const double length = GeoDistance(a, b);
    // The frame can also return lines that merely touch or overrun the stretch from a to b, so the
    // length has to agree with the distance of the points within 1e-4.
    return FindLineBetween(a, b, line, [&](uint64_t entity, const uint8_t* record) {
        const uint16_t kind = Kind(record);
        return HostGetOwnerGroup(entity) == group && DimGetKindCategory(kind) != 0 &&
               (kind == 110 || kind == 111 || kind == 150) &&
               std::fabs(GeoDistance(Point(record, kLineStart), Point(record, kLineEnd)) - length) <= 1e-4;
    });
}

int32_t DimFindParallelLineBetween(GeoPoint a, GeoPoint b, uint64_t, uint64_t* line) {
    const double along = GeoSafeAtan2(b.y - a.y, b.x - a.x);
    return FindLineBetween(a, b, line, [&](uint64_t, const uint8_t* record) {
        const GeoPoint s = Point(record, kLineStart), e = Point(record, kLineEnd);
        // Category 0 keeps out the lines of dimensions. The tolerance is in radians, about 0.03
        // degrees, and a line drawn from b towards a passes as well because AxisAngle ignores the
        // sense.
        return DimGetKindCategory(Kind(record)) == 0 && AxisAngle(GeoSafeAtan2(e.y - s.y, e.x - s.x), along) <= 5e-4;
    });
}
