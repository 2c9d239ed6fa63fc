// The tolerance texts of the angular dimension: beside a value text placed as one entity, rows
// along its direction (one plus-minus text, or a lower and an upper deviation); beside a value text
// laid along the arc, rows of characters on circles about the vertex that continue it.
#include <cmath>
#include <cstring>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/generate/dim_angular_generator.h"
#include "dimension/generate/dim_angular_state.h"
#include "dimension/generate/dim_primitive.h"
#include "dimension/text/dim_text_chars.h"
#include "dimension/tolerance/dim_tolerance_dialog.h"
#include "dimension/tolerance/dim_tolerance_texts.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_constants.h"
#include "geometry/geo_text.h"
#include "geometry/geo_vector.h"
#include "host/host_coordinates.h"
#include "host/host_entity_record.h"
#include "host/host_layers.h"

namespace {

using namespace host_record;
namespace da = dim_angular;

// A deviation text counts when it has more than one byte or one byte that is not a blank.
bool Present(const char* text) { return text[0] != '\0' && (text[1] != '\0' || text[0] != ' '); }

struct Deviations {
    char upper[kDimAngularDeviationBytes] = {};
    char lower[kDimAngularDeviationBytes] = {};
    int32_t choice = 0;  // 1 upper only, 2 lower only
};

// The generation's deviation texts with their markers taken out: a lower "T" asks for the
// plus-minus form, a lower "U" for the upper deviation alone, an upper "D" for the lower one alone.
// `firstCharacter` recognises a marker by the first character instead of the whole text.
Deviations TakeMarkers(bool firstCharacter) {
    DimAngularWorkState& w = DimAngularWork();
    Deviations d;
    std::memcpy(d.upper, w.upper, sizeof d.upper);
    std::memcpy(d.lower, w.lower, sizeof d.lower);
    auto is = [firstCharacter](const char* text, char marker) {
        return text[0] == marker && (firstCharacter || text[1] == '\0');
    };
    w.symmetric = is(d.lower, 'T') ? 1 : 0;
    w.upperOnly = is(d.lower, 'U') ? 1 : 0;
    w.lowerOnly = is(d.upper, 'D') ? 1 : 0;
    if (w.symmetric || w.upperOnly) {
        d.lower[0] = '\0';
    }
    if (w.lowerOnly) {
        d.upper[0] = '\0';
    }
    d.choice = w.upperOnly ? 1 : w.lowerOnly ? 2 : 0;
    if (DimGetToleranceDialogChoice() == 1) {
        d.choice = d.upper[0] != '\0' ? 1 : d.lower[0] != '\0' ? 2 : 0;
    }
    return d;
}

double Block228(size_t offset) { return dim_set::Get<double>(DimAngularWork().set.block228, offset); }

double HeightFactor() { return dim_set::Get<double>(DimAngularWork().set.block102, dim_set::kToleranceHeightFactor); }

// A height over the drawing scale when the host's stored length of it is at least as large,
// else the height itself.
double StoredHeight(double height) {
    const double scaled = height / DimAngularWork().scale;
    double converted = scaled;
    HostLengthFromStored(HostGetCurrentLayer(), &converted);
    return converted >= scaled ? scaled : height;
}

// One text of the one-entity layout as the next record; false at the capacity.
bool PlaceRow(int32_t code, double height, const char* text, GeoPoint point, double angle, GeoPoint* box) {
    if (!DimNextPrimitive(DimAngularWork().capacity)) {
        return false;
    }
    DimAngularToleranceCharacter(code, height, text, point, angle);
    std::memcpy(box, DimAngularWork().toleranceCorners, 4 * sizeof(GeoPoint));
    return true;
}

// One row of characters on the circle of radius `rho`, from `phi`; the arc frame preview after it.
// Answers the angle after the last character.
double CharacterRow(int32_t side, int32_t code, double height, const char* text, double rho, double phi) {
    DimAngularWorkState& w = DimAngularWork();
    const bool reads = (kGeoPi < w.textDirection && w.textDirection <= 2 * kGeoPi) ||
                       (0 <= w.textDirection && w.textDirection < w.threshold);
    const double spacing = dim_set::Get<double>(dim_set::Bytes144(w.set), dim_set::kTextSpacing);
    const double step = (spacing + DimAngularTextWidth("A", height)) / rho;
    GeoPoint first[2] = {}, last[2] = {};
    bool any = false;
    for (const char* at = text; *at != '\0';) {
        const size_t bytes = DimCharBytes(at);
        char character[3] = {};
        std::memcpy(character, at, bytes);
        at += bytes;
        if (!DimNextPrimitive(w.capacity)) {
            break;
        }
        const GeoPoint point{w.vertex.x + rho * std::cos(phi), w.vertex.y + rho * std::sin(phi)};
        DimAngularToleranceCharacter(code, height, character, point,
                                     reads ? phi - 3 * kGeoPi / 2 : phi + 3 * kGeoPi / 2);
        if (!any) {
            first[0] = w.toleranceCorners[0];
            first[1] = w.toleranceCorners[1];
            any = true;
        }
        last[0] = w.toleranceCorners[2];
        last[1] = w.toleranceCorners[3];
        const double advance = bytes == 2 ? 2 * step : step;
        phi += reads ? advance : -advance;
    }
    if (any) {
        DimAddArcFramePreview(side, first[0], first[1], last[0], last[1]);
    }
    return phi;
}

}  // namespace

