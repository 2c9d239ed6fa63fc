// The value text of an angle in decimal degrees, degrees-minutes-seconds or radians, with the
// unit signs of the host's user-interface language.
#pragma once

#include <cstdint>

// Mode 0: the formatted value (format mode `display`) and the degree sign. Mode 1: degrees,
// minutes and seconds each with its sign; with `display` 1 zero parts at the end are left out.
// Mode 2: the value in radians, no sign. Another mode gives an empty text. `text` receives at most
// 255 bytes and the terminator. Answers the result of freeing the resource library (0 when it
// could not be loaded).
int32_t DimFormatAngle(int32_t mode, double degrees, char* text, int32_t precision, int32_t display);
