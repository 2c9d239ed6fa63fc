/*
 * Finds a chamfer's corner, legs and size text from a line element and the lines lying around its
 * two ends. The analysis runs in a fixed order: read the line, refresh the search tolerance, find
 * the corner, measure the legs, compose the text. Its results stay in one module-level state that
 * the next analysis overwrites, so the corner getter must be called after the analysis it belongs
 * to. Leg lengths pass through the conversion for the line's layer and then into the current
 * length unit before they are formatted.
 */
#include "dimension/dim_chamfer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dimension/dim_attribute_file.h"
#include "dimension/dim_line_search.h"
#include "dimension/dim_search_conditions.h"
#include "dimension/dim_search_state.h"
#include "dimension/dim_settings_files.h"
#include "dimension/dim_units.h"
#include "dimension/dim_value_format.h"
#include "geometry/geo_vector.h"
#include "host/host_coordinates.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_language.h"
#include "host/host_layers.h"
#include "host/host_list.h"
#include "host/host_search.h"

namespace {

using namespace host_record;

constexpr double kPi = 3.141592653589793;
constexpr int16_t kFilterSet = 6;
constexpr int16_t kSearchSet = 4;
constexpr uint32_t kLineFilter = 0xA100001;
constexpr int32_t kTwoLists = 11;
constexpr uint16_t kSeparatorString = 113;
constexpr double kEqualLegs = 1e-5;

struct ChamferState {
    GeoPoint p1{}, p2{}, corner{}, middle{};
    double a = 0, b = 0;
    bool is45 = false, unequal = false;
    char text[256] = {};
};
ChamferState g_chamfer;

bool Read(uint64_t element, uint8_t* record) { return element != 0 && HostReadEntity(element, 0, record) != nullptr; }

// Within 0.001 degrees of 45, 135, 225 or 315, bounds included.
bool IsFortyFive(GeoPoint p1, GeoPoint p2) {
    // atan2 answers -180 to 180, so negative angles are moved up a full turn: a line from (0, 0)
    // to (1, -1) gives -45 and is compared as 315.
    double degrees = std::atan2(p2.y - p1.y, p2.x - p1.x) * 180.0 / kPi;
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0) degrees += 360.0;
    for (double diagonal : {45.0, 135.0, 225.0, 315.0})
        if (degrees >= diagonal - 0.001 && degrees <= diagonal + 0.001) return true;
    return false;
}

// The lines other than the chamfer line in the second result list of the box of half size h
// around p (the first list is freed unread).
std::vector<uint64_t> LinesAround(GeoPoint p, double h, uint64_t chamferLine) {
    // These items change the host's search conditions, so the caller must have saved them and must
    // restore them afterwards.
    HostSetConditionItem16(kTwoLists);
    HostSetConditionItem11(kSearchSet, 1);
    uint64_t first = 0, second = 0;
    std::vector<uint64_t> lines;
    if (HostSearchEntitiesInBox({p.x - h, p.y + h}, {p.x + h, p.y - h}, &first, &second) == 0) return lines;
    if (first != 0) HostFreeEntityList(first);
    DimWalkEntityList(second, chamferLine, [&](uint64_t e, const uint8_t* r) {
        if (Type(r) == kLine) lines.push_back(e);
        return false;
    });
    return lines;
}

// The corner: each line at P1 paired with the first line at P2; only pairs that cross give a
// corner, and the last such pair decides. False when no pair crosses.
bool FindCorner(uint64_t chamferLine, double tolerance) {
    const double scale = HostGetDrawingScale();
    // The tolerance shrinks with the drawing scale: 0.5 at scale 2 searches a box of half size
    // 0.25. A scale of 0 or less counts as 1.
    const double h = tolerance / (scale > 0 ? scale : 1.0);
    GeoMidpoint(&g_chamfer.middle, g_chamfer.p1, g_chamfer.p2);
    DimSaveSearchConditions();
    HostSetConditionItem3(kFilterSet, kLineFilter);
    const std::vector<uint64_t> atFirst = LinesAround(g_chamfer.p1, h, chamferLine);
    const std::vector<uint64_t> atSecond = LinesAround(g_chamfer.p2, h, chamferLine);
    // Restored before the first return below, so that every way out leaves the host with its own
    // conditions.
    DimRestoreSearchConditions();
    if (atSecond.empty()) return false;
    bool found = false;
    for (uint64_t line : atFirst) {
        GeoPoint crossing{};
        if (DimIntersectElements({}, {}, {}, {}, line, atSecond.front(), &crossing) == 0) continue;
        g_chamfer.corner = crossing;
        found = true;
    }
    return found;
}

