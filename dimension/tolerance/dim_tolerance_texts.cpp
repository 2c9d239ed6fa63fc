// Measuring and creating tolerance texts beside a value text: one creation copies the value text
// for each tolerance text, lays them out after its end, updates the value record and shows the new
// parts at the end.
#include "dimension/tolerance/dim_tolerance_texts.h"

#include <cmath>
#include <cstring>
#include <functional>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_kind_category.h"
#include "dimension/attributes/dim_units.h"
#include "dimension/text/dim_text_chars.h"
#include "dimension/text/dim_text_width.h"
#include "dimension/text/dim_value_group_records.h"
#include "dimension/text/dim_value_text.h"
#include "dimension/tolerance/dim_tolerance_common.h"
#include "dimension/tolerance/dim_tolerance_dialog.h"
#include "dimension/tolerance/dim_tolerance_state.h"
#include "geometry/geo_text.h"
#include "host/host_command_state.h"
#include "host/host_display_draw.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_list.h"

namespace {

using namespace host_record;

// Measuring and creating share the form flags: a measurement clears them and sets them from the
// markers and the plus-minus test, and creation then reads them to choose text kinds and layout,
// so a creation relies on the last measurement. Creation walks along the text direction from the
// end of the value text: a gap, the fit class, a gap, then one plus-minus text or the lower and
// upper deviations stacked. Each text starts as a copy of the value text's record. A local object
// collects the added entities and shows them on every way out.
constexpr double kHalfPi = 1.5707963267948966;

// This reference and the next point into the module's single state object, so a module reset also
// clears what is seen through them.
DimToleranceModuleState::Form& g_form = DimToleranceModule().form;
DimToleranceTextSet& g_set = DimToleranceModule().textSet;

using WidthOf = std::function<double(const char* text, double height)>;

// Adds up gaps, class width and the wider deviation, then halves the sum. With gaps 1 and 2, a
// class 5 wide and deviations 6 and 4 wide, the sum is 14 and the result 7. The width function is
// passed in, so measuring from a record and from the current attributes share this code.
double Measure(int32_t type, double height, char* upper, char* lower, int32_t flags[4], const WidthOf& width) {
    if (type == 0) return 0;
    DimSignText sign;
    const DimToleranceSettings s = DimReadToleranceSettings();
    const bool fit = type == kDimToleranceFit;
    const bool deviation = type == kDimToleranceDeviation;
    double w = (s.display == 1 && fit ? s.gapFit : 0) + (s.ShowUpper() || s.ShowLower() || deviation ? s.gapTol : 0);
    const bool empty = upper[0] == '\0' && lower[0] == '\0';
    // With no deviation texts there is something to measure only for a displayed fit class. This
    // return and the one for type 0 leave the flags and the shared form as they were.
    if (empty && (!fit || s.display == 0)) return 0;

    g_form = DimToleranceModuleState::Form{};
    for (int i = 0; i < 4; ++i) flags[i] = 0;
    // The markers are compared before the space markers are blanked, and the plus-minus test comes
    // before the counting because it may rewrite the texts.
    if (std::strcmp(lower, "T") == 0) g_form.symmetric = 1;
    if (std::strcmp(lower, "U") == 0) g_form.upperOnly = 1;
    if (std::strcmp(upper, "D") == 0) g_form.lowerOnly = 1;
    if (fit && s.DetectPlusMinus() && DimSymmetricTest(upper, lower, sign.Get())) g_form.symmetric = 1;
    const int32_t upperCount = DimTextCharCount(upper);
    const int32_t lowerCount = DimTextCharCount(lower);
    if (s.display != 0 && fit) {
        w += width(s.fitClass, height);
        flags[1] = 1;
    }
    double upperWidth = 0, lowerWidth = 0;
    if ((s.ShowUpper() || deviation) && upperCount > 0) {
        // A plus-minus text stands alone at full height; stacked deviations are reduced by the
        // factor.
        DimBlankSpaceMarkers(upper);
        upperWidth = width(upper, g_form.symmetric != 0 ? height : s.factor * height);
    }
    if ((s.ShowLower() || deviation) && lowerCount > 0) {
        DimBlankSpaceMarkers(lower);
        lowerWidth = width(lower, s.factor * height);
    }
    if (g_form.symmetric != 0) {
        w += upperWidth;
        flags[0] = 1;
    } else {
        // An upper text of one character, such as the marker "D", is not flagged as present,
        // although its width still takes part in the maximum below.
        flags[2] = upperWidth != 0 && upperCount > 1 ? 1 : 0;
        flags[3] = lowerWidth != 0 ? 1 : 0;
        // The deviations stand one above the other, so only the wider one takes up room.
        w += upperWidth > lowerWidth ? upperWidth : lowerWidth;
    }
    return w > 0 ? w / 2 : w;
}

// The angle is in radians; adding or subtracting a quarter turn moves the point across the text
// direction.
GeoPoint Along(GeoPoint p, double length, double angle) {
    return {p.x + length * std::cos(angle), p.y + length * std::sin(angle)};
}

void SetSizeFlag(uint8_t* record, bool on) {
    const uint16_t flags = Get<uint16_t>(record, kTextFlags);
    Set<uint16_t>(record, kTextFlags, on ? flags | kTextPaperSizes : flags & ~kTextPaperSizes);
}

void Corners(const uint8_t* record, GeoPoint box[4]) {
    GeoTextEntityCorners(record, &box[0], &box[1], &box[2], &box[3]);
}

// One creation: the copies of the value text it adds, the value record it keeps and the entity
// list it shows at the end.
class Creation {
public:
    // Keeps the pointer to the value text, not a copy, so the offsets cleared after construction
    // are also clear in every text laid out later.
    Creation(int32_t mode, const uint8_t* text) : mode_(mode), text_(text), list_(HostCreateEntityList()) {}
    // Runs on every return of the creation, including refusals, so texts added before a refusal
    // are still shown and the list is freed.
    ~Creation() {
        if (list_ == 0) return;
        if (HostCountListEntities(list_) > 0 && DimGetShowToleranceTexts() == 1) HostShowEntityList(list_);
        HostFreeEntityList(list_);
    }
    // The object owns the entity list; a copy would free it a second time.
    Creation(const Creation&) = delete;
    Creation& operator=(const Creation&) = delete;

