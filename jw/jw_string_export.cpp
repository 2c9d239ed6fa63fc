// The text element filled from a host text on export: size, font and text, the kind offsets and
// the vertical flag from the text flags, and the base line placed by the alignment point.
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
    const double guess = GeoVectorAngleDegrees(base) - (vertical ? 90 : 0);
    return JwExactAngle(guess, base,
                        [vertical](double degrees) { return CJwString::BaseDirection(degrees, vertical); });
}

}  // namespace

int CJwString::FromHostText(const void* record) {
    if (record == nullptr) return 0;
    CExtrCmdDLL* app = ConvGetApp();
    CExportTransRuleCtl* rules = app ? &app->GetExportRules() : nullptr;

    m_textKind = kExportTextKind;
    m_charHeight = hr::Double(record, hr::kHeight);
    m_charWidth = m_charHeight * hr::Double(record, hr::kWidthFactor);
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
    GeoPoint along{};  // the unit direction of the JW base line
    if (!vertical) {
        MeasureText(code, m_text.GetLength(), m_charHeight, m_charWidth, m_spacing, &offset, &total);
        along = base;
        m_angle = AngleOf(base, false);
        offset = {offset.x + shift.x, offset.y + shift.y};
    } else {
        MeasureText(code, m_text.GetLength(), m_charWidth, m_charHeight, m_spacing, &offset, &total);
        along = {base.y, -base.x};
        m_angle = AngleOf(base, true);
        offset = {offset.x - shift.y, offset.y + shift.x};
    }
    SetPenStyle(BYTE(code == 10 ? 4 : code == 11 ? 6 : code));

    const GeoPoint origin = hr::Point(record, hr::kOrigin);
    const double p = along.x, q = along.y;
    // The start that the import, adding its shift, turns back into exactly the host's origin
    // where one lies next to the computed start: else a text placed by its centre or end moved
    // by a unit in the last place now and then at every trip.
    const GeoPoint placed = ImportShiftAfterSpacing();
    m_startX = JwStableValue(origin.x + offset.x * p - offset.y * q, origin.x, [&](double x) { return x + placed.x; });
    m_startY = JwStableValue(origin.y + offset.x * q + offset.y * p, origin.y, [&](double y) { return y + placed.y; });
    m_endX = m_startX + total * p;
    m_endY = m_startY + total * q;
    return 1;
}
