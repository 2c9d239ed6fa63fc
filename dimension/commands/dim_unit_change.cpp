// Changing the unit and scale of a dimension: each value text of the group read into a rewrite,
// formatted again in the new unit and written back with its records; texts on the exclusion list
// are passed over.
#include "dimension/commands/dim_unit_change.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dimension/attributes/dim_kind_category.h"
#include "dimension/attributes/dim_settings_files.h"
#include "dimension/attributes/dim_units.h"
#include "dimension/commands/dim_commands_state.h"
#include "dimension/text/dim_measure.h"
#include "dimension/text/dim_text_change.h"
#include "dimension/text/dim_text_split.h"
#include "dimension/text/dim_value_format.h"
#include "dimension/text/dim_value_group_records.h"
#include "host/host_coordinates.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"

namespace {

using namespace host_record;

// Takes a dimension group, or one of its members, and settles a unit and scale from the group's
// record, the kept settings and the caller's scale. A first pass gathers the value texts through
// Prepare without changing anything, so a failure there leaves the drawing as it was. The second
// pass composes the strings with Format and writes strings and value records, and the group's own
// unit and scale follow last. The exclusion list and the group change mode are set by separate
// calls beforehand and persist between changes.
constexpr char kInchMark = '"';

DimCommandsModuleState::Exclusions& g_excluded = DimCommandsModule().excluded;
int32_t& g_groupChangeMode = DimCommandsModule().groupChangeMode;

bool Excluded(uint64_t text) {
    for (int32_t i = 0; i < g_excluded.count; ++i) {
        if (g_excluded.texts[i] == text) return true;
    }
    return false;
}

// One value text with what its new string is made of.
struct Rewrite {
    uint64_t text = 0;
    int32_t category = 0;
    std::string prefix, suffix;
    double v = 0, w = 0;    // converted for formatting
    double vr = 0, wr = 0;  // written back to the record
    int32_t grouping = 0, mode = 1, precision = 0;
};

// Reads what the text's rewrite needs; false when the text has no record and measures nothing.
bool Prepare(uint64_t text, const uint8_t* record, int32_t unit, double scale, Rewrite* r) {
    r->text = text;
    r->category = DimGetKindCategory(Get<uint16_t>(record, kKind));
    char prefix[256] = {}, number[256] = {}, suffix[256] = {};
    DimSplitText(text, &r->grouping, prefix, number, suffix);
    r->prefix = prefix;
    r->suffix = suffix;
    DimValueRecord value{};
    value.element = text;
    if (DimReadValueRecord(&value)) {
        const bool old = DimGetOldRecordMode() != 0;
        r->v = value.value;
        // An old-form record whose value disagrees with its text, shown as stored: the text holds.
        const double shown = std::atof(number);
        // A stored 120 beside the text "100" is taken as 100, while 100.4 beside "100" stays,
        // being less than 1 apart.
        if (old && unit == 0 && scale == 1.0 && std::fabs(shown - r->v) >= 1) r->v = shown;
        r->w = value.second;
        r->grouping = value.grouping;
        r->precision = value.precision;
        // The formatting mode is the record's zero suppression plus 3; the same 3 is taken off
        // again when the record is written.
        r->mode = value.zeroSuppression + 3;
        // Kept before the layer conversion, so the record gets back its own value and repeated
        // changes do not build on one another.
        r->vr = r->v;
        r->wr = r->w;
        if (!old) {
            HostLengthToStored(Layer(record), &r->v);
            HostLengthToStored(Layer(record), &r->w);
        }
        return true;
    }
    double second = 0;
    DimMeasureValue(text, &r->v, &second, 1);
    // Written as a negation so that NaN is refused along with zero and negative values. A refusal
    // ends the whole change, not just this text.
    if (!(r->v > 0)) return false;
    r->vr = r->v;
    r->w = r->wr = 0;
    r->mode = 1;
    DimGetTextPrecision(text, &r->precision);
    return true;
}

std::string Format(double value, const Rewrite& r) {
    char text[kDimValueTextSize] = {};
    DimFormatValue(value, text, r.mode, r.precision, r.grouping);
    return text;
}

}  // namespace

