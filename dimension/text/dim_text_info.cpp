// Reading a dimension text into its editing record and writing it back: the text split by its
// value record, the value in its shown unit, the new string composed from the parts, then the
// dimension's other parts following the changed text.
#include "dimension/text/dim_text_info.h"

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_kind_category.h"
#include "dimension/attributes/dim_settings_files.h"
#include "dimension/attributes/dim_units.h"
#include "dimension/parts/dim_element_ops.h"
#include "dimension/search/dim_search_state.h"
#include "dimension/text/dim_angle_text.h"
#include "dimension/text/dim_auxiliary_records.h"
#include "dimension/text/dim_carrier.h"
#include "dimension/text/dim_frame_lines.h"
#include "dimension/text/dim_measure.h"
#include "dimension/text/dim_text_chars.h"
#include "dimension/text/dim_text_mask.h"
#include "dimension/text/dim_text_rebuild.h"
#include "dimension/text/dim_text_split.h"
#include "dimension/text/dim_value_format.h"
#include "dimension/text/dim_value_group_records.h"
#include "dimension/text/dim_value_text.h"
#include "dimension/tolerance/dim_tolerance_place.h"
#include "dimension/tolerance/dim_tolerance_read.h"
#include "geometry/geo_text.h"
#include "geometry/geo_vector.h"
#include "host/host_coordinates.h"
#include "host/host_display.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_language.h"
#include "host/host_tolerance.h"

