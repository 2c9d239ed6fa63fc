// The value text of the angular generator: the angle in radians, degrees-minutes-seconds or
// decimal degrees with the signs of the host's language, the text sizes of a generation and the
// measured width.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/attributes/dim_attribute_settings.h"
#include "dimension/attributes/dim_settings_files.h"
#include "dimension/attributes/dim_units.h"
#include "dimension/generate/dim_angular_generator.h"
#include "dimension/generate/dim_angular_state.h"
#include "dimension/generate/dim_primitive.h"
#include "dimension/rebuild/dim_rebuild_state.h"
#include "dimension/text/dim_text_chars.h"
#include "dimension/text/dim_value_format.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_constants.h"
#include "geometry/geo_text.h"
#include "geometry/geo_vector.h"
#include "host/host_current_attributes.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_language.h"

namespace {

using namespace host_record;

// Turns the span of the angle into the value text, then settles the text sizes and measures the
// width the placement relies on. DimAngularText formats into the working state and hands over to
// DimAngularPrepareText, which takes sizes from an existing text element or from host attributes
// and dimension settings, and measures a copy of the working record. The span, vertex, location
// and first direction must be in the state before that. DimAngularSetTextRecord applies the same
// sizes to each record placed later, so measured and placed text agree. DimAngularTextWidth
// measures a given text on its own, but reloads the shared settings on the way.
constexpr uint16_t kDegreeSign = 102, kMinuteSign = 103, kSecondSign = 104;
constexpr size_t kSignBytes = 32;

// Appends `more` to the working text as far as it fits whole characters into 255 bytes.
void Append(char* text, const char* more) {
    // The text must sit in a buffer of 256 bytes: with 250 used, at most 5 more are copied and the
    // terminator still fits.
    const size_t used = std::strlen(text);
    DimCopyCut(text + used, more, kDimAngularTextBytes - 1 - used);
}

// The value as the host's number format writes it, without a trailing inch mark; false when the
// format gives no text.
bool FormatNumber(double value, char* out) {
    // The test for an empty result also protects the last-character access below, where a length
    // of 0 would wrap around.
    if (!DimFormatValue(value, out, 1, -10, -1) || out[0] == '\0') {
        return false;
    }
    const size_t length = std::strlen(out);
    if (out[length - 1] == '"') {
        out[length - 1] = '\0';
    }
    return true;
}

// Zero-filled, so signs that were never loaded append as empty strings and the numbers are still
// written.
struct Signs {
    char degree[kSignBytes] = {};
    char minute[kSignBytes] = {};
    char second[kSignBytes] = {};
};

// The strings are copied into the result, so the library can be released before they are used.
Signs LoadSigns() {
    Signs signs;
    if (HMODULE library = DimLoadResourceLibrary()) {
        HostLoadLangString(library, kDegreeSign, signs.degree, kSignBytes);
        HostLoadLangString(library, kMinuteSign, signs.minute, kSignBytes);
        HostLoadLangString(library, kSecondSign, signs.second, kSignBytes);
        FreeLibrary(library);
    }
    return signs;
}

void FormatDms(const DimAngularWorkState& w, const Signs& signs, char* out) {
    GeoDms dms{};
    GeoDegreesToDms(&dms, w.span);
    int32_t d = dms.degrees, m = dms.minutes, s = dms.seconds;
    int32_t rounding = 0, number = 2;
    DimGetAngleUnitSettings(0, &rounding, &number);
    if (rounding == 1 && number == 0) {
        m += s >= 30 ? 1 : 0;
        d += m >= 30 ? 1 : 0;
        m = s = 0;
        // Rounding up can complete the turn: 359 degrees 40 minutes becomes 360 and is written as
        // 0.
        d -= d >= 360 ? 360 : 0;
    } else if (rounding == 1 && number == 1) {
        m += s >= 30 ? 1 : 0;
        s = 0;
        // Seconds rounded into the minutes may fill the degree: 12 degrees 59 minutes 45 seconds
        // becomes 13 degrees 0 minutes.
        if (m >= 60) {
            m = 0;
            ++d;
        }
    }
    const bool suppress = dim_set::Get<uint16_t>(w.set.block102, dim_set::kZeroSuppression) == 1;
    std::string text = std::to_string(d) + signs.degree;
    // Suppression drops zeros only from the end and looks at the rounded values: 13 degrees 0
    // minutes 5 seconds keeps its zero minutes, while 13 degrees 0 minutes 0 seconds shrinks to
    // the degrees.
    if (m != 0 || s != 0 || !suppress) {
        text += std::to_string(m) + signs.minute;
        if (s != 0 || !suppress) {
            text += std::to_string(s) + signs.second;
        }
    }
    // Append continues at the terminator, so the buffer has to start as an empty string.
    out[0] = '\0';
    Append(out, text.c_str());
}

// Sizes of texts measured and placed: height, width factor and spacing of the generation.
void SetSizes(uint8_t* record, double height, double widthFactor, double spacing) {
    Set<double>(record, kHeight, height);
    Set<double>(record, kWidthFactor, widthFactor);
    Set<double>(record, kSpacing, spacing);
}

void SetFont(uint8_t* record, const DimAttributeSet& set) {
    std::memcpy(record + kFontName, dim_set::Bytes144(set) + dim_set::kTextFont, dim_set::kTextFontBytes);
}

void SetText(uint8_t* record, const char* text) {
    host_record::SetText(record, text);
    // The stored count must follow every change of the text, which is why both are set together
    // here.
    Set<uint16_t>(record, kCharCount, GeoTextCharCount(text));
}

// Start-base to end-base corner of the record's frame once it is computed again.
double FrameWidth(uint8_t* record) {
    // Text, font and sizes must be complete by now. The update writes into the record, so callers
    // pass a copy or a local one.
    GeoUpdateTextFrame(record);
    GeoPoint c[4];
    GeoTextEntityCorners(record, &c[0], &c[1], &c[2], &c[3]);
    return GeoDistance(c[1], c[2]);
}

}  // namespace

