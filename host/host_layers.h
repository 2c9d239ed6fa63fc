// Drawing scale, layer-group scales and layer queries built on the whole blocks, and the layer
// messages 2100 to 2105, 2095, 2096 and 1955.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

double HostGetDrawingScale();                    // 1.0 without a drawing
double HostGetDrawingScaleOf(uint64_t drawing);  // 0 = current
double HostGetTextDrawingScale();
int32_t HostGetCurrentLayer();  // 0 without a drawing or table
uint64_t HostGetLinkedDrawing2391(uint64_t drawing);
double HostGetCurrentGroupScale();             // 1.0 when the host cannot tell
double HostGetLayerGroupScale(int32_t layer);  // 1.0 for a layer outside 0 to 1071
// 1 when the layer's bit is set in the current drawing's shown-layer words; 0 otherwise,
// without a drawing, or for a layer outside 0 to 1071.
int32_t HostIsLayerShown(int32_t layer);
int64_t HostLayerMessage2100(int32_t layer);
int64_t HostMessage2100W2();
int64_t HostMessage2100W3();
int64_t HostDrawingMessage2101(uint64_t drawing, int32_t value);
int64_t HostDrawingMessage2101W2(uint64_t drawing, int32_t value, uint64_t wide);
int64_t HostDrawingMessage2103(uint64_t drawing, int32_t value);
int64_t HostDrawingMessage2105(uint64_t drawing, int32_t value);
int32_t HostReadDrawingValue2095(double* value, GeoPoint* point);
int32_t HostWriteDrawingValue2096(double value, GeoPoint point);
// Message 1955 with wparam (group - 1) x 16 + (layer - 1); nothing sent unless the group is 1 to
// 67 and the layer 1 to 16.
void HostSetCurrentGroupAndLayer(int32_t group, int32_t layer);
