// The import's side of a text: Jw_cad's caret control codes and trailing leader dots taken off,
// the spacing redistributed so that the text keeps its length as the host measures it, and the
// host alignment, direction and origin computed from the Jw_cad start point and pen style.
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/conversion_strings.h"
#include "conversion/extr_cmd_dll.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_text.h"
#include "jw/jw_exact_angle.h"
#include "jw/jw_string.h"

namespace {

constexpr WORD kVerticalBit = 0x0020;

// Removed wherever they stand, in this order.
const char* const kCaretCodes[] = {"^!",  "^/",  "^_",  "^-",  "^#",  "^\"", "^&",  "^%",  "^*",
                                   "^^",  "^$1", "^$2", "^$3", "^$4", "^$5", "^$6", "^$7", "^$8",
                                   "^$9", "^u",  "^d",  "^c",  "^o",  "^w",  "^b",  "^B",  "^n"};

// Host alignment codes of Jw_cad points 1 to 9 for a horizontal text.
constexpr BYTE kHorizontalAlignment[10] = {3, 3, 6, 9, 2, 5, 8, 1, 4, 7};

// Byte offsets where the characters of a text start.
std::vector<int> CharStarts(const CString& text) {
    std::vector<int> starts;
    const char* begin = text;
    for (const char* at = begin; int bytes = GeoTextCharBytes(at); at += bytes) {
        starts.push_back(static_cast<int>(at - begin));
    }
    return starts;
}

// True when bytes `start` to `end` of the text are exactly `character` (never an empty one).
bool BytesAre(const CString& text, int start, int end, const CString& character) {
    const int bytes = end - start;
    return !character.IsEmpty() && bytes == character.GetLength() &&
           std::memcmp(static_cast<const char*>(text) + start, character, size_t(bytes)) == 0;
}

// True when character `index` is exactly `character`; the text ends at byte `length`.
bool CharIs(const CString& text, const std::vector<int>& starts, size_t index, const CString& character, int length) {
    if (index >= starts.size()) return false;
    const int end = index + 1 < starts.size() ? starts[index + 1] : length;
    return BytesAre(text, starts[index], end, character);
}

// The digit 1 to 9 when the text's last two characters are the caret and that digit, each a
// character of its own; else 0.
int EndingCaretDigit(const CString& text) {
    const std::vector<int> starts = CharStarts(text);
    const size_t n = starts.size();
    if (n < 2 || text.GetLength() - starts[n - 1] != 1 || starts[n - 1] - starts[n - 2] != 1) return 0;
    const char caret = text[starts[n - 2]];
    const char digit = text[starts[n - 1]];
    return caret == '^' && digit >= '1' && digit <= '9' ? digit - '0' : 0;
}

// Takes every occurrence of a caret code off the text. Most texts hold none of the codes: a text
// that holds the code's bytes nowhere, not even past a zero byte, is left without the rebuild.
void RemoveCode(CString& text, const char* code) {
    const std::string_view bytes(static_cast<LPCSTR>(text), size_t(text.GetLength()));
    if (bytes.find(code) != std::string_view::npos) text.Replace(code, "");
}

// The full- and half-width leader dots of the plug-in's string table in the host's language,
// loaded once for each resource module and language met.
struct LeaderDots {
    HINSTANCE module = nullptr;
    WORD language = 0;
    bool loaded = false;
    CString full;
    CString half;
};

const LeaderDots& HostLeaderDots() {
    thread_local LeaderDots dots;
    const HINSTANCE module = ConvGetResourceModule();
    const WORD language = ConvHostLanguage();
    if (!dots.loaded || dots.module != module || dots.language != language) {
        dots.full = ConvLoadString(kStrFullWidthDot);
        dots.half = ConvLoadString(kStrHalfWidthDot);
        dots.module = module;
        dots.language = language;
        dots.loaded = true;
    }
    return dots;
}

// Jw_cad's alignment point 1 to 9 of a pen style: 0 and values above 9 count as 1, but 31 as 5.
int AlignmentPoint(BYTE penStyle) {
    if (penStyle >= 1 && penStyle <= 9) return penStyle;
    return penStyle == 31 ? 5 : 1;
}

}  // namespace