void AppendSize(std::string* text, double size, int32_t precision) {
    char number[kDimValueTextSize] = {};
    // A size that cannot be formatted adds nothing to the text.
    if (DimFormatValue(size, number, 1, precision, -1) != 0) *text += number;
}

std::string Separator() {
    // Zeroed first, so without the resource library the separator is empty and the two sizes
    // follow each other directly.
    char separator[256] = {};
    if (HMODULE library = DimLoadResourceLibrary()) {
        HostLoadLangString(library, kSeparatorString, separator, sizeof separator);
        FreeLibrary(library);
    }
    return separator;
}

// Legs and text of the line analysed, sizes in the current unit (text computed from the
// geometry). False when the element is no line or has no corner.
bool AnalyseChamfer(uint64_t chamferLine, int32_t precision) {
    // Cleared before the first possible failure, so a failed analysis answers an empty text
    // instead of the previous one.
    g_chamfer.text[0] = '\0';
    uint8_t record[kHostEntityRecordBytes];
    if (!Read(chamferLine, record) || Type(record) != kLine) return false;
    g_chamfer.p1 = Point(record, kLineStart);
    g_chamfer.p2 = Point(record, kLineEnd);
    g_chamfer.is45 = IsFortyFive(g_chamfer.p1, g_chamfer.p2);
    DimRefreshSearchBlock();
    const double tolerance = DimSearchTolerance();
    if (!FindCorner(chamferLine, tolerance)) return false;

    double a = 0, b = 0;
    if (g_chamfer.is45) {
        // At 45 degrees the line is the hypotenuse of two equal legs, so a length of 14.142 gives
        // legs of 10. The corner is not needed for them, yet it must still have been found.
        a = b = GeoDistance(g_chamfer.p1, g_chamfer.p2) * std::cos(kPi / 4);
    } else {
        a = GeoDistance(g_chamfer.p1, g_chamfer.corner);
        b = GeoDistance(g_chamfer.p2, g_chamfer.corner);
    }
    const int32_t layer = Layer(record);
    HostLengthToStored(layer, &a);
    HostLengthToStored(layer, &b);
    // Compared before the conversion to the current unit, because the tolerance is not in that
    // unit.
    g_chamfer.unequal = std::fabs(a - b) >= tolerance;
    g_chamfer.a = DimLengthToUnit(a);
    g_chamfer.b = DimLengthToUnit(b);

    // A 45 degree chamfer gets the "C" whatever the flag says; any other gets it only while the
    // flag is 0.
    std::string text = g_chamfer.is45 || DimGetNonChamferSignFlag() == 0 ? "C" : "";
    if (g_chamfer.unequal) {
        // The smaller leg comes first whichever end it lies at: legs of 5 and 3 give 3, the
        // separator, then 5.
        AppendSize(&text, std::fmin(g_chamfer.a, g_chamfer.b), precision);
        text += Separator();
        AppendSize(&text, std::fmax(g_chamfer.a, g_chamfer.b), precision);
    } else {
        AppendSize(&text, g_chamfer.a, precision);
    }
    std::snprintf(g_chamfer.text, sizeof g_chamfer.text, "%s", text.c_str());
    return true;
}

}  // namespace

double DimGetChamferText(uint64_t chamferLine, char* text, int32_t precision) {
    const bool analysed = AnalyseChamfer(chamferLine, precision);
    // The whole 256-byte buffer is copied, so the caller's must be that large even for a short
    // text.
    std::memcpy(text, g_chamfer.text, sizeof g_chamfer.text);
    if (!analysed) return 0.0;
    // This limit is far stricter than the one that chose the text's form: legs that differ by less
    // than the search tolerance but more than 1e-5 show one size and still answer -1.0.
    return std::fabs(g_chamfer.a - g_chamfer.b) <= kEqualLegs ? g_chamfer.a : -1.0;
}

GeoPoint* DimGetChamferCorner(GeoPoint* out) {
    *out = g_chamfer.corner;
    return out;
}

double DimSquare(double x) { return x * x; }
