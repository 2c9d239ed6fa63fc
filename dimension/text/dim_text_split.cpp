// Splitting a dimension text back into prefix, number and suffix: by the value record's format
// when the text has one, else by the first number in the text; double-byte characters are copied
// whole so a trail byte is never read as a backslash.
#include "dimension/text/dim_text_split.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_kind_category.h"
#include "dimension/attributes/dim_units.h"
#include "dimension/text/dim_text_chars.h"
#include "dimension/text/dim_value_format.h"
#include "dimension/text/dim_value_group_records.h"
#include "dimension/text/dim_value_text.h"
#include "host/host_coordinates.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"

namespace {

using namespace host_record;

// DimSplitText reads the element, tries its value record first and falls back to scanning the
// string, so a text whose formatted value cannot be found still gets its three parts. Both ways
// end in Put, which holds every part to the caller's 256-byte buffers. DimGetTextPrecision works
// separately and asks three sources in turn: the value record, the owner group's header and the
// string itself. Reading a value record also updates the module's shared record state, so neither
// entry is a pure query.
constexpr size_t kPartBytes = 256;
constexpr char kInchMark = '"';
constexpr size_t kGroupPrecision = 46;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A digit or '-' that starts the number: followed by the end, '.' or ')', or by a digit, ',' or
// a blank that is not followed by '-'.
bool StartsNumber(const std::string& text, size_t at) {
    if (!IsDigit(text[at]) && text[at] != '-') {
        return false;
    }
    const char next = at + 1 < text.size() ? text[at + 1] : 0;
    if (next == 0 || next == '.' || next == ')') {
        return true;
    }
    // In "3x45" the 3 fails because x follows it, and the number starts at the 4. In "12-5" both
    // digits fail because of the minus, and the minus itself starts the number.
    const char after = at + 2 < text.size() ? text[at + 2] : 0;
    return (IsDigit(next) || next == ',' || next == ' ') && after != '-';
}

void Put(char* out, const std::string& text) { DimCopyCut(out, text.c_str(), kPartBytes - 1); }

// The split of a text without a record: prefix up to the number, the number without separators
// (unless they are kept), the rest as suffix.
void GenericSplit(const std::string& text, int32_t* grouping, char* prefix, char* number, char* suffix) {
    std::string before, digits;
    size_t at = 0;
    while (at < text.size() && !StartsNumber(text, at)) {
        size_t bytes = DimCharBytes(text.c_str() + at);
        // A backslash with U or u is taken as seven bytes, so digits inside it cannot start the
        // number: "\U+00D812" gives the prefix "\U+00D8" and the number "12". The minimum keeps a
        // cut-off sequence inside the string.
        if (text[at] == '\\' && at + 1 < text.size() && (text[at + 1] == 'U' || text[at + 1] == 'u')) {
            bytes = std::min<size_t>(7, text.size() - at);
        }
        before.append(text, at, bytes);
        at += bytes;
    }
    // A minus behind a prefix joins two parts and is no sign: "12-5" gives the prefix "12-" and
    // the number "5". With nothing before it the minus stays in the number, as in "-5".
    if (at < text.size() && text[at] == '-' && !before.empty()) {
        before += '-';
        ++at;
    }
    *grouping = -1;
    const bool keep = DimGetTextSettings().keepSeparators != 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (!IsDigit(c) && c != '-' && c != '.' && c != ',' && c != ' ' && c != kInchMark) {
            break;
        }
        const bool separator = c == ',' || c == ' ';
        // The first separator met decides the grouping: "1,234.5" answers 1 and the number
        // "1234.5", or "1,234.5" when separators are kept.
        if (separator && *grouping == -1) {
            *grouping = c == ',' ? 1 : 2;
        }
        if (!separator || keep) {
            digits += c;
        }
    }
    if (*grouping == -1) {
        *grouping = 0;
    }
    // Without a number the scan has reached the end of the string, so the whole text becomes the
    // prefix and the other two parts are empty.
    Put(prefix, before);
    Put(number, digits);
    Put(suffix, text.substr(at));
}