// Each code is searched for before the rebuild: a text with carets seldom holds both.
void CJwString::RemoveLineEndCodes(CString& text) {
    if (!JwHasCaretByte(text)) return;
    RemoveCode(text, " ^m");
    RemoveCode(text, "^m");
}

void CJwString::AdjustImportedText() {
    TextWalk walk;
    AdjustImportedText(walk);
}

bool CJwString::AdjustImportedText(TextWalk& walk) {
    if (m_text.GetLength() <= 1) return false;
    m_textAsRead = m_text;
    // Every caret code starts with '^': a text without that byte has none to take off.
    const bool caret = JwHasCaretByte(m_text);
    const int digit = caret ? StripCaretCodes() : 0;
    // Looking for dots walks the text; when no caret code came off, that is the text as read.
    const bool walkAsRead = !caret || (digit == 0 && m_text == m_textAsRead);
    const int dots = digit == 0 ? TrimTrailingDots(walk) : 0;
    if (m_text == m_textAsRead) {
        AverageSpacing(walkAsRead ? CountsOf(walk) : CountChars(m_text));
        return walkAsRead;
    }
    if (dots) {
        SpreadOverDots();
    } else if (digit) {
        FitToCaretDigit();
    } else {
        AverageSpacing();
    }
    return false;
}

int CJwString::StripCaretCodes() {
    static const char* const kDigitCodes[] = {"^1", "^2", "^3", "^4", "^5", "^6", "^7", "^8", "^9"};
    const int digit = EndingCaretDigit(m_text);
    // Taking codes off only removes bytes: a code with a byte that the text never held cannot
    // turn up, and needs no search.
    bool held[256] = {};
    const std::string_view bytes(static_cast<LPCSTR>(m_text), size_t(m_text.GetLength()));
    for (const char byte : bytes) held[static_cast<unsigned char>(byte)] = true;
    for (const char* code : kCaretCodes) {
        bool possible = true;
        for (const char* at = code; *at != 0 && possible; ++at) possible = held[static_cast<unsigned char>(*at)];
        if (possible) RemoveCode(m_text, code);
    }
    if (digit == 0) return 0;
    m_fitDigit = WORD(digit);
    m_text.Replace(kDigitCodes[digit - 1], "");
    return 1;
}

int CJwString::TrimTrailingDots(TextWalk& walk) {
    // The leader dots of the string tables are double-byte or half-width katakana characters: a
    // text that ends in a plain single-byte character has none to take off, and with no dots
    // taken off before, nothing to put back either.
    walk = WalkText(m_text);
    const bool plainLast = walk.lastBytes == 1 && static_cast<unsigned char>(m_text[walk.lastStart]) < 0x80;
    const bool noneBefore = m_fullDotsRemoved == 0 && m_halfDotsRemoved != 1;
    if (plainLast && noneBefore) return 0;
    const LeaderDots& dots = HostLeaderDots();
    const CString& full = dots.full;
    const CString& half = dots.half;
    // Nor has a text whose last character is no dot, unless dots taken off before go back.
    if (walk.count == 0) return 0;
    int length = m_text.GetLength();
    const bool dotLast =
        BytesAre(m_text, walk.lastStart, length, half) || BytesAre(m_text, walk.lastStart, length, full);
    if (!dotLast && noneBefore) return 0;
    std::vector<int> starts = CharStarts(m_text);
    if (starts.empty()) return 0;
    int found = 0;
    if (CharIs(m_text, starts, starts.size() - 1, half, length)) {
        ++m_halfDotsRemoved;
        length = starts.back();
        starts.pop_back();
        found = 1;
    }
    while (length > 2 && CharIs(m_text, starts, starts.size() - 1, full, length)) {
        ++m_fullDotsRemoved;
        length = starts.back();
        starts.pop_back();
        found = 1;
    }
    m_text = m_text.Left(length);
    if (starts.empty()) return found;
    const bool firstIsFull = CharIs(m_text, starts, 0, full, length);
    if (!firstIsFull && m_fullDotsRemoved != 0 && starts.size() == 1) {
        m_text += full;
        --m_fullDotsRemoved;
    } else if (firstIsFull && m_fullDotsRemoved != 0) {
        m_text += full;
        --m_fullDotsRemoved;
    } else if (firstIsFull && m_halfDotsRemoved == 1) {
        m_text += half;
        --m_halfDotsRemoved;
    }
    return found;
}