namespace {

using namespace host_record;

// Turns a dimension text into a DimTextInfo and writes the edited record back. DimReadTextInfo
// fills the record that DimApplyTextInfo consumes, so it has to run first. Besides that record,
// both work through the shared DimTextChange() state, which holds the string buffer, the corners,
// the measuring scale, the search distance and the tolerance set. The write keeps a fixed order:
// string and size, value record, tolerance texts, the dimension's other parts, frame lines, then
// the mask, because later steps take their places from earlier ones.
constexpr size_t kGroupType = 32, kGroupSubType = 34, kGroupRescaled = 38, kGroupVariant = 40;
constexpr int32_t kSeparatorBytes = 20;
constexpr char kInchMark = '"';

// A zero handle fails here without a call to the host, so the result of a lookup can be passed
// straight in.
bool Read(uint64_t element, uint8_t* record) { return element != 0 && HostReadEntity(element, 0, record) != nullptr; }
uint16_t Kind(const uint8_t* record) { return Get<uint16_t>(record, kKind); }
uint16_t Word(const uint8_t* record, size_t offset) { return Get<uint16_t>(record, offset); }

// The corners of the text's present frame into the state, with the text width.
void StoreCorners(uint8_t* record) {
    DimTextChangeState& state = DimTextChange();
    // The frame is updated in the caller's record before the corners are taken from it, since a
    // changed string or height changes the box. Corners 1 and 2 lie along the text, so their
    // distance is the width.
    GeoUpdateTextFrame(record);
    GeoPoint* c = state.corners;
    GeoTextEntityCorners(record, &c[0], &c[1], &c[2], &c[3]);
    state.textWidth = GeoDistance(c[1], c[2]);
}

// The scale reaches the measurement through the shared state, not as an argument. It goes back to
// 0 at once, or the next measurement made elsewhere would still find it.
void MeasureScaled(uint64_t text, double scale, double* value, double* second) {
    DimTextChangeState& state = DimTextChange();
    state.measuringScale = scale;
    DimMeasureValue(text, value, second, 0);
    state.measuringScale = 0;
}

// The separator between a value and a differing second value (string 113 of the resource library).
std::string Separator() {
    // The buffer is zeroed and one byte longer than the length given to the host, so the string
    // stays terminated. If the library does not load, the separator is empty and the two values
    // stand directly together.
    char text[kSeparatorBytes + 1] = {};
    HMODULE library = DimLoadResourceLibrary();
    if (library != nullptr) {
        HostLoadLangString(library, 113, text, kSeparatorBytes);
        FreeLibrary(library);
    }
    return text;
}

std::string Formatted(double value, int32_t mode, int32_t precision, int32_t grouping) {
    char text[kDimValueTextSize] = {};
    DimFormatValue(value, text, mode, precision, grouping);
    return text;
}

// A length value as it is shown: stored form unless the record keeps the shown form, the unit.
double ToShown(double v, int32_t layer, int32_t keep, int32_t unit) {
    // With keep at 1 the length skips the layer conversion and goes through the unit conversion
    // alone. DimApplyTextInfo sets keep to 1 when no zero suppression is recorded or the text has
    // no current value record.
    if (keep != 1) HostLengthToStored(layer, &v);
    return DimLengthToUnitCode(unit, v);
}

// The text's new string composed from the record (into the state's text buffer).
void Compose(uint64_t text, const uint8_t* record, int32_t keep, DimTextInfo* info) {
    // Besides building the string, this changes info: value and second are multiplied by the scale
    // in place (except for kind 370), so composing twice from one record would scale twice.
    DimTextChangeState& state = DimTextChange();
    const int32_t category = DimGetKindCategory(Kind(record));
    const uint64_t group = HostGetOwnerGroup(text);
    uint8_t header[kHostEntityRecordBytes] = {};
    Read(group, header);
    const uint16_t kind = Kind(record);
    const int32_t layer = Layer(record);
    std::string s;
    // Category 4 without a positive value has no number to format. In group type 4, subtype 1 the
    // split number is kept as it is; otherwise the text is measured again and the string then in
    // the state's buffer is taken. The suffix is emptied in that case so that it is not appended
    // further down.
    if (category == 4 && info->value <= 0) {
        state.valuePrecision = info->precision;
        if (Word(header, kGroupType) == 4 && Word(header, kGroupSubType) == 1) {
            s = std::string(info->prefix) + info->number;
        } else {
            MeasureScaled(text, info->scale, &info->value, &info->second);
            s = state.text;
            info->suffix[0] = '\0';
        }
    } else {
        const bool chain = category == 7 || category == 14;
        const double base = chain ? DimGetChainBaseValue(group) : 0;
        if (kind != 370) {
            info->value *= info->scale;
            info->second *= info->scale;
        }
        // v is the number to show and info->value the one to record: the group's factor goes into
        // v alone, a chain's base into both. Value 5, scale 2, factor 10 and base 30 give 40 in
        // info->value and 130 in v.
        double v = info->value * info->valueFactor;
        if (chain && kind != 370) {
            v += base;
            info->value += base;
        }
        if (category != 3) {
            v = ToShown(v, layer, keep, info->unitCode);
            // The unit formatting is switched on before the number is formatted and outlasts this
            // function; DimApplyTextInfo switches it off after the parts have been rebuilt.
            DimSetUnitChangeFormatting(1, info->unitCode);
            s = std::string(info->prefix) + Formatted(v, info->zeroSuppression, info->precision, info->grouping);
        } else {
            char number[kDimValueTextSize] = {};
            DimFormatAngle(info->unitCode, info->value, number, info->precision, info->zeroSuppression);
            std::string n = number;
            // For unit code 0 the last two characters of the formatted angle are dropped. With
            // keep at 1 the angle stands alone: no prefix here and no suffix below.
            if (keep != 1 && info->unitCode == 0 && n.size() >= 2) n.resize(n.size() - 2);
            s = keep == 1 ? n : std::string(info->prefix) + n;
        }
    }
    // A second value takes the place of the suffix, and a difference under 1e-6 counts as none.
    // Since the suffix is not appended here, an opening parenthesis is closed by hand: prefix "("
    // with 2 and 3 gives "(2", the separator, then "3)".
    if (info->second > 0 && std::fabs(info->second - info->value) >= 1e-6) {
        double y = info->second * info->valueFactor;
        if (category != 3) {
            y = ToShown(y, layer, keep, info->unitCode);
            DimSetUnitChangeFormatting(1, info->unitCode);
        }
        s += Separator() + Formatted(y, info->zeroSuppression, info->precision, info->grouping);
        if (!s.empty() && s[0] == '(') s += ")";
    } else if (category != 3 || keep == 0) {
        s += info->suffix;
    }
    DimCopyCut(state.text, s.c_str(), sizeof state.text - 1);
}

}  // namespace