// Leaves origin, direction, layer and colour as they stand and does not compute the frame; the
// caller places the record afterwards. Height, width factor and spacing come from the working
// state, so DimAngularPrepareText has to run first.
void DimAngularSetTextRecord(uint8_t* record, int32_t kind, const char* text) {
    Set<uint16_t>(record, kType, kText);
    Set<uint16_t>(record, kKind, static_cast<uint16_t>(kind));
    SetText(record, text);
    const DimAngularWorkState& w = DimAngularWork();
    SetFont(record, w.set);
    SetSizes(record, w.height, w.widthFactor, w.spacing);
    record[kAlignment] = 6;
    Set<uint16_t>(record, kTextFlags, Get<uint16_t>(record, kTextFlags) | kTextPaperSizes);
}

void DimAngularPrepareText() {
    DimAngularWorkState& w = DimAngularWork();
    uint8_t* record = DimWorkTextRecord();
    uint8_t element[kHostEntityRecordBytes];
    // An element that cannot be read is treated like no element, and the sizes then come from the
    // attributes and settings.
    if (w.textElement != 0 && HostReadEntity(w.textElement, 0, element) != nullptr) {
        std::memcpy(record, element, sizeof element);
        w.height = Get<double>(element, kHeight);
        w.widthFactor = Get<double>(element, kWidthFactor);
        w.spacing = Get<double>(element, kSpacing);
        // The element's own text replaces the generated one here, except along the arc and in
        // operations 8 and 9, which take only its sizes.
        if (w.alongArc == 0 && w.operation != kDimAngularKeepTextMiddle && w.operation != kDimAngularKeepText) {
            DimCopyCut(w.text, Text(element), kDimAngularTextBytes - 1);
        }
    } else {
        std::memset(record, 0, kHostEntityRecordBytes);
        HostGetCurrentTextAttributes(record + kTextAttributes);
        const uint8_t* set = dim_set::Bytes144(w.set);
        // A flag of 0 takes the value from the host's current text attributes, any other from the
        // dimension settings; height has its own flag, while width factor and spacing share one.
        w.height = w.heightFlag == 0 ? Get<double>(record, kHeight) : dim_set::Get<double>(set, dim_set::kTextHeight);
        const bool own = w.styleFlag == 0;
        w.widthFactor = own ? Get<double>(record, kWidthFactor) : dim_set::Get<double>(set, dim_set::kTextWidthFactor);
        w.spacing = own ? Get<double>(record, kSpacing) : dim_set::Get<double>(set, dim_set::kTextSpacing);
    }
    uint8_t measure[kHostEntityRecordBytes];
    // Measured on a copy, so the level origin, output layer and colour set below do not reach the
    // working record that later placements reuse.
    std::memcpy(measure, record, sizeof measure);
    DimAngularSetTextRecord(measure, Get<uint16_t>(measure, kKind), w.text);
    SetPoint(measure, kOrigin, {0, 0});
    Set<uint16_t>(measure, kLayer, DimGetOutputLayer());
    Set<int16_t>(measure, kColour, 0);
    w.textWidth = FrameWidth(measure);
    if (w.toleranceWidth != 0) {
        // A note reserves the tolerance width once, the other variants twice: a text of 12 with
        // tolerance 4 gives 16 or 20.
        w.textWidth += (w.variant == kDimAngularNote ? 1 : 2) * w.toleranceWidth;
    }
}

