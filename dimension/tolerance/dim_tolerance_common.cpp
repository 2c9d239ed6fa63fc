// What the tolerance operations share: the settings read from the attribute set, the plus-minus
// sign from the resource library, the symmetric test and the tolerance layout of a text record.
#include "dimension/tolerance/dim_tolerance_common.h"

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_settings_files.h"
#include "dimension/text/dim_text_chars.h"
#include "dimension/text/dim_value_text.h"
#include "geometry/geo_text.h"
#include "host/host_entity_record.h"
#include "host/host_language.h"

namespace {

using namespace host_record;

// Turns host data into the values the tolerance operations work with and rewrites deviation texts
// in place. The settings are fetched again at each call and not kept between calls. The sign held
// by a DimSignText object is handed to DimSymmetricTest, which joins it to a value, and the layout
// works on a record the caller has already copied from a value text.
constexpr double kPi = 3.141592653589793;

}  // namespace

DimToleranceSettings DimReadToleranceSettings() {
    const DimAttributeSet& set = DimReadHostAttributes();
    DimToleranceSettings s;
    s.gapTol = dim_set::Get<double>(set.block228, 104);
    s.gapUD = dim_set::Get<double>(set.block228, 112);
    s.gapFit = dim_set::Get<double>(set.block228, 120);
    s.factor = dim_set::Get<double>(set.block102, dim_set::kToleranceHeightFactor);
    s.display = dim_set::Get<int16_t>(set.block102, dim_set::kFitClassShown);
    s.flags = dim_set::Get<uint16_t>(set.block228, dim_set::kFlagWord);
    char stored[3] = {};
    // The two stored bytes may come without a terminator; the zeroed third byte supplies it.
    std::memcpy(stored, set.block228 + dim_set::kFitClassText, 2);
    DimCopyCut(s.fitClass, stored, 2);
    const double scale = DimPositiveDrawingScale();
    // Stays above 0 because callers divide by it.
    s.scale = scale > 0 ? scale : 1;
    return s;
}

DimSignText::DimSignText() {
    HMODULE library = DimLoadResourceLibrary();
    library_ = library;
    // Without the library the text stays empty, and Begins then answers false.
    if (library != nullptr) HostLoadLangString(library, 100, text_, sizeof text_);
    text_[sizeof text_ - 1] = '\0';
}

DimSignText::~DimSignText() {
    if (library_ != nullptr) FreeLibrary(static_cast<HMODULE>(library_));
}

bool DimSignText::Begins(const char* text) const {
    // A sign shorter than two bytes matches nothing; otherwise an empty sign would match an empty
    // text.
    return text != nullptr && text_[0] != '\0' && text_[1] != '\0' && std::strncmp(text, text_, 2) == 0;
}

void DimMakePlusMinusText(char* out, size_t bytes, const char* sign, const char* value) {
    char joined[kDimDeviationTextBytes * 2] = {};
    std::memcpy(joined, sign, strnlen(sign, 2));
    // Drops one leading character only: "-0.02" gives the sign followed by "0.02".
    if (value != nullptr && (value[0] == '+' || value[0] == '-' || value[0] == ' ')) ++value;
    const size_t start = std::strlen(joined);
    DimCopyCut(joined + start, value, sizeof joined - start - 1);
    DimCopyCut(out, joined, bytes - 1);
}

bool DimSymmetricTest(char* upper, char* lower, const char* sign) {
    // Signs are ignored and a text without a number counts as 0, so "+0.02" and "-0.02" are equal.
    const double a = std::fabs(std::atof(upper));
    const double b = std::fabs(std::atof(lower));
    if (a == 0 && b == 0) {
        std::strcpy(upper, " ");
        std::strcpy(lower, " ");
        return false;
    }
    // The parsed numbers are compared, so "0.020" equals "0.02". Unequal texts are left unchanged.
    if (a - b != 0) return false;
    DimMakePlusMinusText(upper, kDimDeviationTextBytes, sign, lower);
    return true;
}

void DimBlankSpaceMarkers(char* text) {
    // Counted before any change, so one rule holds for the whole text: "S0.02" becomes " 0.02".
    const bool shortText = DimTextCharCount(text) <= 2;
    for (char* p = text; *p != '\0'; p += DimCharBytes(p)) {
        if (*p == 'S' && (shortText || p[1] == '0')) *p = ' ';
    }
}

// The single blank that DimSymmetricTest writes for two zero deviations counts as not shown.
bool DimIsShownDeviation(const char* text) { return std::strlen(text) > 1 || (text[0] != '\0' && text[0] != ' '); }

void DimLayOutToleranceText(uint8_t* record, uint16_t kind, const char* text, GeoPoint base, double height) {
    Set<uint16_t>(record, kKind, kind);
    // The count is in bytes, not characters.
    Set<uint16_t>(record, kCharCount, static_cast<uint16_t>(std::strlen(text)));
    SetText(record, text);
    SetPoint(record, kOrigin, base);
    record[kAlignment] = 3;
    Set<double>(record, kHeight, height);
    Set<double>(record, kOffsetX, 0);
    Set<double>(record, kOffsetY, 0);
    // Comes last because the frame follows from the text, origin and height set above.
    GeoUpdateTextFrame(record);
}

double DimTextDirectionAngle(const uint8_t* record) {
    double degrees = std::atan2(Get<double>(record, kBaseSin), Get<double>(record, kBaseCos)) * 180 / kPi;
    if (degrees < 0) degrees += 360;
    // A tiny negative angle plus 360 can round to exactly 360, which is brought back to 0.
    if (degrees >= 360) degrees -= 360;
    return degrees * 0.017453292519943295;
}