    bool Writes() const { return mode_ == 1 || mode_ == 2; }
    // A copy of the value text laid out as a tolerance text.
    void LayOut(uint8_t* record, uint16_t kind, const char* text, GeoPoint base, double height) const {
        std::memcpy(record, text_, kHostEntityRecordBytes);
        DimLayOutToleranceText(record, kind, text, base, height);
    }
    // Adds the laid-out text (mode 0 adds nothing and answers 1); 0 when the host refused.
    uint64_t Add(uint8_t* record) {
        // The 1 merely means success, as 0 would read as a refusal; Element turns it back into 0
        // so that it is never stored as a handle.
        if (mode_ == 0) return 1;
        const uint64_t entity = mode_ == 3 ? HostAddWorkEntity(record) : HostAddEntity(record);
        if (entity != 0 && list_ != 0) HostAppendToList(list_, entity);
        return entity;
    }
    uint64_t Element(uint64_t added) const { return mode_ == 0 ? 0 : added; }

    // The old tolerance handles and kind are cleared after the read, so a stored record names only
    // texts of this creation. If no record was read, WriteRecord stores nothing.
    void ReadRecord() {
        record_.element = DimGetCurrentText();
        haveRecord_ = DimReadValueRecord(&record_) == 1;
        record_.fitClassText = record_.upperText = record_.lowerText = 0;
        record_.toleranceKind = 0;
    }
    DimValueRecord& Record() { return record_; }
    void WriteRecord() {
        if (!Writes() || !haveRecord_) return;
        record_.tableFile[0] = '\0';
        DimStoreValueRecord(&record_);
    }

private:
    int32_t mode_;
    const uint8_t* text_;
    uint64_t list_;
    DimValueRecord record_{};
    bool haveRecord_ = false;
};

}  // namespace