// Anchor and corners go into the shared state before the owner group is checked, so results 4 and
// 5 leave the state already changed. With read mode 0 the split strings, the value and the unit
// fields stay as the caller set them.
int32_t DimReadTextInfo(uint64_t text, DimTextInfo* info) {
    DimTextChangeState& state = DimTextChange();
    uint8_t record[kHostEntityRecordBytes];
    if (!Read(text, record) || Type(record) != kText) return 1;
    const uint16_t kind = Kind(record);
    if (kind >= 101 && kind <= 105) return 2;
    if (!DimIsDimensionPartKind(kind)) return 3;
    const int32_t category = DimGetKindCategory(kind);
    state.anchor = Point(record, kOrigin);
    StoreCorners(record);
    const uint64_t group = HostGetOwnerGroup(text);
    if (group == 0) return 4;
    // The neighbour counts when it is a line, or an arc for category 3. Anything else becomes 0,
    // which leaves the scaled text gap as the search distance below.
    uint64_t related = HostNextGroupMemberVariant(text);
    uint8_t member[kHostEntityRecordBytes];
    if (!Read(related, member) || Type(member) != (category == 3 ? kArc : kLine)) related = 0;
    const int32_t outside = kind == 119 || kind == 159 ? 1 : DimIsOutsidePlacedKind(text);
    uint8_t header[kHostEntityRecordBytes];
    if (!Read(group, header) || Type(header) != kGroup) return 5;
    const uint16_t groupType = Word(header, kGroupType), subType = Word(header, kGroupSubType);

    if (info->readMode != 0) {
        if (!DimSplitText(text, &info->grouping, info->prefix, info->number, info->suffix)) return -1;
        // A suffix that is nothing but the inch mark is dropped, so Compose does not carry it over
        // behind the new number. A longer suffix that begins with the mark stays whole.
        if (info->suffix[0] == kInchMark && std::strlen(info->suffix) <= 1) info->suffix[0] = '\0';
        info->unitCode = DimGetGroupUnitCode(text);
        int32_t z = 0;
        // Adding 3 keeps recorded flags apart from 1, which stands for no record: flag 0 becomes
        // 3, flag 2 becomes 5. DimApplyTextInfo depends on this when it tests for values up to 1.
        info->zeroSuppression = DimGetZeroSuppression(text, &z) == 1 ? z + 3 : 1;
        double factor = 1.0;
        info->valueFactor = DimGetGroupScale(text, &factor) ? factor : 1.0;
        DimGetTextPrecision(text, &info->precision);
        MeasureScaled(text, info->scale, &info->value, &info->second);
        // For these groups and kinds a value of 0 or less is accepted. For others the read ends
        // with -1, after the split and unit fields have been filled.
        const bool valueless =
            groupType == 4 || (groupType == 3 && Word(header, kGroupVariant) == 3) || kind == 170 || kind == 370;
        if (info->value <= 0 && !valueless) return -1;
        if (state.valueFromRecord != 0) {
            // The recorded value of category 7 includes the chain's base. It is taken off here
            // because Compose adds it again: a recorded 130 with base 100 becomes 30 and is
            // composed as 130.
            if (category == 7) info->value -= DimGetChainBaseValue(group);
        } else if (kind == 108 || kind == 109) {
            info->value *= info->scale;
            info->second *= info->scale;
        }
    }
    info->spacing = Get<double>(record, kSpacing);
    if (info->useSize != 0) {
        // The stored size is brought back to scale 1: a height of 5 at scale 2 gives 2.5. A
        // spacing of 0 or less is passed on undivided.
        info->height = Get<double>(record, kHeight) / info->scale;
        if (info->spacing > 0) info->spacing /= info->scale;
    }

    info->carrier = 0;
    const double gap = dim_set::Get<double>(DimReadHostAttributes().block228, dim_set::kTextGap);
    // The scaled gap is the default, and the anchor's real distance from the neighbour replaces it
    // when it reaches the unscaled gap. With gap 1 and scale 2, a text 3 away searches with 3, one
    // 0.5 away with 2.
    state.searchDistance = gap * info->scale;
    if (related != 0 && DimGetTextSettings().skipDistance == 0 && outside == 0 && category != 12) {
        const GeoPoint foot = DimPerpendicularFoot({}, {}, state.anchor, related);
        const double d = GeoDistance(foot, state.anchor);
        if (d >= gap) state.searchDistance = d;
    }
    int32_t auxiliary = 0, form = 0, side = 0;
    DimClassifyTextPlacement(text, &auxiliary, &form, &side);
    state.fallback = 1;
    uint64_t carrier = DimFindTextCarrier(text, auxiliary, &form);
    const uint64_t next = HostNextGroupMemberVariant(text);
    // A carrier of one of these four kinds gives way to the member after the text, the same
    // replacement that OutlineCarrier makes for the mask. The carrier can therefore be 0, and
    // DimApplyTextInfo then skips the rebuild.
    if (carrier != next && Read(carrier, member)) {
        const uint16_t k = Kind(member);
        if (k == 112 || k == 113 || k == 118 || k == 119) carrier = next;
    }
    info->carrier = carrier;

    info->toleranceWidth = 0;
    // A result of 0 is success here. Otherwise the width stays 0 and the set in info is not
    // filled, so the width has to be checked before the set is used.
    if (DimCollectToleranceTexts(text, 0, info->scale, &state.toleranceSet) == 0) {
        const DimToleranceTextSet& set = state.toleranceSet;
        DimToleranceSetWidth(set.fitText, set.upperText, set.lowerText, &info->toleranceWidth);
        info->toleranceTexts = set;
    }

    DimSetSkipDistance(0);
    // The search factor outlives the call, so it is set for this one search and put back to 1.0.
    // The array in info is written when lines were found; check the count before using it.
    DimSetTextBoxSearchFactor(info->scale);
    uint64_t lines[4] = {};
    info->frameLineCount = DimFindTextBoxLines(text, lines);
    if (info->frameLineCount != 0) std::memcpy(info->frameLines, lines, sizeof lines);
    DimSetTextBoxSearchFactor(1.0);

    DimValueRecord value{};
    value.element = text;
    const bool hasRecord = DimReadValueRecord(&value) != 0;
    // A rescaled group counts as changed even without a value record, because DimApplyTextInfo may
    // have scaled the dimension with no record to mark. Group type 4, subtype 1 is exempt, as
    // category 4 with subtype 1 is from the manual flag below.
    if (!hasRecord && Word(header, kGroupRescaled) != 0) return groupType == 4 && subType == 1 ? 0 : 99;
    int32_t manual = hasRecord ? value.manual : 0;
    if (category == 4 && subType == 1) manual = 0;
    return manual != 0 ? 99 : 0;
}

