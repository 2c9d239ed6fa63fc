// The angle as text: decimal degrees and radians through the value format, degrees-minutes-seconds
// through the geometry library's split, with the unit signs loaded from the resource library in
// the host's language so the text reads as the user's host writes angles.
#include "dimension/text/dim_angle_text.h"

#include <windows.h>

#include <string>

#include "dimension/attributes/dim_settings_files.h"
#include "dimension/text/dim_text_chars.h"
#include "dimension/text/dim_value_format.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_constants.h"
#include "host/host_language.h"

namespace {

constexpr int32_t kSignBytes = 6;

std::string Number(double value, int32_t mode, int32_t precision) {
    char text[kDimValueTextSize] = {};
    DimFormatValue(value, text, mode, precision, -1);
    return text;
}

}  // namespace

int32_t DimFormatAngle(int32_t mode, double degrees, char* text, int32_t precision, int32_t display) {
    char degree[kSignBytes] = {}, minute[kSignBytes] = {}, second[kSignBytes] = {};
    HMODULE library = DimLoadResourceLibrary();
    if (library != nullptr) {
        HostLoadLangString(library, 102, degree, kSignBytes);
        HostLoadLangString(library, 103, minute, kSignBytes);
        HostLoadLangString(library, 104, second, kSignBytes);
    }
    std::string out;
    if (mode == 0) {
        out = Number(degrees, display, precision) + degree;
    } else if (mode == 1) {
        GeoDms dms{};
        GeoDegreesToDms(&dms, degrees);
        out = std::to_string(dms.degrees) + degree;
        if (dms.minutes != 0 || dms.seconds != 0 || display != 1) out += std::to_string(dms.minutes) + minute;
        if (dms.seconds != 0 || display != 1) out += std::to_string(dms.seconds) + second;
    } else if (mode == 2) {
        out = Number(degrees * kGeoPi / 180.0, 1, precision);
    }
    text[0] = '\0';
    DimCopyCut(text, out.c_str(), kDimValueTextSize - 1);
    return library != nullptr ? FreeLibrary(library) : 0;
}
