// CJwString: the text element ("Moji" record) of the Jw_cad model: base line, text kind with its
// 10000 and 20000 offsets, character size, spacing, angle, font and text, and the fields the
// import fills when it places the text in the host.
#pragma once

#include <functional>

#include "jw/jw_common_elem.h"

#include "geometry/geo_records.h"

class CJwHeader;

// True when some byte of the text is '^' (a caret code may be there; a trail byte may be too).
bool JwHasCaretByte(const CString& text);

class CJwString : public CJwCommonElem {
    DECLARE_DYNCREATE(CJwString)
public:
    CJwString();
    explicit CJwString(int version);

    using CJwCommonElem::Load;
    using CJwCommonElem::Store;
    // JWW record. 0 on a storing archive, for width 0, height 0 or an empty text (error 210
    // unless quiet) and for a text that is empty once " ^m" and "^m" are removed (no report).
    int Load(CCustomArchive* archive, int quiet = 0);
    // JWC record (20 bytes): base line, text block position, text kind and layer; size, spacing
    // and colour from the header's text kinds, direction and alignment from the base line and
    // the direction word. 0 on a storing archive and, after the record is read, without a header.
    // The text follows from the text block (SetText), then the mapping and AdjustImportedText.
    int LoadJwc(CCustomArchive* archive, const CJwHeader* header);
    // The font of JWC texts: the host's own Gothic font.
    static CString JwcFontName();
    // Common record (pen width = the saved pen width), the JWW fields, font and text.
    int Store(CFile* file);

    // Export: the text kind, size, font, text, kind offsets, vertical flag, alignment (pen style)
    // and base line from a host text record (HostEntityRecord, type 5) in JW units; 0 without a
    // record. `held`, when given, is what the host holds, which the import must give back.
    struct HeldText {
        GeoPoint origin{};
        double spacing = 0;
        double originScale = 1;  // the import's multiplication of the origin
        double lengthScale = 1;  // and of the lengths
    };
    int FromHostText(const void* record, const HeldText* held = nullptr);
    // After FromHostText: the host origin that the import gives the written start (the shift of
    // the JW alignment written added, times the origin's scale), which is not the host's where
    // the JW alignment is not the host's (codes 10 and 11) or the host's text has an offset.
    GeoPoint GetReadOrigin() const { return m_readOrigin; }
    // The export's written values of a text, each the value whose import gives back exactly what
    // the host holds, as the invariant of jw_exact_angle.h keeps it. The character width whose
    // ratio to `height` the import takes as the width factor is exactly `widthFactor`.
    static double WrittenWidth(double height, double widthFactor);
    // One coordinate of the start whose import, adding its shift `placed` and multiplying by
    // `originScale`, gives exactly the host's `origin`; guessed from the origin back by `back`, the
    // export's measure of the shift. Where the two measures differ (a host's offset of its own, an
    // alignment on the first or last character) no start is found near the guess and the guess
    // is written.
    static double WrittenStart(double origin, double originScale, double back, double placed);
    // The spacing to write for the text as it now stands, next to `guessFor(spacing)`: the one
    // that the import's averaging over its characters (and the multiplication by the held
    // length scale) turns back into exactly the spacing `held` holds; without a held text the one
    // that gives back `spacing`. The guess itself where the import's clean-up would change the
    // text, which it then measures otherwise. `readBack` is set to the spacing the import then
    // takes, in JW units.
    double WrittenSpacing(const std::function<double(double)>& guessFor, double spacing, const HeldText* held,
                          double* readBack) const;

    // 1 when the text is not empty once " ^m" and "^m" are removed, else 0.
    int SetText(const CString& text);
    const CString& GetText() const { return m_text; }
    int IsImageString() const;
    // Bit 5 of the word when it is not 0, else bit 0x20 of the common flags word.
    int IsVertical(WORD word) const;
    void SetFlag20000();
    void SetFlag10000();
    void SetVertical();

    double GetStartX() const { return m_startX; }
    double GetStartY() const { return m_startY; }
    void SetStart(double x, double y) {
        m_startX = x;
        m_startY = y;
    }
    void SetStart(const GeoPoint* p) {
        if (p) SetStart(p->x, p->y);
    }
    double GetEndX() const { return m_endX; }
    double GetEndY() const { return m_endY; }
    void SetEnd(double x, double y) {
        m_endX = x;
        m_endY = y;
    }
    void SetEnd(const GeoPoint* p) {
        if (p) SetEnd(p->x, p->y);
    }
    int GetTextKind() const { return m_textKind; }
    void SetTextKind(int kind) { m_textKind = kind; }
    double GetCharWidth() const { return m_charWidth; }
    void SetCharWidth(double width) { m_charWidth = width; }
    double GetCharHeight() const { return m_charHeight; }
    void SetCharHeight(double height) { m_charHeight = height; }
    double GetSpacing() const { return m_spacing; }
    void SetSpacing(double spacing) { m_spacing = spacing; }
    double GetAngle() const { return m_angle; }
    void SetAngle(double angle) { m_angle = angle; }
    const CString& GetFontName() const { return m_fontName; }
    void SetFontName(const CString& name) { m_fontName = name; }
    WORD GetTextFlags() const { return m_textFlags; }
    WORD GetSavedPenWidth() const { return m_savedPenWidth; }
    void SetSavedPenWidth(WORD width) { m_savedPenWidth = width; }
    int GetVerticalFlag() const { return m_vertical; }
    BYTE GetHostAlignment() const { return m_hostAlignment; }
    void SetHostAlignment(BYTE code) { m_hostAlignment = code; }
    double GetDirectionX() const { return m_directionX; }
    double GetDirectionY() const { return m_directionY; }
    void SetDirection(double x, double y) {
        m_directionX = x;
        m_directionY = y;
    }
    double GetOriginX() const { return m_originX; }
    double GetOriginY() const { return m_originY; }
    void SetOrigin(double x, double y) {
        m_originX = x;
        m_originY = y;
    }
    void SetOrigin(const GeoPoint* p) {
        if (p) SetOrigin(p->x, p->y);
    }
    // The origin with x and y multiplied by the scale pair when one is given.
    GeoPoint GetScaledOrigin(const GeoPoint* scale = nullptr) const {
        if (scale == nullptr) return {m_originX, m_originY};
        return {m_originX * scale->x, m_originY * scale->y};
    }
    const CString& GetTextAsRead() const { return m_textAsRead; }
    WORD GetFitDigit() const { return m_fitDigit; }
    WORD GetFullDotsRemoved() const { return m_fullDotsRemoved; }
    WORD GetHalfDotsRemoved() const { return m_halfDotsRemoved; }
    WORD GetTextPosition() const { return m_textPosition; }
    void SetTextPosition(WORD position) { m_textPosition = position; }