int32_t DimAngularToleranceCharacter(int32_t code, double height, const char* text, GeoPoint point, double angle) {
    DimAngularWorkState& w = DimAngularWork();
    const int32_t kind = code == 1 || code == 3 ? 101 : code == 2 ? 102 : code == 4 ? 103 : 104;
    uint8_t* record = DimWorkTextRecord();
    DimAngularSetTextRecord(record, kind, text);
    Set<double>(record, kHeight, height);
    record[kAlignment] = 3;
    SetPoint(record, kOrigin, point);
    SetPoint(record, kBaseCos, {std::cos(angle), std::sin(angle)});
    GeoUpdateTextFrame(record);
    GeoPoint* c = w.toleranceCorners;
    GeoTextEntityCorners(record, &c[0], &c[1], &c[2], &c[3]);
    DimCopyTextToPrimitive(DimSharedPrimitives().count);
    return 0;
}

int32_t DimAngularPlaceToleranceTexts(double alpha, GeoPoint corner, DimToleranceTextSet* set) {
    DimAngularWorkState& w = DimAngularWork();
    set->fitPresent = set->upperPresent = set->lowerPresent = 0;
    set->fitText = set->upperText = set->lowerText = 0;
    const Deviations d = TakeMarkers(false);
    const GeoPoint u{std::cos(alpha), std::sin(alpha)};
    const double gap = Block228(da::kDeviationGap);
    GeoPoint b{corner.x + gap * u.x, corner.y + gap * u.y};
    if (w.symmetric) {
        if (Present(d.upper)) {
            set->symmetric = 1;
            set->upperPresent = PlaceRow(d.choice == 1 ? 4 : 1, w.height, d.upper, b, alpha, set->upperBox) ? 1 : 0;
        }
        return 0;
    }
    set->symmetric = 0;
    const double ht = HeightFactor() * w.height, drop = 0.2 / w.scale;
    b = GeoPoint{b.x + drop * u.y, b.y - drop * u.x};  // along alpha - pi / 2
    if (Present(d.lower)) {
        set->lowerPresent = PlaceRow(d.choice == 2 ? 5 : 2, ht, d.lower, b, alpha, set->lowerBox) ? 1 : 0;
    }
    if (Present(d.upper)) {
        const double rise = ht / w.scale + Block228(da::kDeviationStackGap);
        b = GeoPoint{b.x - rise * u.y, b.y + rise * u.x};  // along alpha + pi / 2
        set->upperPresent = PlaceRow(d.choice == 1 ? 4 : 1, ht, d.upper, b, alpha, set->upperBox) ? 1 : 0;
    }
    return 0;
}

void DimAngularPlaceToleranceCharacters(int32_t side, GeoPoint, double phi) {
    DimAngularWorkState& w = DimAngularWork();
    if (DimGetBatchMode() != 0) {
        DimGetAttributeSet(&w.set);
    } else {
        w.set = DimReadHostAttributes();
    }
    const Deviations d = TakeMarkers(true);
    const bool reads = (kGeoPi < w.textDirection && w.textDirection <= 2 * kGeoPi) ||
                       (0 <= w.textDirection && w.textDirection < w.threshold);
    const double r = w.radius, gap = Block228(da::kTextGap), drop = 0.2 / w.scale;
    const bool follow = w.operation == kDimAngularFollowLocation, within = r <= w.comparisonRadius;
    if (w.symmetric) {
        double rho = reads ? r - gap : r + gap;
        if (follow) {
            const double h = StoredHeight(w.height);  // the drawing height, as the other rows take it
            rho = within ? (reads ? r + gap + h : r + gap) : (reads ? r - gap : r - gap - h);
        }
        CharacterRow(side, d.choice == 0 ? 3 : 4, w.height, d.upper, rho, phi);
        return;
    }
    const double ht = HeightFactor() * w.height, stack = Block228(da::kDeviationStackGap);
    if (Present(d.upper)) {
        const double lift = ht / w.scale - drop + stack;
        double rho = reads ? r - gap - lift : r + gap + lift;
        if (follow) {
            const double h = StoredHeight(ht) - drop + stack;
            rho = within ? r + gap + h : r - gap - h;
        }
        CharacterRow(side, d.choice == 0 ? 1 : 4, ht, d.upper, rho, phi);
    }
    if (Present(d.lower)) {
        double rho = reads ? r - gap + drop : r + gap - drop;
        if (follow) {
            const double h = StoredHeight(w.height);
            rho = within ? (reads ? r + 2 * gap + h + drop : r + gap + drop)
                         : (reads ? r - gap - drop : r - 2 * gap - h - drop);
        }
        CharacterRow(side, d.choice == 0 ? 2 : 5, ht, d.lower, rho, phi);
    }
}

void DimAngularAddToleranceTexts(double alpha, GeoPoint corner) {
    DimToleranceTextSet* set = DimCurrentToleranceTextSet();
    DimAngularPlaceToleranceTexts(alpha, corner, set);
    if (set->upperPresent) {
        DimAngularAddBoxPreview(set->upperBox);
    }
    if (set->lowerPresent) {
        DimAngularAddBoxPreview(set->lowerBox);
    }
}
