// Measuring a text the way both conversions need: characters counted as full or half width, the
// length of the run, and the offset between the Jw_cad start point and the host's alignment
// point. The export side may turn half-width characters into full-width ones on the way.
#include <cstring>

#include "geometry/geo_text.h"
#include "host/host_display_services.h"
#include "host/host_tolerance.h"
#include "jw/jw_run_link.h"
#include "jw/jw_string.h"

namespace {

// One character of the walk: full width when its first byte is a lead byte.
bool IsFullWidth(const char* character) { return IsShiftJisLeadByte(static_cast<unsigned char>(*character)); }

// Offset of the alignment point from the start of the run, import side (Jw_cad points 1 to 9).
GeoPoint ImportOffset(int code, double length, double across) {
    static constexpr double alongFactor[] = {0, 0, 0.5, 1, 0, 0.5, 1, 0, 0.5, 1};
    static constexpr double acrossFactor[] = {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1};
    if (code < 0 || code > 9) return {0, 0};
    return {length * alongFactor[code], across * acrossFactor[code]};
}

// Offset from the host origin back to the start of the run, export side (host codes 1 to 11);
// `reference` is the width of the character that codes 10 and 11 centre on.
GeoPoint ExportOffset(int code, double length, double across, double reference) {
    switch (code) {
        case 1:
            return {0, 0};
        case 2:
            return {-length / 2, 0};
        case 3:
            return {-length, 0};
        case 4:
            return {0, -across / 2};
        case 5:
            return {-length / 2, -across / 2};
        case 6:
            return {-length, -across / 2};
        case 7:
            return {0, -across};
        case 8:
            return {-length / 2, -across};
        case 9:
            return {-length, -across};
        case 10:
            return {-reference / 2, -across / 2};
        case 11:
            return {reference / 2 - length, -across / 2};
        default:
            return {0, 0};
    }
}

// A seven-byte Unicode escape ("\\U+" and four hexadecimal digits) as the text walk yields it.
bool IsUnicodeEscape(const char* character) {
    return std::strncmp(character, "\\U+", 3) == 0 && std::strlen(character) == 7;
}

// The full-width form of a half-width character appended to `out`; false, nothing appended, when
// the host gives no double-byte form for it.
bool AppendFullWidth(CString& out, const char* character) {
    const uint16_t wide = HostToFullWidthChar(static_cast<uint8_t>(character[0]));
    const char pair[3] = {static_cast<char>(wide & 0xFF), static_cast<char>(wide >> 8), 0};
    if (pair[1] == 0 || !IsFullWidth(pair)) return false;
    out += pair;
    return true;
}

}  // namespace

// The loop only counts and remembers where the last character starts; the first and the last
// are looked at once the walk is over.
CJwString::TextWalk CJwString::WalkText(const CString& text) {
    TextWalk walk;
    const char* begin = text;
    const char* last = nullptr;
    int lastBytes = 0;
    for (const char* at = begin; int bytes = GeoTextCharBytes(at); at += bytes, ++walk.count) {
        walk.full += IsFullWidth(at) ? 1 : 0;
        last = at;
        lastBytes = bytes;
    }
    if (last != nullptr) {
        walk.firstHalf = !IsFullWidth(begin);
        walk.lastHalf = !IsFullWidth(last);
        walk.lastStart = static_cast<int>(last - begin);
        walk.lastBytes = lastBytes;
    }
    return walk;
}

CJwString::CharCounts CJwString::CountChars(const CString& text) { return CountsOf(WalkText(text)); }

CJwString::CharCounts CJwString::CountsOf(const TextWalk& walk) {
    CharCounts counts;
    counts.n = walk.count;
    if (walk.count == 0) return counts;
    counts.i = walk.full - (walk.lastHalf ? 0 : 1);
    counts.j = walk.count - walk.full - (walk.lastHalf ? 1 : 0);
    counts.z = walk.lastHalf ? 1 : 0;
    return counts;
}

int CJwString::MeasureText(int code, int byteLength, double across, double along, double spacing, GeoPoint* offset,
                           double* total, const HeldText* held) {
    return MeasureRun(JwIsImportRun() == 0, code, byteLength, across, along, spacing, offset, total, nullptr, held);
}

int CJwString::MeasureRun(bool exportRun, int code, int byteLength, double across, double along, double spacing,
                          GeoPoint* offset, double* total, const TextWalk* walked, const HeldText* held) {
    const bool convert = exportRun && HostGetTextWidthMode() == 0 && JwChangeOneByteToTwoBytes() != 0;
    CString converted;
    TextWalk walk;
    if (!convert) {
        walk = walked ? *walked : WalkText(m_text);
    } else {
        char character[8];
        for (const char* at = m_text; (at = GeoTextNextChar(at, character)) != nullptr; ++walk.count) {
            bool isHalf = !IsFullWidth(character);
            // A Unicode escape is one character: copied whole, never cut after its first byte.
            if (isHalf && !IsUnicodeEscape(character) && AppendFullWidth(converted, character)) {
                isHalf = false;
            } else {
                converted += character;
            }
            if (!isHalf) ++walk.full;
            if (walk.count == 0) walk.firstHalf = isHalf;
            walk.lastHalf = isHalf;
        }
    }
    const int count = walk.count;
    const int full = walk.full;
    const int half = count - full;
    const bool firstHalf = walk.firstHalf;
    const bool lastHalf = walk.lastHalf;
    if (full == 0 && half == 0) return 0;
    const int k = count - 1;
    const double length = full * along + half * along / 2 + k * m_spacing;
    if (!exportRun) {
        if (offset) *offset = ImportOffset(code, length, across);
        return 1;
    }
    if (!converted.IsEmpty()) {
        m_text = converted;
        byteLength = m_text.GetLength();
    }
    // The length runs with the spacing the import takes from the one written, where it takes it
    // by averaging: the host's own may lie a bit off it.
    double lengthSpacing = spacing;
    if (m_spacing > 0 && k > 0) {
        const int parts = half + 2 * full - (lastHalf ? 1 : 2);
        m_spacing =
            WrittenSpacing([k, parts](double s) { return 2.0 * k * s / parts; }, m_spacing, held, &lengthSpacing);
    }
    if (total) *total = along * byteLength / 2.0 + lengthSpacing * (byteLength / 2.0 - 1);
    double reference = along;
    if ((code == 10 && firstHalf) || (code == 11 && lastHalf)) reference = along / 2;
    if (offset) *offset = ExportOffset(code, length, across, reference);
    return 1;
}