// info is changed on the way, with values scaled or measured anew, so read the text again before
// applying the same record a second time.
int32_t DimApplyTextInfo(uint64_t text, DimTextInfo* info) {
    DimTextChangeState& state = DimTextChange();
    uint8_t record[kHostEntityRecordBytes];
    if (!Read(text, record) || Type(record) != kText) return 0;
    const int32_t keep = info->zeroSuppression <= 1 || DimHasCurrentValueRecord(text) == 0 ? 1 : 0;
    const int32_t category = DimGetKindCategory(Kind(record));
    const uint64_t group = HostGetOwnerGroup(text);

    if ((info->readMode != 0 && category != 3) || DimGetTextSettings().compose == 1) {
        Compose(text, record, keep, info);
        Set<uint16_t>(record, kCharCount, static_cast<uint16_t>(std::strlen(state.text)));
        SetText(record, state.text);
    }
    // Both sizes are settled before the reformat, because the record is read again after it and
    // they must be set on the fresh copy.
    const double height = info->useSize != 0 ? info->height : Get<double>(record, kHeight);
    const double spacing = info->useSize != 0 ? info->spacing : Get<double>(record, kSpacing);

    bool reformatted = false;
    if (info->readMode >= 2) {
        // Read mode 2 passes keepValue 0, which multiplies the number by the scale; 3 passes 1,
        // which leaves it. The reformat works on the stored element, and reading that back
        // replaces the string composed above.
        const int32_t r = DimReformatValueText(static_cast<uint16_t>(info->readMode - 2), text, height, info->scale);
        if (r == 0 && info->useSize == 0) return 0;
        reformatted = r != 0;
        if (!Read(text, record)) return 0;
    } else if (info->readMode == 0 && std::fabs(info->scale - 1) > HostGetDistanceTolerance() && category != 3) {
        uint8_t header[kHostEntityRecordBytes];
        if (Read(group, header) && Word(header, kGroupRescaled) == 0) {
            Set<uint16_t>(header, kGroupRescaled, 1);
            HostReplaceEntity(group, 0, header);
        }
        MeasureScaled(text, 0, &info->value, &info->second);
        info->value *= info->scale;
        if (category == 4) info->second *= info->scale;
        DimValueRecord value{};
        value.element = text;
        if (DimReadValueRecord(&value)) {
            value.value = info->value;
            if (category == 4) value.second = info->second;
            value.manual = 1;
            DimStoreValueRecord(&value);
        }
    }

    Set<double>(record, kHeight, height);
    Set<double>(record, kSpacing, spacing);
    // The display is erased while the host still holds the old record, and drawn again from the
    // new one.
    HostEraseEntityDisplay(text, 0);
    HostReplaceEntity(text, 0, record);
    HostRedrawEntity(text, 0);

    if (info->readMode != 0 && category != 3) {
        // Compose added the chain's base for categories 7 and 14. Category 14 is recorded without
        // it, category 7 with it, which matches the subtraction in DimReadTextInfo. Base 100 and
        // value 30 are recorded as 30 and 130.
        if (category == 14) info->value -= DimGetChainBaseValue(group);
        const double second = category == 4 ? info->second : -1;
        if (reformatted) {
            DimSetValueRecordValuesKeep(text, info->value, second);
        } else {
            DimSetValueRecordValues(text, info->value, second);
        }
    }

    state.toleranceWidth = info->toleranceWidth;
    if (state.toleranceWidth > 0) {
        // The placing gets a copy, so the set in info stays as it was read. The width is then
        // measured again from the state's set, before the rebuild below.
        DimToleranceTextSet copy = info->toleranceTexts;
        DimPlaceToleranceTexts(text, &copy);
        const DimToleranceTextSet& set = state.toleranceSet;
        DimToleranceSetWidth(set.fitText, set.upperText, set.lowerText, &info->toleranceWidth);
        state.toleranceWidth = info->toleranceWidth;
    }

    // The corners stored while reading describe the old text; the rebuild needs those of the
    // rewritten one.
    if (Read(text, record)) StoreCorners(record);
    state.storedCarrier = info->carrier;
    state.moveFlag = 0;
    state.previewFlag = 0;
    if (info->carrier != 0) DimRebuildParts(text, 2);
    // The frame is fitted before the mask is refreshed, because the mask outline takes its corners
    // from the frame lines where there are some.
    if (info->frameLineCount > 0) DimFitTextBoxLines(text, info->frameLines);
    DimSetUnitChangeFormatting(0, info->unitCode);
    DimRefreshTextMask(text);
    if (info->scale != 1.0) DimScaleCirclePartValues(text, info->scale);
    return 1;
}

