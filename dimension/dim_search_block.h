// The library's copy of the host's per-drawing block of message 2111, whose double at byte 12 is
// the half-size of search boxes and the distance within which two positions count as one.
#pragma once

// Copies the current drawing's block (kept as it was when the host gives none).
void DimRefreshSearchBlock();
// The double at byte 12 of the copy.
double DimSearchTolerance();
void DimSetSearchTolerance(double tolerance);
