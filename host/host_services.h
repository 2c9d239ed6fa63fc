// Further single-message services of the host: drawing and window enumeration, the layer-group
// messages, screen and drawing coordinates of the active view, previews while a command runs,
// the raster export of images, the end-of-conversion notice, posted commands and a few window
// and state messages whose meaning is the host's own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/geo_records.h"
#include "win32/wintypes.h"

inline constexpr size_t kHostPreviewRecordBytes = 198;

// Drawings, lists and windows.
int64_t HostDrawingMessage2106(uint64_t drawing, int64_t value);  // 0 for the drawing: the current one
int64_t HostDrawingMessage2106W1(uint64_t drawing, int64_t value);
int32_t HostReadDrawingSettingsOf(uint64_t drawing, void* settings);  // 2085 {drawing, buffer}
uint64_t HostGetEntityDrawing(uint64_t entity);                       // 2031; 0 for a null entity
uint64_t HostCreateEntityListFor(uint64_t drawing);                   // 2055 wparam 1; 0 for null
int64_t HostListMessage2068(int64_t a, int64_t b, int64_t c);         // request {c, b, a}
int64_t HostListMessage2068W1();
// The window of a drawing that follows `after` (the first one when `after` is 0); 0 at the end,
// for a null drawing, or when `after` is not among the drawing's windows.
uint64_t HostFindDrawingWindow(uint64_t drawing, uint64_t after);
int64_t HostViewCommand9ForDrawing(uint64_t drawing);
int64_t HostDrawingSequence2090();
int64_t HostMessage1994();
int64_t HostMessage1996();
int64_t HostMessage1995(int64_t value);
int64_t HostMessage1544();
int64_t HostMessage1545();
int64_t HostMessage1545W1();
int64_t HostMessage1712(int64_t value);
int64_t HostMessage2471(int64_t value);
int64_t HostMessage2472(int64_t a, WPARAM b);

// Coordinates of the active view.
int32_t HostScreenToDrawing(const int32_t screen[2], double drawing[2]);
int32_t HostDrawingPointToScreen(const double* drawingPoint, int32_t screen[2]);
// Converts a length of the current layer's group into the given layer's group in place.
int32_t HostConvertLengthToLayer(uint16_t layer, double* length);

// Previews (1607); points are converted for storing when the coordinate flags ask for it.
int64_t HostPreviewPoint(GeoPoint* point);
int64_t HostPreviewRecord(const void* record);  // 198 bytes, a point at bytes 2 to 17
int64_t HostPreviewVector(GeoPoint* vector);
int64_t HostPreviewSegment(GeoPoint* first, GeoPoint* second);
int64_t HostPreviewMessage4();
int64_t HostPreviewMessage5();
int64_t HostPreviewMessage7();

// The 1922 subcodes beside the solid outline and the image raster.
int64_t HostMessage1922(int64_t value);
uint32_t HostRasterMessage12(int64_t value);

// Commands, notices and state.
int64_t HostNotifyConversionEnd();
int64_t HostPostCommand(uint16_t command);  // posted; the result of posting
int64_t HostMessage2517W2(int64_t a, int64_t b, int64_t c, int64_t d);
int64_t HostMessage2019W5(int64_t value);
int64_t HostEnableWindow1541(int32_t enable);
int64_t HostMessage1566(uint16_t code, int64_t value);
int64_t HostMessage2022(int32_t a, int64_t b);  // request {a, b, 1}
int32_t HostFrameCommand2017(uint16_t a, int64_t value, int32_t mode);
int64_t HostMessage2017W3();
int64_t HostMessage2017Code7(uint16_t a);
int64_t HostMessage1783(uint16_t code, int64_t value);
int32_t HostSwapState1783();
int64_t HostMessage1870(int64_t a, WPARAM b);
int64_t HostMessage1870W0();
uint64_t HostRecordValueAt4(const void* record);
void HostEmptyStub();
void HostEmptyStubArg(int64_t ignored);
