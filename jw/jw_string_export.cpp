// The text element filled from a host text on export: size, font and text, the kind offsets and
// the vertical flag from the text flags, and the base line placed by the alignment point.
#include <cmath>
#include <cstring>

#include "conversion/conversion_strings.h"
#include "conversion/extr_cmd_dll.h"
#include "dimension/attributes/dim_kind_category.h"
#include "geometry/geo_angle.h"
#include "host/host_entity_record.h"
#include "jw/jw_exact_angle.h"
#include "jw/jw_string.h"

namespace hr = host_record;

namespace {

constexpr uint16_t kTextFlag20000 = 0x02, kTextFlag10000 = 0x04;
// The host text kind that the export writes.
constexpr int kExportTextKind = 3;

// Host alignment codes 1 to 11 of horizontal text as JW alignment points; 0 stays 0.
constexpr int kHorizontalAlignment[12] = {0, 7, 4, 1, 8, 5, 2, 9, 6, 3, 10, 11};

int JwAlignment(int hostCode, bool vertical) {
    if (vertical) return hostCode;
    return hostCode >= 0 && hostCode < 12 ? kHorizontalAlignment[hostCode] : hostCode;
}

CString FontNameOf(const void* record) {
    char name[hr::kFontNameBytes + 1] = {};
    std::memcpy(name, static_cast<const uint8_t*>(record) + hr::kFontName, hr::kFontNameBytes);
    return CString(name);
}

// Switches CHANGEONEBYTETOTWOBYTES off for its life when asked, and back as it was.
class WidthChangeOff {
public:
    WidthChangeOff(CExportTransRuleCtl* rules, bool off) : m_rules(off ? rules : nullptr) {
        if (m_rules) {
            m_saved = m_rules->GetChangeOneByteToTwoBytes();
            m_rules->SetChangeOneByteToTwoBytes(0);
        }
    }
    ~WidthChangeOff() {
        if (m_rules) m_rules->SetChangeOneByteToTwoBytes(m_saved);
    }
    WidthChangeOff(const WidthChangeOff&) = delete;
    WidthChangeOff& operator=(const WidthChangeOff&) = delete;

private:
    CExportTransRuleCtl* m_rules;
    int m_saved = 0;
};

// The JW angle in degrees of a text along `base` (vertical text: a quarter turn back), the one
// the import turns into exactly `base` again where one lies next to the computed angle.
double AngleOf(GeoPoint base, bool vertical) {
    return JwExactAngle([vertical](GeoPoint b) { return GeoVectorAngleDegrees(b) - (vertical ? 90 : 0); }, base,
                        [vertical](double degrees) { return CJwString::BaseDirection(degrees, vertical); },
                        kJwAngleReach * (kJwTurnDegrees / kJwTurnRadians), kJwTurnDegrees);
}

}  // namespace

double CJwString::WrittenWidth(double height, double widthFactor) {
    return JwStableValue([height](double f) { return height * f; }, widthFactor,
                         [height](double w) { return w / height; })
        .value;
}

double CJwString::WrittenStart(double origin, double originScale, double back, double placed) {
    const double os = originScale;
    // The import's sum of start and shift rounds at the larger of the two.
    const double reach = JwUlps(std::fabs(origin / os) + std::fabs(placed) + std::fabs(back), 16);
    return JwStableValue([&](double o) { return o / os + back; }, origin, [&](double x) { return (x + placed) * os; },
                         reach)
        .value;
}

double CJwString::WrittenSpacing(const std::function<double(double)>& guessFor, double spacing, const HeldText* held,
                                 double* readBack) const {
    CJwString read(m_version);
    read.m_text = m_text;
    read.AdjustImportedText();
    if (read.m_text != m_text) return guessFor(spacing);
    const CharCounts counts = CountChars(m_text);
    const double scale = held != nullptr ? held->lengthScale : 1.0;
    const double target = held != nullptr ? held->spacing : spacing;
    const double written =
        JwStableValue([&](double h) { return guessFor(h / scale); }, target,
                      [&](double v) { return AveragedSpacing(counts, v) * scale; }, JwUlps(guessFor(spacing), 16))
            .value;
    if (readBack != nullptr) *readBack = AveragedSpacing(counts, written);
    return written;
}

