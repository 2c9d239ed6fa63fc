// What the tolerance-text operations share: the tolerance settings of the attribute set, the
// plus-minus sign of the host's resource library, the symmetric test that turns equal deviations
// into one plus-minus text, the blanking of "S" in deviation texts, and text records laid out as
// tolerance texts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/geo_records.h"

// Deviation texts that the tolerance operations may rewrite hold at least this many bytes.
inline constexpr size_t kDimDeviationTextBytes = 16;

// The attribute set's tolerance settings, read from the host at each call (lengths divided by the
// drawing scale).
struct DimToleranceSettings {
    double gapTol = 0;    // gap before the deviations
    double gapUD = 0;     // gap between lower and upper deviation
    double gapFit = 0;    // gap before the fit-class text
    double factor = 0;    // deviation height over value height
    int16_t display = 0;  // 1: show the fit-class text
    uint16_t flags = 0;   // bit 1 upper, bit 2 lower, bit 3 single text, bit 14 plus-minus detection
    char fitClass[4] = {};
    double scale = 1;  // the drawing scale (1 when the host gives none)
    bool ShowUpper() const { return (flags & 2) != 0; }
    bool ShowLower() const { return (flags & 4) != 0; }
    bool SingleText() const { return (flags & 8) != 0; }
    bool DetectPlusMinus() const { return (flags & 0x4000) != 0; }
};
DimToleranceSettings DimReadToleranceSettings();

// The plus-minus sign (string 100 of the resource library from the host program's folder); the
// library stays loaded while the object lives. Only its first two bytes count.
class DimSignText {
public:
    DimSignText();
    ~DimSignText();
    DimSignText(const DimSignText&) = delete;
    DimSignText& operator=(const DimSignText&) = delete;
    const char* Get() const { return text_; }
    // True when the text begins with the sign's two bytes.
    bool Begins(const char* text) const;

private:
    void* library_ = nullptr;
    char text_[256] = {};
};

// The sign's two bytes followed by the value without its leading sign or blank, cut to fit
// `bytes` (a whole character at the end).
void DimMakePlusMinusText(char* out, size_t bytes, const char* sign, const char* value);
// Equal magnitudes (not both 0): the upper text becomes the plus-minus text of the lower value
// and the answer is true; both 0: both texts become " ". Each text holds kDimDeviationTextBytes.
bool DimSymmetricTest(char* upper, char* lower, const char* sign);
// Every "S" followed by "0", or any "S" when the text has at most two characters, becomes a blank.
void DimBlankSpaceMarkers(char* text);
// True for a text of more than one byte or of one byte other than a blank.
bool DimIsShownDeviation(const char* text);

// Lays out a copy of a value text as a tolerance text: kind, string, base point, alignment 3 and
// height; the offsets cleared and the frame recomputed.
void DimLayOutToleranceText(uint8_t* record, uint16_t kind, const char* text, GeoPoint base, double height);
// The direction angle of a text in radians, from its direction in [0, 360) degrees.
double DimTextDirectionAngle(const uint8_t* record);