void DimAngularText() {
    DimAngularWorkState& w = DimAngularWork();
    const Signs signs = LoadSigns();
    w.locationDirection = DimDirectionDegrees({w.location.x - w.vertex.x, w.location.y - w.vertex.y});
    // Counter-clockwise offset from the first direction: location 10 and first direction 350 give
    // 20.
    w.locationOffset = DimNormalizeDegrees(w.locationDirection - w.firstDirection + 360);
    // A kept text stays in the state as it is and is only sized and measured; the location angles
    // above are still refreshed for it.
    if (w.textMode == kDimAngularKeepText) {
        DimAngularPrepareText();
        return;
    }
    char formatted[kDimAngularTextBytes] = {};
    if (w.angleUnit == 2) {
        if (!FormatNumber(w.span * kGeoPi / 180, formatted)) {
            // A failed format leaves the previous text and width in the state.
            return;
        }
    } else if (w.angleUnit == 1) {
        FormatDms(w, signs, formatted);
    } else {
        if (!FormatNumber(w.span, formatted)) {
            return;
        }
        Append(formatted, signs.degree);
    }
    std::memcpy(w.text, formatted, sizeof formatted);
    DimAngularPrepareText();
}

// Null or empty text answers 0 before anything is touched. Otherwise the attribute set and the
// style and height flags of the working state are overwritten, which a generation in progress
// would notice.
double DimAngularTextWidth(const char* text, double height) {
    if (!text || text[0] == '\0') {
        return 0;
    }
    DimAngularWorkState& w = DimAngularWork();
    if (DimGetBatchMode() != 0) {
        DimGetAttributeSet(&w.set);
    } else {
        w.set = DimReadHostAttributes();
    }
    int32_t flags[5] = {};
    DimGetProportionFlags(&flags[0], &flags[1], &flags[2], &flags[3], &flags[4]);
    w.styleFlag = flags[0];
    w.heightFlag = flags[1];
    uint8_t record[kHostEntityRecordBytes] = {};
    HostGetCurrentTextAttributes(record + kTextAttributes);
    Set<uint16_t>(record, kType, kText);
    SetText(record, text);
    const uint8_t* set = dim_set::Bytes144(w.set);
    // The height is the caller's, while width factor and spacing come from the settings whatever
    // the flags say; no tolerance width is added.
    SetSizes(record, height, dim_set::Get<double>(set, dim_set::kTextWidthFactor),
             dim_set::Get<double>(set, dim_set::kTextSpacing));
    SetFont(record, w.set);
    Set<uint16_t>(record, kTextFlags, Get<uint16_t>(record, kTextFlags) | kTextPaperSizes);
    SetPoint(record, kBaseCos, {1, 0});
    record[kAlignment] = 3;
    return FrameWidth(record);
}