// The split by the value record: the value formatted as the record says, found in the text.
bool SplitByRecord(uint64_t element, const uint8_t* record, const std::string& text, int32_t* grouping, char* prefix,
                   char* number, char* suffix) {
    DimValueRecord value{};
    value.element = element;
    // A false answer, here or when the number is not found below, sends DimSplitText to the
    // generic split, which sets the grouping anew.
    if (!DimReadValueRecord(&value)) {
        return false;
    }
    const int32_t category = DimGetKindCategory(Get<uint16_t>(record, kKind));
    const int32_t mode = value.zeroSuppression != 0 ? 4 : 3;
    double v = value.value, base = 0;
    const uint64_t group = HostGetOwnerGroup(element);
    // The base value must stay unscaled. Category 7 takes it off before scaling and adds it back
    // later; category 14 only adds it. With scale 2, base 100 and no layer conversion, a category
    // 7 value of 150 gives (150 - 100) * 2 + 100 = 200.
    if (category == 7 || category == 14) {
        base = DimGetChainBaseValue(group);
        if (category == 7) v -= base;
    }
    double scale = 1;
    if (DimGetGroupScale(element, &scale)) {
        v *= scale;
    }
    if (category != 3) {
        HostLengthToStored(Layer(record), &v);
    }
    if (category == 7 || category == 14) {
        v += base;
    }
    const int32_t unit = DimGetGroupUnitCode(element);
    v = DimLengthToUnitCode(unit, v);
    char formatted[kPartBytes];
    DimFormatValue(v, formatted, mode, value.precision, value.grouping);
    *grouping = value.grouping;
    std::string found[3];
    // Each buffer can hold the whole text and its terminator, since any one part may take all of
    // it.
    for (auto& part : found) part.assign(text.size() + 1, '\0');
    if (!DimFindFormattedNumber(formatted, text.c_str(), found[0].data(), found[1].data(), found[2].data())) {
        return false;
    }
    std::string before = found[0].c_str(), digits = found[1].c_str(), after = found[2].c_str();
    // Unit 4 is inch. The mark belongs to the number, so one left at the head of the suffix is
    // dropped.
    if (!after.empty() && after[0] == kInchMark && unit == 4) {
        after.erase(0, 1);
    }
    // For an old-form record a neighbouring part that begins with a number of 1 or more is
    // dropped. The conversion reads only the leading number, so "2x" gives 2 and goes, while "R"
    // gives 0 and stays.
    if (!DimHasCurrentValueRecord(element)) {
        if (std::atof(before.c_str()) >= 1) before.clear();
        if (std::atof(after.c_str()) >= 1) after.clear();
    }
    // When the number was found without its decimals, "12" in "12.00" leaves ".00" behind, which
    // is no suffix.
    if (after.size() >= 2 && after[0] == '.' && after[1] == '0' && std::atof(text.c_str()) >= 1) {
        after.clear();
    }
    if (std::atof(after.c_str()) > 0) {
        after.clear();
    }
    Put(prefix, before);
    Put(number, digits);
    Put(suffix, after);
    return true;
}

}  // namespace

int32_t DimSplitText(uint64_t text, int32_t* grouping, char* prefix, char* number, char* suffix) {
    // The parts are emptied before any check, so they are valid strings even on failure; the
    // grouping is not written then.
    prefix[0] = number[0] = suffix[0] = 0;
    uint8_t record[kHostEntityRecordBytes];
    if (text == 0 || HostReadEntity(text, 0, record) == nullptr || Type(record) != kText) {
        DimClearSplitSource();
        return 0;
    }
    const char* own = Text(record);
    const std::string string = own != nullptr ? own : "";
    if (!SplitByRecord(text, record, string, grouping, prefix, number, suffix)) {
        const DimTextSettings& settings = DimGetTextSettings();
        // The source text set beforehand replaces the element's string here only; the split by
        // record has already worked on the element's own string. It is copied before the source is
        // cleared below.
        GenericSplit(settings.splitSource != 0 ? std::string(settings.splitSourceText) : string, grouping, prefix,
                     number, suffix);
    }
    DimClearSplitSource();
    return 1;
}

int32_t DimGetTextPrecision(uint64_t text, int32_t* precision) {
    *precision = 0;
    uint8_t record[kHostEntityRecordBytes];
    if (text == 0 || HostReadEntity(text, 0, record) == nullptr || Type(record) != kText) {
        return 0;
    }
    const uint16_t kind = Get<uint16_t>(record, kKind);
    // Together the two conditions admit kinds 106 to 200 and 310 to 400. Kinds 101 to 105, the
    // tolerance texts, are left out.
    if (kind <= 105 || !((kind >= 100 && kind <= 200) || (kind >= 310 && kind <= 400))) {
        return 0;
    }
    DimValueRecord value{};
    value.element = text;
    if (DimReadValueRecord(&value) && DimGetTextSettings().ignoreRecordPrecision == 0) {
        *precision = value.precision;
        return 1;
    }
    const uint64_t group = HostGetOwnerGroup(text);
    uint8_t header[kHostEntityRecordBytes];
    // The group's word is handed on as it stands, without the mapping that value records apply to
    // negative codes.
    if (group != 0 && HostReadEntity(group, 0, header) != nullptr && Type(header) == kGroup) {
        *precision = Get<uint16_t>(header, kGroupPrecision);
        return 1;
    }
    const char* own = Text(record);
    const std::string s = own != nullptr ? own : "";
    size_t start = s.size();
    // The number starts at three digits in a row, or at one or two digits followed by a point or
    // the end. In "M8x1.5" the 8 is passed over and the 1 is taken.
    for (size_t at = 0; at < s.size() && start == s.size(); ++at) {
        size_t run = 0;
        while (at + run < s.size() && IsDigit(s[at + run]) && run < 3) ++run;
        const char after = at + run < s.size() ? s[at + run] : 0;
        if (run == 3 || (run >= 1 && (after == '.' || after == 0))) {
            start = at;
        }
    }
    // Searching from the number's start skips points in the prefix. "12.50" has its point at 2 and
    // gives 5 - 2 - 1 = 2; without a number the search starts at the end, finds nothing and gives
    // 0.
    const size_t dot = s.find('.', start);
    *precision = dot == std::string::npos ? 0 : static_cast<int32_t>(s.size() - dot - 1);
    return 1;
}