void CJwString::AverageSpacing() { AverageSpacing(CountChars(m_text)); }

void CJwString::AverageSpacing(const CharCounts& c) { m_spacing = AveragedSpacing(c, m_spacing); }

double CJwString::AveragedSpacing(const CharCounts& c, double spacing) {
    if (c.i == 0 && c.j == 0) return spacing;
    return (c.i * spacing + c.j * spacing / 2) / (c.n - 1);
}

void CJwString::SpreadOverDots() {
    const CharCounts c = CountChars(m_text);
    if (c.n < 2 || m_textAsRead.IsEmpty()) return;
    const double w = m_charWidth;
    const double s = m_spacing;
    const double runWidth = c.i * w + c.j * w / 2 + (c.z ? w / 2 : w);
    const int y = CountChars(m_textAsRead).z ? 0 : 1;
    const double lengthAsRead = (m_halfDotsRemoved + 2 * m_fullDotsRemoved) * w / 2 + runWidth + m_fullDotsRemoved * s -
                                y * s + c.i * s + c.j * s / 2 + (c.z ? s / 2 : s);
    m_spacing = (lengthAsRead - runWidth) / (c.i + c.j);
}

void CJwString::FitToCaretDigit() {
    const int g = m_fitDigit;
    if (g >= m_text.GetLength() - 1) return;
    const CharCounts c = CountChars(m_text);
    const double w = m_charWidth;
    const double s = m_spacing;
    const double excess = (c.i * s + c.j * s / 2) - (g * w / 2 + g * s / 2 - (g % 2 ? s / 2 : 0));
    if (excess >= 0) {
        if (c.n > 1) m_spacing = excess / (c.n - 1);
        return;
    }
    const double runWidth = c.i * w + c.j * w / 2 + (c.z ? w / 2 : w);
    if (runWidth + excess >= 0) {
        m_charWidth = (runWidth + excess) / (c.i + c.j / 2.0 + (c.z ? 0.5 : 1.0));
        m_spacing = 0;
    }
}

GeoPoint CJwString::BaseDirection(double degrees, bool vertical) {
    return JwDirection(GeoDegreesToRadians(vertical ? degrees + 90 : degrees));
}

int CJwString::PlaceImported() { return PlaceImported(nullptr); }

int CJwString::PlaceImported(const TextWalk* walk) {
    const int v = AlignmentPoint(m_penStyle);
    if ((m_flags & kVerticalBit) == 0) {
        m_hostAlignment = kHorizontalAlignment[v];
        m_vertical = 0;
    } else {
        m_hostAlignment = BYTE(v);
        m_vertical = 1;
    }
    const GeoPoint direction = BaseDirection(m_angle, m_vertical != 0);
    m_directionX = direction.x;
    m_directionY = direction.y;
    // A horizontal text's base direction is the cosine and sine of its angle that the shift
    // turns by: taken as they are instead of computed again.
    const GeoPoint shift = m_vertical ? ImportShift(walk) : TurnedShift(walk, direction);
    m_originX = m_startX + shift.x;
    m_originY = m_startY + shift.y;
    return 1;
}

GeoPoint CJwString::ImportShift() { return ImportShift(nullptr); }

GeoPoint CJwString::ImportShift(const TextWalk* walk) {
    return TurnedShift(walk, JwDirection(GeoDegreesToRadians(m_angle)));
}

GeoPoint CJwString::TurnedShift(const TextWalk* walk, GeoPoint turn) {
    const bool vertical = (m_flags & kVerticalBit) != 0;
    GeoPoint offset{0, 0};
    MeasureRun(false, AlignmentPoint(m_penStyle), m_text.GetLength(), vertical ? m_charWidth : m_charHeight,
               vertical ? m_charHeight : m_charWidth, m_spacing, &offset, nullptr, walk);
    const double c = turn.x;
    const double s = turn.y;
    return {offset.x * c - offset.y * s, offset.x * s + offset.y * c};
}

GeoPoint CJwString::ImportShiftAfterSpacing() {
    const double written = m_spacing;
    if (m_text.GetLength() > 1) AverageSpacing();
    const GeoPoint shift = ImportShift();
    m_spacing = written;
    return shift;
}