int CJwString::FromHostText(const void* record, const HeldText* held) {
    if (record == nullptr) return 0;
    CExtrCmdDLL* app = ConvGetApp();
    CExportTransRuleCtl* rules = app ? &app->GetExportRules() : nullptr;

    m_textKind = kExportTextKind;
    m_charHeight = hr::Double(record, hr::kHeight);
    m_charWidth = WrittenWidth(m_charHeight, hr::Double(record, hr::kWidthFactor));
    m_spacing = hr::Double(record, hr::kSpacing);
    m_fontName = FontNameOf(record);
    if (rules && m_fontName == ConvLoadString(kStrHostGothicFont, 32)) m_fontName = rules->GetAlternativeFont();
    const char* text = hr::Text(record);
    m_text = text ? text : "";

    const uint16_t flags = hr::Get<uint16_t>(record, hr::kTextFlags);
    if (flags & kTextFlag20000) SetFlag20000();
    if (flags & kTextFlag10000) SetFlag10000();
    if (flags & hr::kTextVertical) SetVertical();

    const bool dimensionText = DimGetKindCategory(hr::Get<uint16_t>(record, hr::kKind)) != 0;
    const WidthChangeOff keepWidths(rules, IsImageString() || dimensionText);

    const bool vertical = (flags & hr::kTextVertical) != 0;
    const int code = JwAlignment(hr::Get<uint8_t>(record, hr::kAlignment), vertical);
    const GeoPoint base = hr::Point(record, hr::kBaseCos);
    const GeoPoint shift = hr::Point(record, hr::kOffsetX);
    GeoPoint offset{0, 0};
    double total = 0;
    // The unit direction of the JW base line: the one the import gives the angle written, not
    // the host's, which a block's turn may have left where no angle leads; the end point written
    // along it then moved at the next trip.
    GeoPoint along{};
    if (!vertical) {
        MeasureText(code, m_text.GetLength(), m_charHeight, m_charWidth, m_spacing, &offset, &total, held);
        m_angle = AngleOf(base, false);
        along = BaseDirection(m_angle, false);
        offset = {offset.x + shift.x, offset.y + shift.y};
    } else {
        MeasureText(code, m_text.GetLength(), m_charWidth, m_charHeight, m_spacing, &offset, &total, held);
        m_angle = AngleOf(base, true);
        const GeoPoint up = BaseDirection(m_angle, true);
        along = {up.y, -up.x};
        offset = {offset.x - shift.y, offset.y + shift.x};
    }
    SetPenStyle(BYTE(code == 10 ? 4 : code == 11 ? 6 : code));

    const GeoPoint origin = hr::Point(record, hr::kOrigin);
    const double p = along.x, q = along.y;
    // The start whose import, adding its shift (with the spacing it averages), gives exactly the
    // host's origin, searched through the import's multiplication in one step. A text that the
    // import places by the same point as the export's measure (no offsets of its own, no
    // alignment on its first or last character) is guessed back by the import's own shift, as
    // the next trip guesses for the origin this start gives.
    const GeoPoint placed = ImportShiftAfterSpacing();
    const double os = held != nullptr ? held->originScale : 1.0;
    const GeoPoint target = held != nullptr ? held->origin : origin;
    const bool placedAlike = shift.x == 0 && shift.y == 0 && code != 10 && code != 11;
    const GeoPoint back = placedAlike ? GeoPoint{-placed.x, -placed.y}
                                      : GeoPoint{offset.x * p - offset.y * q, offset.x * q + offset.y * p};
    m_startX = WrittenStart(target.x, os, back.x, placed.x);
    m_startY = WrittenStart(target.y, os, back.y, placed.y);
    m_readOrigin = {(m_startX + placed.x) * os, (m_startY + placed.y) * os};
    m_endX = m_startX + total * p;
    m_endY = m_startY + total * q;
    return 1;
}