int32_t DimChangeUnitAndScale(uint64_t element, double scale) {
    uint8_t record[kHostEntityRecordBytes];
    if (element == 0 || HostReadEntity(element, 0, record) == nullptr) return 0;
    const DimChangeDimSettings& settings = DimKeptChangeDimSettings();
    DimGroupRecord group{};
    int32_t u = 0;
    double s = 1.0;
    if (Type(record) == kGroup) {
        group.group = element;
        if (!DimReadGroupRecord(&group)) return 0;
        // With the mode at 0 a picked group starts from its own unit and scale, and the caller's
        // scale counts only through the rate flag below.
        u = g_groupChangeMode != 0 ? settings.dimUnit : group.unit;
        s = g_groupChangeMode != 0 ? scale : group.scale;
    } else {
        group.group = HostGetOwnerGroup(element);
        uint8_t header[kHostEntityRecordBytes];
        if (group.group == 0 || HostReadEntity(group.group, 0, header) == nullptr || Type(header) != kGroup) return 0;
        // For a member, a group record that cannot be read is tolerated and leaves unit 0 and
        // scale 1; a group picked directly gives up in that case.
        if (DimReadGroupRecord(&group)) {
            u = group.unit;
            s = group.scale;
        }
    }
    if (settings.drawTimeFlg == 0) {
        if (settings.rateFlg != 0) s = scale;
        if (settings.unitFlg != 0) u = settings.dimUnit;
    }

    // Every text is read and measured before the first one is rewritten.
    std::vector<Rewrite> rewrites;
    HostMemberWalk walk(group.group);
    for (uint64_t m = walk.Next(); m != 0; m = walk.Next()) {
        uint8_t text[kHostEntityRecordBytes];
        if (HostReadEntity(m, 0, text) == nullptr || Type(text) != kText) continue;
        const uint16_t kind = Get<uint16_t>(text, kKind);
        if ((kind >= 101 && kind <= 105) || Excluded(m)) continue;
        Rewrite r;
        if (!Prepare(m, text, u, s, &r)) return 0;
        rewrites.push_back(r);
    }

    // Formatting stays switched to the new unit until the call with 0 near the end, so a return
    // added in between would have to switch it off too.
    DimSetUnitChangeFormatting(1, u);
    for (Rewrite& r : rewrites) {
        // The conversion comes first and the scale after: a converted length of 50 at scale 2 is
        // shown as 100, while the record keeps the unscaled value.
        r.v = DimLengthToUnitCode(u, r.v) * s;
        if (r.w != 0) r.w = DimLengthToUnitCode(u, r.w) * s;
        if (settings.drawTimeFlg == 0) {
            if (settings.commaFlg != 0) r.grouping = settings.commaNo;
            if (settings.decimalFlg != 0) r.precision = settings.decimalNo;
            if (settings.zeroSupFlg != 0) r.mode = settings.chgZeroSupFlg + 3;
        }
        std::string string;
        if (r.category == 4 && r.wr > 0) {
            // The second value is left out when it is within 1e-4 of the first, but the two
            // separator bytes from the suffix remain. The rest of the old suffix is dropped.
            const std::string second = std::fabs(r.v - r.w) > 1e-4 ? Format(r.w, r) : "";
            string = r.prefix + Format(r.v, r) + r.suffix.substr(0, 2) + second;
        } else {
            std::string suffix = r.suffix;
            // Just one leading mark is removed, and the remainder of the suffix is kept.
            if (!suffix.empty() && suffix[0] == kInchMark) suffix.erase(0, 1);
            string = r.prefix + Format(r.v, r) + suffix;
            // Marks the record as having no second value.
            r.wr = -1;
        }
        DimChangeTextString(r.text, string.c_str());
        DimSetValueRecordFormat(r.text, r.precision, r.mode - 3, r.grouping);
        DimSetValueRecordValues(r.text, r.vr, r.wr);
    }
    // This runs even when no text qualified, so the group's record changes and 1 is returned.
    DimSetGroupUnitAndScale(group.group, u, s);
    DimSetUnitChangeFormatting(0, u);
    return 1;
}

void DimExcludeFromChange(uint64_t text, int32_t reset) {
    // With a reset the text argument is ignored. Without one, a text that comes when the list is
    // full is dropped silently.
    if (reset != 0) {
        g_excluded.count = 0;
    } else if (g_excluded.count < kDimExclusionCapacity) {
        g_excluded.texts[g_excluded.count++] = text;
    }
}

int32_t DimSetGroupChangeMode(int32_t flag) {
    g_groupChangeMode = flag;
    // Returns the flag just set, not the previous one.
    return flag;
}