int32_t DimReformatValueText(uint16_t keepValue, uint64_t text, double height, double factor) {
    DimTextChangeState& state = DimTextChange();
    int32_t grouping = 0;
    char prefix[256] = {}, number[256] = {}, suffix[256] = {};
    if (!DimSplitText(text, &grouping, prefix, number, suffix)) return 0;
    double x = std::atof(number);
    if (!(x > 0)) return 0;
    uint8_t record[kHostEntityRecordBytes];
    if (!Read(text, record)) return 0;
    if (DimGetKindCategory(Kind(record)) == 3) return 1;
    if (keepValue != 1) x *= factor;
    int32_t precision = 0, z = 0;
    DimGetTextPrecision(text, &precision);
    const int32_t mode = DimGetZeroSuppression(text, &z) == 1 ? z + 3 : 1;
    char formatted[kDimValueTextSize] = {};
    if (!DimFormatValue(x, formatted, mode, precision, grouping)) return 0;
    HostEraseEntityDisplay(text, 0);
    const std::string s = std::string(prefix) + formatted + suffix;
    DimCopyCut(state.text, s.c_str(), sizeof state.text - 1);
    Set<uint16_t>(record, kCharCount, static_cast<uint16_t>(std::strlen(state.text)));
    SetText(record, state.text);
    if (height > 0) Set<double>(record, kHeight, height);
    DimReplaceElement(text, 0, record);
    return 1;
}

// Each call multiplies the stored values again, so it must run once per scaling. The group's first
// member is passed over, and parts without a value of their own are left alone.
void DimScaleCirclePartValues(uint64_t text, double factor) {
    uint8_t record[kHostEntityRecordBytes];
    if (!Read(text, record) || DimGetKindCategory(Kind(record)) != 2) return;
    HostMemberWalk walk(HostGetOwnerGroup(text));
    walk.Next();
    for (uint64_t m = walk.Next(); m != 0; m = walk.Next()) {
        uint8_t part[kHostEntityRecordBytes];
        if (!Read(m, part) || (Type(part) != kCircle && Kind(part) != 120)) continue;
        double value = 0;
        if (DimGetPartValue(m, &value)) DimWritePartValue(m, value * factor);
    }
}