DimToleranceTextSet* DimCurrentToleranceTextSet() { return &g_set; }

double DimMeasureToleranceBoxes(int32_t type, const void* text, double height, char* upper, char* lower,
                                int32_t flags[4]) {
    // Measuring works on a copy, so the caller's record stays unchanged.
    uint8_t copy[kHostEntityRecordBytes];
    std::memcpy(copy, text, sizeof copy);
    return Measure(type, height, upper, lower, flags,
                   [&copy](const char* t, double h) { return DimMeasureTextWidth(t, copy, h); });
}

double DimMeasureToleranceBoxesOfValue(int32_t type, double height, char* upper, char* lower, int32_t flags[4]) {
    const uint16_t layer = DimGetOutputLayer();
    return Measure(type, height, upper, lower, flags,
                   [layer](const char* t, double h) { return DimMeasureTextWidthCurrent(t, layer, h); });
}

int32_t DimCreateToleranceTexts(int32_t type, double angle, double height, GeoPoint end, const char* upperText,
                                const char* lowerText, int32_t mode, void* text, DimToleranceTextSet* set) {
    DimSignText sign;
    DimToleranceSettings s = DimReadToleranceSettings();
    // Mode 4 is remembered here and then handled as mode 1; it differs only in the offset of the
    // upper deviation.
    const bool undivided = mode == 4;
    if (mode == 4) mode = 1;
    auto* value = static_cast<uint8_t*>(text);
    const bool category = DimGetKindCategory(Get<uint16_t>(value, kKind)) != 0;
    // The fit class in the set is not cleared, because batch mode reads it below.
    set->fitPresent = set->upperPresent = set->lowerPresent = 0;
    set->fitText = set->upperText = set->lowerText = 0;

    // k selects the one-sided kinds: 1 turns the upper text from 101 into 103, 2 turns the lower
    // text from 102 into 104, and 0 keeps both two-sided. With dialog choice 1 the first non-empty
    // text decides instead, the upper one before the lower.
    int32_t k = g_form.upperOnly != 0 ? 1 : g_form.lowerOnly != 0 ? 2 : 0;
    if (DimGetToleranceDialogChoice() == 1) {
        if (upperText[0] != '\0') {
            k = 1;
        } else if (lowerText[0] != '\0') {
            k = 2;
        }
    }
    char upper[kDimDeviationTextBytes], lower[kDimDeviationTextBytes];
    DimCopyCut(upper, upperText, sizeof upper - 1);
    DimCopyCut(lower, lowerText, sizeof lower - 1);
    // Markers are instructions and not text to draw, so they are emptied in the local copies;
    // their meaning is already in the shared form.
    if (std::strcmp(lower, "T") == 0 || std::strcmp(lower, "U") == 0) lower[0] = '\0';
    if (std::strcmp(upper, "D") == 0) upper[0] = '\0';
    const bool fit = type == kDimToleranceFit;
    if (fit && s.DetectPlusMinus() && DimSymmetricTest(upper, lower, sign.Get())) g_form.symmetric = 1;

    Creation creation(mode, value);
    if (creation.Writes()) creation.ReadRecord();
    Set<double>(value, kOffsetX, 0);
    Set<double>(value, kOffsetY, 0);
    s = DimReadToleranceSettings();
    // Mode 2 divides the heights of the added texts: height 5 at scale 2 is stored as 2.5.
    const double divisor = mode == 2 ? s.scale : 1;
    const bool sizeMode2 = HostGetSizeMode() == 2;
    GeoPoint p = Along(end, fit && s.display == 1 ? s.gapFit : s.gapTol, angle);
    uint8_t record[kHostEntityRecordBytes];

    if (fit && s.display == 1) {
        char fitClass[sizeof set->fitClass] = {};
        DimCopyCut(fitClass, s.fitClass, sizeof fitClass - 1);
        if (DimGetBatchMode() == 1 && set->fitClass[0] != '\0') {
            // One byte longer than the field, so a class that fills all ten characters still ends
            // in a zero.
            char kept[sizeof set->fitClass + 1] = {};
            std::memcpy(kept, set->fitClass, sizeof set->fitClass);
            DimCopyCut(fitClass, kept, sizeof fitClass - 1);
        }
        creation.LayOut(record, 105, fitClass, p, height / divisor);
        const uint64_t added = creation.Add(record);
        if (added == 0) return 1;
        set->fitText = creation.Element(added);
        set->fitPresent = 1;
        // The entity is already added, so from here the record serves only to compute the corners,
        // with the undivided height and the host's size mode.
        Set<double>(record, kHeight, height);
        SetSizeFlag(record, sizeMode2);
        Corners(record, set->fitBox);
        // Continues from the end-base corner of the class text, so a longer class pushes the
        // deviations further out.
        p = Along(set->fitBox[2], s.gapTol, angle);
    }
    if (creation.Writes()) {
        DimValueRecord& r = creation.Record();
        r.toleranceKind = fit ? (s.DetectPlusMinus() ? 4 : 2) : 1;
        r.toleranceFlag = g_form.symmetric;
        if (fit) {
            DimCopyCut(r.fitClass, s.fitClass, sizeof r.fitClass - 1);
            r.fitClassText = set->fitText;
        } else {
            r.fitClassText = 0;
        }
    }
    // Deviation type goes on even when both show switches are off. The other types end here when
    // nothing is to be shown, and the record is stored with at most the fit class.
    if (type != kDimToleranceDeviation &&
        ((!s.ShowUpper() && !s.ShowLower()) || (upper[0] == '\0' && lower[0] == '\0'))) {
        creation.Record().upperText = creation.Record().lowerText = 0;
        creation.WriteRecord();
        return 0;
    }

    // Creates one deviation text; false when the host refused it.
    auto deviation = [&](uint16_t kind, const char* string, GeoPoint base, double h, bool lowerSlot) {
        creation.LayOut(record, kind, string, base, h);
        SetSizeFlag(record, category);
        GeoUpdateTextFrame(record);
        const uint64_t added = creation.Add(record);
        const uint64_t element = creation.Element(added);
        if (creation.Writes()) {
            if (lowerSlot) {
                creation.Record().upperText = 0;
                creation.Record().lowerText = element;
            } else {
                creation.Record().upperText = element;
            }
            creation.WriteRecord();
        }
        if (added == 0) return false;
        (lowerSlot ? set->lowerText : set->upperText) = element;
        (lowerSlot ? set->lowerPresent : set->upperPresent) = 1;
        SetSizeFlag(record, sizeMode2);
        Corners(record, lowerSlot ? set->lowerBox : set->upperBox);
        return true;
    };

    // The single text uses the upper string alone, at full height and without the downward shift
    // of the stacked pair.
    if (g_form.symmetric != 0 || (fit && s.SingleText())) {
        if (!DimIsShownDeviation(upper)) return 0;
        set->symmetric = 1;
        return deviation(k == 1 ? 103 : 101, upper, p, height / divisor, false) ? 0 : 1;
    }
    if (!fit && type != kDimToleranceDeviation) return 0;
    set->symmetric = 0;
    const double small = s.factor * height;
    // At angle 0 this moves the base down by 0.2 over the scale; the upper text is placed from the
    // same shifted base.
    p = Along(p, 0.2 / s.scale, angle - kHalfPi);
    if ((s.ShowLower() || !fit) && DimIsShownDeviation(lower)) {
        if (!deviation(k == 2 ? 104 : 102, lower, p, small / divisor, true)) return 1;
    }
    if ((s.ShowUpper() || !fit) && DimIsShownDeviation(upper)) {
        // The upper base lies one small height plus the gap above the lower one. With height 4,
        // factor 0.5 and gap 0.5 that is 2.5; at scale 2 the height part is halved and gives 1.5,
        // except in mode 4, which keeps 2.5.
        const double offset = undivided ? small : small / s.scale;
        if (!deviation(k == 1 ? 103 : 101, upper, Along(p, offset + s.gapUD, angle + kHalfPi), small / divisor,
                       false)) {
            return 1;
        }
    }
    return 0;
}