    // The import's clean-up of a text read from a file: caret codes and trailing leader dots
    // taken off, and the spacing (or for a fitted text the width) changed so that the text keeps
    // its length the host's way. Texts of one byte are left alone.
    void AdjustImportedText();
    // Host alignment, direction and origin of a JWW text from its pen style, angle and start.
    int PlaceImported();
    // The host's base direction of a text at `degrees`: along the angle, or a quarter turn on
    // from it for vertical text. The import's way, which the export's angle must give back.
    static GeoPoint BaseDirection(double degrees, bool vertical);
    // The vector the import adds to a text's start to place its host origin: the alignment
    // offset turned by the angle. With the spacing the import averages first for a text whose
    // characters differ in width (the export's check of the start it writes).
    GeoPoint ImportShift();
    GeoPoint ImportShiftAfterSpacing();
    // Measures the text for alignment code `code` (import: Jw_cad point 1 to 9; export: host code
    // 1 to 11) with characters `along` wide and `across` high. Import: the offset from the start
    // point to the alignment point. Export: the offset from the host origin back to the start
    // point and the total length, after half-width characters were made full-width when the
    // rules ask for it (the text and its spacing change then). 0, outputs unchanged, for a text
    // without characters. Export runs only when the current run is not an import.
    // `held`, on export, is what the host holds of the text (FromHostText's), for the spacing.
    int MeasureText(int code, int byteLength, double across, double along, double spacing, GeoPoint* offset,
                    double* total, const HeldText* held = nullptr);

private:
    // Characters of the text: n in all; i and j the full- and half-width ones among all but the
    // last; z set when the last one is half-width.
    struct CharCounts {
        int n = 0;
        int i = 0;
        int j = 0;
        int z = 0;
    };
    // One walk over the characters of a text: how many, how many of them full width, whether the
    // first and the last are half width, and where the last one starts and how many bytes it has.
    struct TextWalk {
        int count = 0;
        int full = 0;
        bool firstHalf = false;
        bool lastHalf = false;
        int lastStart = -1;
        int lastBytes = 0;
    };
    static TextWalk WalkText(const CString& text);
    // AdjustImportedText; true when `walk` is then the walk over the text as it stands.
    bool AdjustImportedText(TextWalk& walk);
    // PlaceImported and ImportShift, with the walk over the text when one is at hand (else null).
    int PlaceImported(const TextWalk* walk);
    GeoPoint ImportShift(const TextWalk* walk);
    // The import's shift turned by `turn` (the cosine and sine of the text's angle).
    GeoPoint TurnedShift(const TextWalk* walk, GeoPoint turn);
    static CharCounts CountChars(const CString& text);
    static CharCounts CountsOf(const TextWalk& walk);
    int MeasureRun(bool exportRun, int code, int byteLength, double across, double along, double spacing,
                   GeoPoint* offset, double* total, const TextWalk* walked = nullptr, const HeldText* held = nullptr);
    int StripCaretCodes();
    // Sets walk to the walk over the text as it came in.
    int TrimTrailingDots(TextWalk& walk);
    void AverageSpacing();
    void AverageSpacing(const CharCounts& counts);
    // The spacing the import's averaging over characters counted so makes of `spacing`.
    static double AveragedSpacing(const CharCounts& counts, double spacing);
    void SpreadOverDots();
    void FitToCaretDigit();

    static void RemoveLineEndCodes(CString& text);
    void SplitKindOffsets(DWORD kindInFile);
    DWORD KindWithOffsets() const;

    GeoPoint m_readOrigin{};
    double m_startX = 0;
    double m_startY = 0;
    double m_endX = 0;
    double m_endY = 0;
    int32_t m_textKind = 0;
    double m_charWidth = 4.0;
    double m_charHeight = 5.0;
    double m_spacing = 0;
    double m_angle = 0;  // degrees
    CString m_fontName;
    CString m_text;
    WORD m_textFlags = 0;  // bit 0: the kind carried 10000; bit 4: it carried 20000
    WORD m_savedPenWidth = 0;
    int32_t m_vertical = 0;
    BYTE m_hostAlignment = 1;
    double m_directionX = 1;
    double m_directionY = 0;
    double m_originX = 0;
    double m_originY = 0;
    CString m_textAsRead;
    WORD m_fitDigit = 0;
    WORD m_fullDotsRemoved = 0;
    WORD m_halfDotsRemoved = 0;
    WORD m_textPosition = 0;
};
